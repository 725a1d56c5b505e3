#include "config/define_table.h"

namespace nelvo {

void loadDefineTable() {
    // Filled in with its feature: reads the control names by number from "Setting\define.ini".
}

}  // namespace nelvo

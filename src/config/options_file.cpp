#include "config/options_file.h"

namespace nelvo {

void buildOptionsFileNames() {
    // Filled in with its feature: names the series' options and defaults files after SeriesNumber.
}

void readOptionsFile() {
    // Filled in with its feature: fills the [EC], [OPTIONS] and [version] values from the options file.
}

}  // namespace nelvo

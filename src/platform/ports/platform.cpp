#include "platform/ports/platform.h"

namespace nelvo {

namespace {
Platform emptyPlatform;
Platform* current = &emptyPlatform;
}  // namespace

Platform& platform() { return *current; }

void setPlatform(Platform* p) { current = p ? p : &emptyPlatform; }

}  // namespace nelvo

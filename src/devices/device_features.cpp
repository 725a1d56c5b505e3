#include "devices/device_features.h"

namespace nelvo {
// Stub bodies while the feature lands.
}  // namespace nelvo

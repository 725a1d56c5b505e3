#pragma once
// Locking the setting sliders while Dynamic Switching decides their values.

namespace nelvo {

// Enable: sliders 1023 (brightness), 1025, 1026, 1027 and 1028; the processor
// speed slider 1024 is not touched. Disable: those five and 1024. Repaints.
void setSliderLock(bool enable);

}  // namespace nelvo

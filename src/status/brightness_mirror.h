#pragma once
// Brightness changes made with the machine's keys, mirrored onto the
// brightness slider and handed to the power-scheme plug-in.

namespace nelvo {

// When a hardware brightness event is pending (BrightnessChanged) and the
// user has not set the brightness lately (brightnessHoldOffLeft is 0): moves the
// brightness slider to the level of the BrightnessPort register (its low
// three bits), sets the brightness value label, hands the level to the
// plug-in's WriteBrightness and clears the event. While the hold-off runs the
// event stays pending.
void mirrorBrightnessKey();

// One status pass of the hold-off (ui/brightness_hold_off.h): counts it down by one when
// it is above 0.
void countDownBrightnessHoldOff();

}  // namespace nelvo

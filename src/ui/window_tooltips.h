#pragma once
// The main window's tooltips on the platform's tooltip port: the tools of the
// buttons, check boxes and images, each over its control's rectangle.
#include <string>

#include "ui/window_model.h"

namespace nelvo {

// Hands every tool of the tooltip control (created at start-up with its
// texts) to the tooltip port, over its control's rectangle. Window thread;
// a machine without tooltips has a stand-in that keeps none.
void installWindowTooltips();

// Keeps each tool over its control as the layouts and the paint move them;
// a control whose window is hidden (a device box the machine lacks) gets an
// empty rectangle, so its tip never shows. Only changes reach the port.
void syncWindowTooltipRects(const WindowSnapshot& controls);

// The power-source tooltip (1047): the language text "pwrSource" used as a
// format with the language text of `sourceKey` ("AC" or "Battery"); each held
// to 255 characters.
std::u16string powerSourceTooltipText(std::u16string_view sourceKey);
// Sets that text on the tool (and the port's tool), on every paint.
void setPowerSourceTooltip(std::u16string_view sourceKey);

}  // namespace nelvo

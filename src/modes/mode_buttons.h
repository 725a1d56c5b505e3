#pragma once
// The five mode buttons (1000 to 1004) and the auto-switch box 1060 hooked to
// what a click on them does.

namespace nelvo {

// A click on mode button 1000 + k: the button marks itself in use and the
// other four not, repaints, then selectMode(k).
void onModeButtonClicked(int control);

// Hooks buttons 1000..1004 and box 1060 to their handlers. Call once at
// start-up, before the window takes input.
void installModeHandlers();

}  // namespace nelvo

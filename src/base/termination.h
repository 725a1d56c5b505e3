#pragma once
// A request to end the program that must be seen by work running long on the
// window's thread (a script) before the window's messages are handled again.

namespace nelvo {

// Async-signal-safe and thread-safe.
void requestTermination();
bool terminationRequested();
// A new run (and each test) starts without one.
void clearTerminationRequest();

}  // namespace nelvo

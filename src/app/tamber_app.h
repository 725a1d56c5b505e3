#pragma once
// The application object: the single-instance guard, the plug-in, the hidden
// main dialog and the message loop.

namespace nelvo {

class CTamberApp {
public:
    // Returns false in every case: either start-up was refused, or the message
    // loop ran inside and has ended. The process ends afterwards.
    bool InitInstance();
    // Process end: closes the script states and unloads the plug-in.
    void ExitInstance();
};

}  // namespace nelvo

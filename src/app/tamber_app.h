#pragma once
// The application object: the single-instance guard, the plug-in, the hidden
// main dialog and the message loop.

namespace nelvo {

class SingleInstance;

class CTamberApp {
public:
    // Start-up step 1 on its own: takes the single-instance guard (taking it
    // again once held succeeds). The program calls it before it opens the
    // settings or writes anything, so a refused second copy leaves every file
    // as the running copy has it. False when start-up must end: another copy
    // runs (silently), or the guard cannot be taken (said on standard error,
    // exitCode() 1).
    bool AcquireInstance(SingleInstance& guard);
    // Returns false in every case: either start-up was refused, or the message
    // loop ran inside and has ended. The process ends afterwards.
    bool InitInstance();
    // Process end: closes the script states and unloads the plug-in.
    void ExitInstance();
    // The process's exit status: 0, or 1 when start-up failed for a reason
    // the user must hear of (the reason went to standard error).
    int exitCode() const { return exitCode_; }

private:
    int exitCode_ = 0;
};

}  // namespace nelvo

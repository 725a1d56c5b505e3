#pragma once
// A window procedure that records every message it is given, for the tests
// of the Qt window host: which messages arrived, in order, and whether any
// arrived off the thread that built it (the window's thread).
#include <functional>
#include <thread>
#include <vector>

#include "platform/ports/window_host.h"

namespace nelvo::test {

class RecordingProcedure : public WindowProcedure {
public:
    // Keys are recorded and swallowed, as the dialog swallows them.
    bool preTranslateMessage(const WindowMessage& msg) override {
        if (msg.message != WM_KEYDOWN) return false;
        keys.push_back(msg);
        return true;
    }
    intptr_t windowProc(const WindowMessage& msg) override {
        if (std::this_thread::get_id() != guiThread) ++offThread;
        received.push_back(msg);
        if (onMessage) onMessage(msg);
        return 0;
    }

    const std::thread::id guiThread = std::this_thread::get_id();
    std::vector<WindowMessage> received;  // window's thread only
    std::vector<WindowMessage> keys;      // the key-down messages pre-translated
    int offThread = 0;
    // Called after a message is recorded, for tests that act on one.
    std::function<void(const WindowMessage&)> onMessage;
};

}  // namespace nelvo::test

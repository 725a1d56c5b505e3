#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/linux/x11_connection.h"
#include "platform/ports/clock.h"
#include "platform/ports/input_idle.h"

namespace nelvo {

// The last keyboard or pointer input of the X session, from the X server's
// screen-saver extension (MIT-SCREEN-SAVER): the tick count now less the
// milliseconds the server has seen no input (our own screen-saver resets
// not counted, see screen_saver_idle.h). The connection is our own,
// opened at the first question; calls from any thread are serialised.
//
// Without an answer (no X server, no extension, a lost connection) the last
// tick known is returned: the tick of construction until the first answer.
// Never "input just now" on every call: that would count as fresh input at
// every pass and keep the panel on for ever. The price is the other way: a
// program without an answer sees no input after the last one it knew, so
// the owner checks available() before it arms anything on idleness.
class XssInputIdle : public InputIdle {
public:
    explicit XssInputIdle(Clock& clock);

    // True when the extension answers now.
    bool available();
    uint32_t lastInputTick() override;
    // Milliseconds without input; nullopt without an answer.
    std::optional<uint32_t> idleMs();

private:
    // Under mutex_.
    std::optional<uint32_t> queryIdleMs();

    Clock& clock_;
    std::mutex mutex_;
    X11Connection connection_;
    uint32_t lastInputTick_;
};

}  // namespace nelvo

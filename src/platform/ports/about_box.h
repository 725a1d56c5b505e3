#pragma once
// The about box: the program's icon, its version line, a fixed second line
// and OK.
#include <string_view>

namespace nelvo {

// Used on the window's thread.
class AboutBox {
public:
    virtual ~AboutBox() = default;
    // Shows the box modally with `versionLine` and returns once the user has
    // closed it (OK, the caption's close button, Escape) or close() was
    // called. The window's messages and timers keep running meanwhile.
    virtual void run(std::u16string_view versionLine) = 0;
    // Closes the open box, as OK does; nothing when none is open.
    virtual void close() = 0;
};

}  // namespace nelvo

#include "control/ui_screenshot_command.h"

#include <filesystem>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "control/command_registry.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/main_window_surface.h"
#include "ui/image/png_encoder.h"

namespace nelvo {

void addUiScreenshotCommand(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;
    commands.add("ui screenshot", [p](const CommandArgs& args) {
        if (args.empty()) return CommandResult::fail("ui screenshot: expected FILE, an absolute path");
        // The words again, single-spaced: a path may hold blanks.
        std::string joined = args[0];
        for (std::size_t i = 1; i < args.size(); ++i) joined += " " + args[i];
        const std::filesystem::path file(joined);
        // Nelvo's current folder is its program folder, not the client's: a
        // relative name would land among the program's own files.
        if (!file.is_absolute())
            return CommandResult::fail("ui screenshot: " + printable(joined) +
                                       " is not an absolute path (Nelvo would resolve it against its program "
                                       "folder, not yours)");
        if (!p->window->exists()) return CommandResult::fail("ui screenshot: there is no window");
        std::optional<PaintedPicture> picture;
        if (!p->window->invokeAndWait([&] { picture = lastPaintedPicture(); }))
            return CommandResult::fail("ui screenshot: the window's message loop has ended");
        if (!picture)
            return CommandResult::fail("ui screenshot: the window has not been painted yet (ui show paints it)");
        const std::optional<std::string> png = encodePngRgb(picture->width, picture->height, picture->rgb);
        if (!png) return CommandResult::fail("ui screenshot: the picture could not be encoded");
        std::string why;
        // Written whole or not at all: a reader never sees half a picture.
        if (!replaceFileAtomically(file, *png, {}, &why))
            return CommandResult::fail("ui screenshot: cannot write " + printable(joined) + ": " + why);
        return CommandResult::ok({std::to_string(picture->width) + "x" + std::to_string(picture->height) + " " +
                                  file.string()});
    }, "FILE");
}

}  // namespace nelvo

// NelvoHelp: opens the user manual of the user's language with the desktop's
// PDF viewer. The command line is not interpreted.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "help/manual_choice.h"
#include "help/open_request.h"

int main() {
    using namespace nelvo;
    // The manual lies beside the program, whatever the current directory (a
    // desktop launcher starts us in the home folder).
    const std::filesystem::path folder = helpProgramFolder();
    if (folder.empty()) {
        std::fputs("嚴重錯誤: MFC 初始化失敗\n", stdout);
        std::fputs("NelvoHelp: the program folder cannot be found or entered\n", stderr);
        return 1;
    }

    const std::string_view locale =
        messagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    const std::filesystem::path manual = folder / std::string(manualForLocale(locale));

    // Whether the viewer opens the file is its business (it reports a missing
    // file itself); the request has been made either way.
    if (int error = startDetached(openCommand(manual))) {
        std::fprintf(stderr, "NelvoHelp: cannot start xdg-open: %s\n", std::strerror(error));
    }
    return 0;
}

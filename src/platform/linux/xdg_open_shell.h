#pragma once
// Opening a document on a Linux desktop: xdg-open with the file's absolute
// path as its one argument, started with posix_spawnp (never through a
// shell, so no character of the name can act as a command). Nobody waits for
// the viewer; a small thread reaps the opener so no zombie stays behind.
#include <string>

#include "platform/ports/shell.h"

namespace nelvo {

class XdgOpenShell : public Shell {
public:
    // `opener` is looked up on PATH; tests name their own.
    explicit XdgOpenShell(std::string opener = "xdg-open");

    bool open(const std::filesystem::path& file) override;

private:
    std::string opener_;
};

}  // namespace nelvo

#pragma once
// A fresh folder of the test's own (a program folder, a runtime folder, a
// fake /proc...), removed with everything in it when the object goes, even
// where the test took permissions away. With Enter::Yes it is the current
// directory for the object's life, as the program's folder is when it runs.
// Header-only, so the Qt test binary can use it too.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace nelvo::test {

class TempFolder {
public:
    enum class Enter { No, Yes };

    // `name` goes into the folder's name, to tell whose a left-over folder is.
    explicit TempFolder(std::string_view name = "test", Enter enter = Enter::No) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("nelvo-" + std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder from " + pattern);
        path_ = pattern;
        if (enter == Enter::Yes) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        // Folders a test made unreadable or unwritable are opened up first.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (std::filesystem::recursive_directory_iterator it(path_, ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

    // Writes `bytes` as the file at `relative`, making its folders; its full path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
        return file;
    }
    // Copies the file `source` to `relative` (its name when empty), making its folders; its full path.
    std::filesystem::path copy(const std::filesystem::path& source, const std::filesystem::path& relative = {}) const {
        std::filesystem::path file = path_ / (relative.empty() ? source.filename() : relative);
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }
    // Makes the folder `relative` and its parents; its full path.
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        std::filesystem::path dir = path_ / relative;
        std::filesystem::create_directories(dir);
        return dir;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace nelvo::test

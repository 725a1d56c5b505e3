// The child of the settings crash test (scripts/crash-test-settings).
//
//   settings_saver save FILE   saves the settings in a loop, each save one
//                              batch that sets every value to the save's
//                              number, and prints the number once it is saved
//   settings_saver check FILE  loads the file as the program does and prints
//                              the number every value holds; exit 1 (with the
//                              reason) when it reports damage, the values
//                              disagree, or a save left its temporary behind
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/registry_file_store.h"

namespace {

using nelvo::RegChange;
using nelvo::RegValue;
using nelvo::RegistryFileStore;

const std::u16string kMain = u"Software\\VeskAP\\Tamber";
const char16_t* const kModes[] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                                  u"DynamicSwitching"};
const char16_t* const kValues[] = {u"brightness", u"CPU", u"videoOff", u"HDoff", u"sleeping", u"hibernation"};

// Every value of one save, the keys first.
std::vector<RegChange> saveOf(uint32_t number) {
    std::vector<RegChange> changes;
    changes.push_back({kMain, std::nullopt, {}});
    changes.push_back({kMain, u"profile", RegValue::dword(number)});
    for (const char16_t* mode : kModes) {
        const std::u16string key = kMain + u"\\" + mode;
        changes.push_back({key, std::nullopt, {}});
        for (const char16_t* value : kValues) changes.push_back({key, value, RegValue::dword(number)});
    }
    return changes;
}

std::optional<uint32_t> number(RegistryFileStore& store, const std::u16string& key, const char16_t* value) {
    auto v = store.queryValue(key, value);
    if (!v || v->data.size() != 4) return std::nullopt;
    return uint32_t{v->data[0]} | uint32_t{v->data[1]} << 8 | uint32_t{v->data[2]} << 16 |
           uint32_t{v->data[3]} << 24;
}

int save(const std::filesystem::path& file) {
    RegistryFileStore store(file);
    // Go on from what is there, so the numbers only grow.
    uint32_t next = number(store, kMain, u"profile").value_or(0) + 1;
    for (;; ++next) {
        if (!store.applyChanges(saveOf(next))) {
            std::cerr << "settings_saver: save " << next << " failed\n";
            return 1;
        }
        std::printf("%u\n", next);
        std::fflush(stdout);
    }
}

int check(const std::filesystem::path& file) {
    // The store reports damage on standard error; catch it.
    std::fflush(stderr);
    char pattern[] = "/tmp/nelvo-saver-stderr-XXXXXX";
    const int capture = ::mkstemp(pattern);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture, STDERR_FILENO);
    std::optional<RegistryFileStore> store;
    store.emplace(file);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string reported;
    char buffer[4096];
    ::lseek(capture, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(capture, buffer, sizeof buffer)) > 0;) reported.append(buffer, static_cast<size_t>(n));
    ::close(capture);
    ::unlink(pattern);
    if (!reported.empty()) {
        std::cerr << "settings_saver: the store reported: " << reported;
        return 1;
    }
    const std::optional<uint32_t> profile = number(*store, kMain, u"profile");
    if (!profile) {
        // Before the first save completes there is nothing: a fresh state.
        if (std::filesystem::exists(file)) {
            std::cerr << "settings_saver: the file holds no save\n";
            return 1;
        }
        std::printf("0\n");
        return 0;
    }
    for (const char16_t* mode : kModes) {
        for (const char16_t* value : kValues) {
            if (number(*store, kMain + u"\\" + mode, value) != profile) {
                std::cerr << "settings_saver: values of two saves mixed (profile " << *profile << ")\n";
                return 1;
            }
        }
    }
    // The store removed the temporaries of ended savers when it started.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path() != file) {
            std::cerr << "settings_saver: left behind: " << entry.path().filename().string() << "\n";
            return 1;
        }
    }
    std::printf("%u\n", *profile);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "save") return save(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "check") return check(argv[2]);
    std::cerr << "usage: settings_saver save|check FILE\n";
    return 2;
}

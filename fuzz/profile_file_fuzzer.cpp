// The profile-file engine (options, defaults, language and Language.ini
// files): parsing, lookups, and writing a value back, which must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/profile_file.h"

using nelvo::ProfileFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ProfileFile file = ProfileFile::fromBytes(bytes);
    for (const char16_t* section : {u"OPTIONS", u"dynamic", u"Language", u"0409", u"Normal"}) {
        for (const char16_t* key : {u"profile", u"InstallStatus", u"Show", u"default", u"Language", u"CPU"}) {
            (void)file.getInt(section, key, -7);
            (void)file.getString(section, key, u"x", 255);
        }
    }
    // A written value reads back exactly, and the rest of the file keeps its values.
    if (auto written = file.withValue(u"Language", u"default", u"0416")) {
        const ProfileFile again = ProfileFile::fromBytes(*written);
        if (again.getString(u"Language", u"default", u"", 255) != u"0416") __builtin_trap();
        if (again.getInt(u"OPTIONS", u"profile", -7) != file.getInt(u"OPTIONS", u"profile", -7)) __builtin_trap();
    }
    return 0;
}

#pragma once
#include <cstdint>

namespace nelvo {

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
};

// Facts about the operating system, in the numbering the program was designed on.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual OsVersion version() = 0;
    // Whether this is a 32-bit process on a 64-bit system; false when unknown.
    virtual bool isWow64() = 0;
    virtual uint16_t defaultLangId() = 0;
    virtual uint32_t defaultLcid() = 0;
};

}  // namespace nelvo

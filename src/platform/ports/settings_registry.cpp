/*
 * Encodes registry values as raw bytes and supplies the batch fallback, which goes through the
 * virtual createKey() and setValue().
 */
#include "platform/ports/settings_registry.h"

namespace nelvo {

RegValue RegValue::dword(uint32_t value) {
    RegValue v;
    v.type = RegType::Dword;
    // Shifting puts the lowest byte first on any host: 0x0102 is stored as 02 01 00 00.
    v.data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return v;
}

RegValue RegValue::sz(std::u16string_view text) {
    RegValue v;
    v.type = RegType::Sz;
    v.data.reserve(text.size() * 2);
    for (char16_t c : text) {
        v.data.push_back(static_cast<uint8_t>(c & 0xFF));
        v.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    return v;
}

bool SettingsRegistry::applyChanges(const std::vector<RegChange>& changes) {
    bool all = true;
    for (const RegChange& c : changes) {
        // The call stands left of &&, so it runs even after an earlier failure.
        all = (c.valueName ? setValue(c.keyPath, *c.valueName, c.value) : createKey(c.keyPath)) && all;
    }
    return all;
}

}  // namespace nelvo

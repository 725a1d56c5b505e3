#pragma once
// The nine switchable devices as the settings store, the defaults file and
// the series script know them: one row per device, in the order of their
// check boxes (devices/device_features.h adds how each is shown and switched).
// The rows sit here, below the devices, because the store's first run and the
// script's functions need them and config stands under every other folder.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/global_state.h"

namespace nelvo {

inline constexpr int kDeviceCount = 9;

// Which value of the device's support flag counts as supported. LAN01 counts
// only while LANall is not: for the switching while LANall is not 1, for the
// first run's Reg value while LANall is 0.
enum class SupportRule { FlagIsOne, FlagNotZero, FlagIsOneLanAllNotOne, FlagIsOneLanAllZero };

struct DeviceNames {
    std::u16string_view name;       // the series script's support function
    std::u16string_view stateName;  // the series script's state-code function
    std::u16string_view checkValue; // value in a mode's registry subkey and key in its defaults section
    std::u16string_view lockKey;    // key in the mode's section of the defaults file
    std::u16string_view regValue;   // value at the main key (simple machines)
    // The fields the script's two functions set.
    int32_t GlobalState::*supportFlag;
    int32_t GlobalState::*scriptState;
    SupportRule supported;          // whether the program switches it
    SupportRule firstRunSupported;  // whether the first run writes its Reg value
    // Places in two orders (0 first): the first run's Reg values (also the
    // order a simple machine applies them in) and Default's copy of the check
    // values from the defaults file.
    int firstRunPlace;
    int defaultCopyPlace;
};

namespace device_rows {
using G = GlobalState;
using R = SupportRule;
inline constexpr std::array<DeviceNames, kDeviceCount> table{{
    {u"LVDS03", u"LVDS03Visible", u"LCDchk", u"openLCDchk", u"RegLVDS03", &G::LVDS03, &G::LVDS03Visible,
     R::FlagIsOne, R::FlagIsOne, 3, 1},
    {u"ODD", u"ODDvisible", u"ODDchk", u"openODDchk", u"RegODD", &G::ODD, &G::ODDvisible,
     R::FlagNotZero, R::FlagNotZero, 2, 3},
    {u"Audio", u"AudioVisible", u"AudioChk", u"openAudioChk", u"RegAudio", &G::Audio, &G::AudioVisible,
     R::FlagIsOne, R::FlagIsOne, 0, 5},
    {u"LAN01", u"LAN01Visible", u"LANchk", u"openLANchk", u"RegLAN01", &G::LAN01, &G::LAN01Visible,
     R::FlagIsOneLanAllNotOne, R::FlagIsOneLanAllZero, 5, 0},
    {u"LANall", u"LANallVisible", u"LANallChk", u"openLANallChk", u"RegLANall", &G::LANall, &G::LANallVisible,
     R::FlagIsOne, R::FlagIsOne, 7, 2},
    {u"VID", u"VIDvisible", u"VIDchk", u"openVIDchk", u"RegVID", &G::VID, &G::VIDvisible,
     R::FlagIsOne, R::FlagIsOne, 1, 4},
    {u"LVDS10", u"LVDS10Visible", u"LCD_Tchk", u"openLCD_Tchk", u"RegLVDS10", &G::LVDS10, &G::LVDS10Visible,
     R::FlagIsOne, R::FlagIsOne, 4, 6},
    {u"LongBattery", u"LongBvisible", u"LongB_Tchk", u"openLongB_Tchk", u"RegLongB", &G::LongBattery,
     &G::LongBvisible, R::FlagIsOne, R::FlagIsOne, 8, 7},
    {u"LAN02", u"LAN02Visible", u"LAN_Tchk", u"openLAN_Tchk", u"RegLAN02", &G::LAN02, &G::LAN02Visible,
     R::FlagIsOne, R::FlagIsOne, 6, 8},
}};
}  // namespace device_rows

// In check-box order.
inline constexpr const std::array<DeviceNames, kDeviceCount>& deviceNamesTable = device_rows::table;

// Whether the device's support flag passes `rule` in `g`.
constexpr bool passesSupportRule(SupportRule rule, int32_t flag, const GlobalState& g) {
    switch (rule) {
        case SupportRule::FlagNotZero: return flag != 0;
        case SupportRule::FlagIsOneLanAllNotOne: return flag == 1 && g.LANall != 1;
        case SupportRule::FlagIsOneLanAllZero: return flag == 1 && g.LANall == 0;
        case SupportRule::FlagIsOne: break;
    }
    return flag == 1;
}

// Row indices in the order of one of the rows' place columns; a row whose
// place is below 0 is left out.
template <std::size_t N>
struct RowOrder {
    std::array<int, N> rows{};
    int count = 0;
    constexpr const int* begin() const { return rows.data(); }
    constexpr const int* end() const { return rows.data() + count; }
};

// Whether the places are 0, 1, 2, ... each once, apart from rows left out
// (checked where an order is built, so a new row with a wrong place does not compile).
template <typename Row, std::size_t N>
constexpr bool placesAreAnOrder(const std::array<Row, N>& rows, int Row::*place) {
    int kept = 0;
    for (const Row& row : rows) {
        if (row.*place >= 0) ++kept;
    }
    for (int p = 0; p < kept; ++p) {
        int seen = 0;
        for (const Row& row : rows) {
            if (row.*place == p) ++seen;
        }
        if (seen != 1) return false;
    }
    return true;
}

template <typename Row, std::size_t N>
constexpr RowOrder<N> rowsInOrder(const std::array<Row, N>& rows, int Row::*place) {
    RowOrder<N> order;
    for (int p = 0; p < static_cast<int>(N); ++p) {
        for (std::size_t i = 0; i < N; ++i) {
            if (rows[i].*place == p) order.rows[static_cast<std::size_t>(order.count++)] = static_cast<int>(i);
        }
    }
    return order;
}

}  // namespace nelvo

#include "config/options_file.h"

#include <cstddef>
#include <string_view>

#include "base/global_state.h"
#include "base/wide_format.h"
#include "config/data_path.h"
#include "config/profile_file.h"

namespace nelvo {

std::u16string OptionsFile;
std::u16string DefaultsFile;

namespace {

// The longest text of the options file the program keeps (its 256-character
// buffers less the terminating zero).
constexpr std::size_t kOptionTextChars = 255;

struct IntKey {
    const char16_t* key;
    int32_t GlobalState::*field;
};

// In the order the program reads them; LANport is read twice, both times from [EC].
constexpr IntKey kEcKeys[] = {
    {u"SlientPort", &GlobalState::SlientPort},
    {u"BrightnessPort", &GlobalState::BrightnessPort},
    {u"ODDport", &GlobalState::ODDport},
    {u"SupportItemPort", &GlobalState::SupportItemPort},
    {u"KBPort", &GlobalState::KBPort},
    {u"HDDport", &GlobalState::HDDport},
    {u"GPIOport", &GlobalState::GPIOport},
    {u"AudioPort", &GlobalState::AudioPort},
    {u"LANport", &GlobalState::LANport},
    {u"LANport", &GlobalState::LANport},
    {u"VIDport", &GlobalState::VIDport},
    {u"LVDSport", &GlobalState::LVDSport},
};

// [OPTIONS] after profile (TaskWaitSec, ACDCswitch, FunctionEnable and profile
// come first and are read by hand, as two of them depend on the series).
constexpr IntKey kOptionKeysAfterProfile[] = {
    {u"CriticalBattery", &GlobalState::CriticalBattery},
    {u"SetThreadCPU", &GlobalState::SetThreadCPU},
    {u"DynVIDLoad", &GlobalState::DynVIDLoad},
    {u"DynVIDsec", &GlobalState::DynVIDsec},
    {u"DynVIDtimer", &GlobalState::DynVIDtimer},
    {u"KBsec1", &GlobalState::KBsec1},
    {u"KBsec2", &GlobalState::KBsec2},
    {u"BatteryLow", &GlobalState::BatteryLow},
    {u"BatteryHigh", &GlobalState::BatteryHigh},
    {u"BatteryInterval1", &GlobalState::BatteryInterval1},
    {u"BatteryInterval2", &GlobalState::BatteryInterval2},
    {u"BatteryInterval3", &GlobalState::BatteryInterval3},
    {u"BatteryInterval4", &GlobalState::BatteryInterval4},
    {u"BatteryInterval5", &GlobalState::BatteryInterval5},
    {u"MLoading", &GlobalState::MLoading},
    {u"MPLoading", &GlobalState::MPLoading},
    {u"HLoading", &GlobalState::HLoading},
    {u"TimeCount", &GlobalState::TimeCount},
};

template <std::size_t N>
void storeText(char16_t (&buffer)[N], std::u16string_view text) {
    const std::size_t size = text.size() < N ? text.size() : N - 1;
    text.copy(buffer, size);
    buffer[size] = u'\0';
}

}  // namespace

void buildOptionsFileNames() {
    OptionsFile = formatWideArgs(u".\\Setting\\options%d.ini", globalState.SeriesNumber);
    DefaultsFile = formatWideArgs(u".\\Setting\\default%d.ini", globalState.SeriesNumber);
}

void readOptionsFile() {
    // Parsed once: the file does not change between the lookups of one read.
    const ProfileFile options = ProfileFile::load(dataPath(OptionsFile));
    GlobalState& g = globalState;

    for (const IntKey& entry : kEcKeys) g.*entry.field = options.getInt(u"EC", entry.key, 0);

    g.TaskWaitSec = options.getInt(u"OPTIONS", u"TaskWaitSec", 0);
    if (g.SimpleSeries == 0) g.optionsACDCswitch = options.getInt(u"OPTIONS", u"ACDCswitch", 0);
    if (g.SimpleSeries == 1) g.FunctionEnable = options.getInt(u"OPTIONS", u"FunctionEnable", 0);
    g.optionsProfile = options.getInt(u"OPTIONS", u"profile", 0);
    for (const IntKey& entry : kOptionKeysAfterProfile) {
        g.*entry.field = options.getInt(u"OPTIONS", entry.key, 0);
    }
    storeText(g.InstallStatus, options.getString(u"OPTIONS", u"InstallStatus", u"None", kOptionTextChars));
    storeText(g.versionSeries, options.getString(u"version", u"series", u"", kOptionTextChars));
}

int32_t rereadOptionsACDCswitch() {
    globalState.optionsACDCswitch = getProfileInt(dataPath(OptionsFile), u"OPTIONS", u"ACDCswitch", 0);
    return globalState.optionsACDCswitch;
}

}  // namespace nelvo

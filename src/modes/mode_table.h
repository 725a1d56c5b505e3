#pragma once
// The five power modes (config/mode_names.h) and the two timeout tables the
// setting sliders index.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/mode_names.h"

namespace nelvo {

// The frame every mode button draws under its in-use picture.
inline constexpr std::u16string_view kModeSelectImage = u"image\\SELECT.png";

// One step of a timeout slider: the seconds stored and handed to the plug-in,
// and the language key of the text shown beside the slider.
struct TimeEntry {
    int32_t seconds;
    std::u16string_view labelKey;
};

// Display off, sleep and hibernate. Slider positions are indices into it.
inline constexpr std::array<TimeEntry, 17> displayTimeTable{{
    {0, u"Never"},     {60, u"1min"},     {120, u"2mins"},   {180, u"3mins"},  {300, u"5mins"},
    {600, u"10mins"},  {900, u"15mins"},  {1200, u"20mins"}, {1500, u"25mins"}, {1800, u"30mins"},
    {2700, u"45mins"}, {3600, u"1hour"},  {7200, u"2hours"}, {10800, u"3hours"},
    {14400, u"4hours"}, {18000, u"5hours"}, {21600, u"6hours"},
}};

// Disk off.
inline constexpr std::array<TimeEntry, 14> diskTimeTable{{
    {0, u"Never"},     {180, u"3mins"},   {300, u"5mins"},   {600, u"10mins"}, {900, u"15mins"},
    {1200, u"20mins"}, {1500, u"25mins"}, {1800, u"30mins"}, {2700, u"45mins"}, {3600, u"1hour"},
    {7200, u"2hours"}, {10800, u"3hours"}, {14400, u"4hours"}, {18000, u"5hours"},
}};

// The last position of each timeout slider. Hibernate reaches the display
// table's last entry; display off and sleep stop one short of it (6 hours is
// offered for hibernation only); disk off reaches its table's last entry.
inline constexpr int kLastHibernatePosition = static_cast<int>(displayTimeTable.size()) - 1;  // 16
inline constexpr int kLastDisplayOffPosition = kLastHibernatePosition - 1;                    // 15
inline constexpr int kLastSleepPosition = kLastHibernatePosition - 1;                         // 15
inline constexpr int kLastDiskOffPosition = static_cast<int>(diskTimeTable.size()) - 1;       // 13

// The position of `seconds` in the table: the first equal entry, or 0 when no
// entry holds it (an absent stored value, -1, included).
int indexInDisplayTimeTable(int32_t seconds);
int indexInDiskTimeTable(int32_t seconds);

// The entry at `position`, clamped into the table so a stray slider position
// can never read past its end.
const TimeEntry& displayTimeAt(int position);
const TimeEntry& diskTimeAt(int position);

}  // namespace nelvo

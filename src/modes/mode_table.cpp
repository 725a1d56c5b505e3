/*
 * Maps seconds to a position in the display or disk time table, and a position back to its entry.
 */
#include "modes/mode_table.h"

#include <algorithm>

namespace nelvo {


namespace {

template <size_t N>
int indexIn(const std::array<TimeEntry, N>& table, int32_t seconds) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i].seconds == seconds) return static_cast<int>(i);
    }
    // An unlisted time gives 0, the same result as a match on the first entry.
    return 0;
}

template <size_t N>
const TimeEntry& entryAt(const std::array<TimeEntry, N>& table, int position) {
    // Out-of-range positions are pulled in: -1 gives the first entry, N the last.
    return table[static_cast<size_t>(std::clamp(position, 0, static_cast<int>(N) - 1))];
}

}  // namespace

int indexInDisplayTimeTable(int32_t seconds) { return indexIn(displayTimeTable, seconds); }
int indexInDiskTimeTable(int32_t seconds) { return indexIn(diskTimeTable, seconds); }

const TimeEntry& displayTimeAt(int position) { return entryAt(displayTimeTable, position); }
const TimeEntry& diskTimeAt(int position) { return entryAt(diskTimeTable, position); }


}  // namespace nelvo

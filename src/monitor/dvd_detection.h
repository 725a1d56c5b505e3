#pragma once
// Recognising a running DVD player program. While one runs, the idle panel
// cut-off treats it as user activity and leaves the LCD panel on.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace nelvo {

// "MediaList.txt", beside the program: UTF-16 little-endian, a byte-order
// mark, then "name," followed by two characters (CR LF) per player program.
// Only the first kMediaListReadBytes bytes are read.
inline constexpr std::size_t kMediaListReadBytes = 4096;
// The longest player name kept; a longer entry is cut to this many characters.
inline constexpr std::size_t kPlayerNameMaxChars = 259;
// Every entry takes at least its comma and the two characters after it, so the
// characters read after the mark hold at most this many entries: the list has
// room for every entry a file can give.
inline constexpr std::size_t kPlayerListCapacity = (kMediaListReadBytes / 2 - 2) / 3 + 1;
static_assert(kPlayerListCapacity >= 100);


// Reads the player names from "MediaList.txt" in the current directory (the
// program folder) and logs "DVDplayerList %s" for each. Replaces the list; a
// missing or unreadable file leaves it empty. Called once at start-up.
void loadPlayerList();

// The names loadPlayerList read, in file order.
std::vector<std::u16string> playerListNames();

// Scans the running processes for a listed player program, sets
// dvdPlayerRunning and returns it. A process list that cannot be read counts
// as a player running, which keeps the panel on. Program names match a list
// entry when they equal its beginning, without regard to ASCII case; a
// program whose name begins with "PowerDVD" counts when its name is at most
// 14 characters long, whatever the list holds. With an empty list no process
// counts.
bool detectDvdPlayer();

}  // namespace nelvo

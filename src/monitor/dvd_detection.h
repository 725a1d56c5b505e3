#pragma once
// Recognising a running DVD player program.
#include <cstdint>

namespace nelvo {

// Checks whether a listed DVD player program runs.
void detectDvdPlayer();
// Reads the DVD player names from "MediaList.txt".
void loadPlayerList();

}  // namespace nelvo

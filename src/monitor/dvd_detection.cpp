#include "monitor/dvd_detection.h"

namespace nelvo {

void detectDvdPlayer() {
    // Filled in with its feature: checks whether a listed DVD player program runs.
}

void loadPlayerList() {
    // Filled in with its feature: reads the DVD player names from "MediaList.txt".
}

}  // namespace nelvo

#pragma once
// The per-series options file and its values.
#include <cstdint>

namespace nelvo {

// Names the series' options and defaults files after SeriesNumber.
void buildOptionsFileNames();
// Fills the [EC], [OPTIONS] and [version] values from the options file.
void readOptionsFile();

}  // namespace nelvo

#pragma once
// The per-series options file ".\Setting\options<series>.ini" and its values,
// and the name of the per-series defaults file.
#include <cstdint>
#include <string>

namespace nelvo {

// The two per-series file names, as the program names them
// (".\Setting\options12.ini"); resolve them with dataPath. Set by
// buildOptionsFileNames, read-only afterwards.
extern std::u16string OptionsFile;
extern std::u16string DefaultsFile;

// Names the series' options and defaults files after globalState.SeriesNumber
// (decimal, as a signed 32-bit number).
void buildOptionsFileNames();

// Fills the [EC], [OPTIONS] and [version] fields of globalState from
// OptionsFile. Every number is 0 when its key, the section or the file is
// missing; InstallStatus defaults to "None"; both texts are cut at 255
// characters. ACDCswitch is read only on a full-series machine, FunctionEnable
// only on a simple-series one (the other keeps its value).
void readOptionsFile();

// Reads [OPTIONS] ACDCswitch again, keeps it in globalState.optionsACDCswitch
// and returns it (the Default command).
int32_t rereadOptionsACDCswitch();

}  // namespace nelvo

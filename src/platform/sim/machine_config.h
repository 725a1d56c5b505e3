#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

// Which adapters the platform layer uses.
enum class Backend { Sim, Host };

// Where the tray icon and its menus live. Auto: the desktop's notification
// area (Qt), or the simulated one when Qt has no screen (the offscreen
// platform). Sim: the simulated one, recorded and driven by nelvo-sim. None:
// a simulated desktop without a notification area.
enum class TrayChoice { Auto, Qt, Sim, None };

// The mains line as the power status reports it.
enum class AcLine : uint8_t { Offline = 0, Online = 1, Unknown = 255 };

struct BatteryConfig {
    bool present = true;
    AcLine ac = AcLine::Online;
    std::optional<int> percent = 80;      // 0..100; nullopt: unknown
    bool charging = false;
    std::optional<uint32_t> lifetime;     // seconds; nullopt: unknown
    uint32_t designCapacity = 48000;      // mWh
    uint32_t fullCapacity = 44000;        // mWh
};

// machine.ini: how the platform layer is set up and, for the simulated
// machine, what the machine is. It configures the platform, not the program.
struct MachineConfig {
    // [platform]
    Backend backend = Backend::Sim;
    double clockRate = 1.0;             // 1: real time; 60: a minute per second
    std::filesystem::path socket;       // empty: runtimeDir()/nelvo-sim.sock
    TrayChoice tray = TrayChoice::Auto;
    // The files read after this one, each overriding single keys
    // ("overrides=system,user"); only the program folder's machine.ini
    // names them. The system file: /etc/nelvo/machine.ini; the user's:
    // $XDG_CONFIG_HOME/nelvo/machine.ini.
    bool readSystemFile = false;
    bool readUserFile = false;

    // [machine]
    uint32_t series = 12;
    uint32_t osMajor = 6;
    uint32_t osMinor = 1;
    bool wow64 = false;
    uint16_t langId = 0x0409;
    uint32_t lcid = 0x0409;
    int cpuLevelCount = 8;
    int processors = 4;
    // Relative paths are taken from the program folder.
    std::filesystem::path driverDevice = "dev/Veskio";

    // [battery]
    BatteryConfig battery;

    // [ec]: initial register values. A value above 255 fills the register and
    // the next one as a little-endian word.
    std::map<uint32_t, uint32_t> ecRegisters;
};

// Parses a machine description. Unknown sections and keys are ignored; a bad
// value keeps the default and is reported on `report` with `origin` and its
// line. Lines that are no setting at all are ignored and reported in one line
// (the first of them and how many); a text that is no text (a NUL byte) gives
// the default machine, reported so.
MachineConfig parseMachineConfig(std::string_view text, std::ostream& report,
                                 std::string_view origin = "machine.ini");

// Reads the file; a missing file gives the defaults without a report, an
// unreadable one gives the defaults with a report that says why.
MachineConfig loadMachineConfig(const std::filesystem::path& file, std::ostream& report);
MachineConfig loadMachineConfig(const std::filesystem::path& file);  // reports on standard error

// The machine.ini files of the installation in `programFolder`, in the order
// they are read: the program folder's own, then those its "overrides" key
// names, `systemFile` and `userFile` (left out when empty). Each later file
// overrides single keys of the earlier ones.
std::vector<std::filesystem::path> machineConfigFiles(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& systemFile,
                                                      const std::filesystem::path& userFile);
// ... with /etc/nelvo/machine.ini and $XDG_CONFIG_HOME/nelvo/machine.ini.
std::vector<std::filesystem::path> machineConfigFiles(const std::filesystem::path& programFolder);

// Reads `files` in order, each over what the earlier ones set. The first
// file is as loadMachineConfig above; a later file that is missing is
// skipped without a report, one that cannot be read or is no text is
// reported and skipped.
MachineConfig loadMachineConfig(const std::vector<std::filesystem::path>& files, std::ostream& report);

// One log line that names `files` in the order they are read, each marked
// "(not there)" when it does not exist.
std::string describeMachineConfigFiles(const std::vector<std::filesystem::path>& files);

// The control socket: `socket` from the configuration (a relative path is
// taken from `programFolder`), else runtimeDir()/nelvo-sim.sock; empty when
// there is no safe runtime folder.
std::filesystem::path controlSocketPath(const MachineConfig& config,
                                        const std::filesystem::path& programFolder);

// The control socket of the installation in `programFolder`, found through its
// machine.ini files (machineConfigFiles). The program, nelvo-sim and nelvoctl
// all use this.
std::filesystem::path controlSocketPathFor(const std::filesystem::path& programFolder);

// Where the simulated machine keeps its embedded-controller registers and
// call histories between runs: "nelvo-sim.state" beside the control socket
// (the runtime folder unless machine.ini names another socket); empty when
// there is no socket path.
std::filesystem::path machineStatePath(const MachineConfig& config, const std::filesystem::path& programFolder);
std::filesystem::path machineStatePathFor(const std::filesystem::path& programFolder);

}  // namespace nelvo

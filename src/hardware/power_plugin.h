#pragma once
// The power-scheme plug-in as the program sees it: the loaded module and its
// twelve entry points, bound by name at start-up and called from the mode,
// settings-panel, status and shutdown code.
#include <cstdint>

#include "hardware/plugin_abi.h"

namespace nelvo {

class SharedLibraryLoader;

// One entry point of the plug-in. Calling an entry that is not bound does
// nothing, so no caller has to test the pointer first.
template <typename Fn>
struct PluginEntry;

template <typename... Args>
struct PluginEntry<void (*)(Args...)> {
    void (*fn)(Args...) = nullptr;

    void operator()(Args... args) const {
        if (fn) fn(args...);
    }
    explicit operator bool() const { return fn != nullptr; }
};

// The loaded plug-in. The entry points carry the names the plug-in exports
// ("RegWriteProfie" is spelled as the plug-in spells it).
struct PowerPlugin {
    void* module = nullptr;  // the loaded library, null when nothing is loaded
    SharedLibraryLoader* loader = nullptr;  // what loaded it, to unload it

    PluginEntry<NelvoOnIconShutdownFn> OnIconShutdown;
    PluginEntry<NelvoFindPwrSchemeFn> FindPwrScheme;
    PluginEntry<NelvoSetGlobalsFn> SetGlobals;
    PluginEntry<NelvoSetupPowerPolicyFn> SetupPowerPolicy;
    PluginEntry<NelvoPwrApplyFn> pwrApply;
    PluginEntry<NelvoWriteBrightnessFn> WriteBrightness;
    PluginEntry<NelvoRefreshPwrSchemesFn> RefreshPwrSchemes;
    PluginEntry<NelvoGetPwrSchemesStatusFn> GetPwrSchemesStatus;
    PluginEntry<NelvoDynamicSwitchFn> DynamicSwitch;
    PluginEntry<NelvoRegWriteProfieFn> RegWriteProfie;
    PluginEntry<NelvoApplyTempFn> ApplyTemp;
    PluginEntry<NelvoEnableHiberFn> EnableHiber;
};

// Number of entry points the program binds.
inline constexpr int kPowerPluginEntryCount = 12;

// The process-wide plug-in every part of the program calls through.
PowerPlugin& powerPlugin();

// The plug-in file for an operating-system major version: "./Ruvel.so" below 6,
// "./Danto.so" from 6 on. Relative to the current directory, which start-up
// makes the program folder; the "./" keeps dlopen from searching the library
// path.
const char* powerPluginPath(uint32_t majorVersion);

// Loads the plug-in module (any module loaded before is unloaded first).
// False when the file cannot be loaded; nothing is bound yet.
bool loadPowerPlugin(const char* path);

// Binds the twelve entry points by name, in the start-up order, and returns
// how many are missing (all twelve when no module is loaded). Once every
// lookup is done, installs the host services in the shared record and, when
// the plug-in has SetGlobals, hands it the record.
int bindPowerPlugin();

// Unbinds every entry point and unloads the module (process end).
void unloadPowerPlugin();

}  // namespace nelvo

#include "hardware/power_plugin.h"

#include <dlfcn.h>

#include "app/global_state.h"
#include "hardware/plugin_host_services.h"

namespace nelvo {

namespace {

PowerPlugin thePlugin;

template <typename Fn>
bool bindEntry(void* module, const char* name, PluginEntry<Fn>& entry) {
    // A function's address comes back from dlsym as a data pointer; POSIX
    // guarantees the conversion.
    entry.fn = reinterpret_cast<Fn>(dlsym(module, name));
    return entry.fn != nullptr;
}

}  // namespace

PowerPlugin& powerPlugin() { return thePlugin; }

const char* powerPluginPath(uint32_t majorVersion) {
    return majorVersion < 6 ? "./Ruvel.so" : "./Danto.so";
}

bool loadPowerPlugin(const char* path) {
    unloadPowerPlugin();
    if (!path) return false;
    // RTLD_NOW: a plug-in with unresolved symbols fails here, not in the
    // middle of a mode change. RTLD_LOCAL: its symbols stay its own.
    thePlugin.module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return thePlugin.module != nullptr;
}

int bindPowerPlugin() {
    void* module = thePlugin.module;
    if (!module) return kPowerPluginEntryCount;

    PowerPlugin& p = thePlugin;
    int missing = 0;
    // The order of the lookups is the program's binding order.
    missing += !bindEntry(module, "OnIconShutdown", p.OnIconShutdown);
    missing += !bindEntry(module, "FindPwrScheme", p.FindPwrScheme);
    missing += !bindEntry(module, "SetGlobals", p.SetGlobals);
    missing += !bindEntry(module, "SetupPowerPolicy", p.SetupPowerPolicy);
    missing += !bindEntry(module, "pwrApply", p.pwrApply);
    missing += !bindEntry(module, "WriteBrightness", p.WriteBrightness);
    missing += !bindEntry(module, "RefreshPwrSchemes", p.RefreshPwrSchemes);
    missing += !bindEntry(module, "GetPwrSchemesStatus", p.GetPwrSchemesStatus);
    missing += !bindEntry(module, "DynamicSwitch", p.DynamicSwitch);
    missing += !bindEntry(module, "RegWriteProfie", p.RegWriteProfie);
    missing += !bindEntry(module, "ApplyTemp", p.ApplyTemp);
    missing += !bindEntry(module, "EnableHiber", p.EnableHiber);

    // The plug-in reaches the settings store through the record, so the
    // services must be in place before it sees the record.
    installHostServices();
    p.SetGlobals(&globalState);
    return missing;
}

void unloadPowerPlugin() {
    void* module = thePlugin.module;
    thePlugin = PowerPlugin{};
    if (module) dlclose(module);
}

}  // namespace nelvo

#include "hardware/power_plugin.h"

#include "base/global_state.h"
#include "hardware/plugin_host_services.h"
#include "platform/ports/platform.h"
#include "platform/ports/shared_library_loader.h"

namespace nelvo {

namespace {

PowerPlugin thePlugin;

template <typename Fn>
bool bindEntry(void* module, const char* name, PluginEntry<Fn>& entry) {
    // A function's address comes back as a data pointer; POSIX guarantees
    // the conversion.
    entry.fn = reinterpret_cast<Fn>(thePlugin.loader->symbol(module, name));
    return entry.fn != nullptr;
}

}  // namespace

PowerPlugin& powerPlugin() { return thePlugin; }

const char* powerPluginPath(uint32_t majorVersion) {
    return majorVersion < 6 ? "./Ruvel.so" : "./Danto.so";
}

bool loadPowerPlugin(const char* path) {
    unloadPowerPlugin();
    SharedLibraryLoader* loader = platform().libraries;
    if (!path) return false;
    thePlugin.module = loader->open(path);
    if (thePlugin.module) thePlugin.loader = loader;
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
    SharedLibraryLoader* loader = thePlugin.loader;
    thePlugin = PowerPlugin{};
    if (module && loader) loader->close(module);
}

}  // namespace nelvo

#pragma once
// The configuration's run-time state: the settings this run could not save
// (kept in memory, newer than the store's, and whether that was said in the
// log). The program object owns one and attaches it; a freshly built
// ConfigState is the start of a run.
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/ports/settings_registry.h"

namespace nelvo {

struct UnsavedSettings {
    std::mutex mutex;
    std::map<std::u16string, RegValue> values;  // the store's identity of each value
    std::set<std::u16string> keys;              // the store's identity of each key
    bool reported = false;
};

struct ConfigState {
    UnsavedSettings unsaved;
};

// The configuration's state in the running program. Only config/ uses it;
// other folders call the settings store's verbs.
ConfigState& configState();

// Makes `state` the one configState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachConfigState(ConfigState* state);

}  // namespace nelvo

#include "plugin_host.h"

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "base/global_state.h"
#include "hardware/plugin_abi.h"

namespace nelvo {

namespace {

// Written once at binding, read by calls from the window's and the monitor
// thread.
std::atomic<GlobalState*> record{nullptr};

const NelvoHostServices* services() {
    GlobalState* r = record.load(std::memory_order_acquire);
    return r ? r->hostServices : nullptr;
}

// True when the host's table is large enough to hold the field and it is set;
// the size field lets the table grow without breaking older plug-ins.
#define NELVO_OFFERS(s, field)                                                     \
    ((s) && (s)->size >= offsetof(NelvoHostServices, field) + sizeof((s)->field) && \
     (s)->field != nullptr)

}  // namespace

void keepHostRecord(GlobalState* r) { record.store(r, std::memory_order_release); }

void recordCall(const char* name, std::initializer_list<int32_t> args) {
    const NelvoHostServices* s = services();
    if (!NELVO_OFFERS(s, recordCall)) return;
    // Eight arguments of at most 11 characters each and a short name fit
    // easily; snprintf never writes past the buffer whatever comes in.
    char line[256];
    int used = std::snprintf(line, sizeof line, "%s", name);
    for (int32_t arg : args) {
        if (used < 0 || static_cast<size_t>(used) >= sizeof line) break;
        used += std::snprintf(line + used, sizeof line - used, " %d", static_cast<int>(arg));
    }
    s->recordCall(line);
}

bool writeDword(const char16_t* keyPath, const char16_t* valueName, uint32_t value) {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, writeDword) && s->writeDword(keyPath, valueName, value) == 1;
}

int32_t machineCpuLevelCount() {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, machineCpuLevelCount) ? s->machineCpuLevelCount() : 0;
}

int32_t mainsPower() {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, mainsPower) ? s->mainsPower() : -1;
}

bool setBacklightPercent(int32_t percent) {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, setBacklightPercent) && s->setBacklightPercent(percent) == 1;
}

bool setPowerProfile(const char* profile) {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, setPowerProfile) && s->setPowerProfile(profile) == 1;
}

bool setDisplayOffSeconds(int32_t seconds) {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, setDisplayOffSeconds) && s->setDisplayOffSeconds(seconds) == 1;
}

bool setIdleSleep(int32_t sleepSeconds, int32_t hibernateSeconds) {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, setIdleSleep) && s->setIdleSleep(sleepSeconds, hibernateSeconds) == 1;
}

bool canHibernate() {
    const NelvoHostServices* s = services();
    return NELVO_OFFERS(s, canHibernate) && s->canHibernate() == 1;
}

}  // namespace nelvo

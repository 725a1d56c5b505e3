#pragma once
// The plug-in's side of the shared record: the record the host handed over
// and the host services reached through it. Every helper is a no-op (or a
// neutral answer) until the host has handed over a record with services.
#include <cstdint>
#include <initializer_list>

namespace nelvo {

struct GlobalState;

// Keeps the host's record (SetGlobals); null forgets it.
void keepHostRecord(GlobalState* record);

// Records "NAME ARG ARG ..." with the arguments in decimal.
void recordCall(const char* name, std::initializer_list<int32_t> args = {});

// Stores a REG_DWORD into an existing key; never creates the key.
bool writeDword(const char16_t* keyPath, const char16_t* valueName, uint32_t value);

// The host's number of processor speed steps; 0 when it cannot say.
int32_t machineCpuLevelCount();
// 1 on mains, 0 on battery, -1 unknown.
int32_t mainsPower();

// The machine's power settings through the host; each false when the host
// has no such setting or it did not take effect.
bool setBacklightPercent(int32_t percent);
bool setPowerProfile(const char* profile);
bool setDisplayOffSeconds(int32_t seconds);
bool setIdleSleep(int32_t sleepSeconds, int32_t hibernateSeconds);
bool canHibernate();

}  // namespace nelvo

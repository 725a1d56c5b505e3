#pragma once
#include "platform/ports/vesk_backend.h"

namespace nelvo {

// The hardware-access library on a real machine of unknown make: a vendor's
// embedded controller is never touched there, so the library does not open
// and the program ends at start-up, as it does without the library.
class UnavailableVeskBackend : public VeskBackend {
public:
    int init() override { return 1; }
    void release() override {}
    uint32_t getLong32(int, int) override { return 0; }
    void setLong(int, int) override {}
    uint32_t readEC(uint32_t, int) override { return 0; }
    void writeEC(uint32_t, uint32_t, int) override {}
    int subscribeEvents(std::function<void(uintptr_t)>) override { return 1; }
    void unsubscribeEvents() override {}
    int openDriverDevice() override { return -1; }
    bool queryInputCounters(int, uint32_t&, uint32_t&) override { return false; }
};

}  // namespace nelvo

#pragma once
#include <cstdint>
#include <functional>

namespace nelvo {

// What lies behind the hardware-access library: the embedded controller, the
// WMI methods, the hardware event source and the driver device.
class VeskBackend {
public:
    virtual ~VeskBackend() = default;
    // 0 on success; anything else means the library cannot be used.
    virtual int init() = 0;
    virtual void release() = 0;

    virtual uint32_t getLong32(int request, int argument) = 0;
    virtual void setLong(int first, int second) = 0;
    // width 0: one byte; width 1: a little-endian 16-bit word.
    virtual uint32_t readEC(uint32_t reg, int width) = 0;
    virtual void writeEC(uint32_t reg, uint32_t value, int flag) = 0;

    // Hardware events go to `deliver` (called on any thread) until unsubscribed.
    virtual int subscribeEvents(std::function<void(uintptr_t wParam)> deliver) = 0;
    virtual void unsubscribeEvents() = 0;

    // The driver device: a handle >= 0, or -1 when it cannot be opened.
    virtual int openDriverDevice() = 0;
    // The input-counter request; false when the handle is not a driver handle.
    virtual bool queryInputCounters(int handle, uint32_t& first, uint32_t& second) = 0;
};

}  // namespace nelvo

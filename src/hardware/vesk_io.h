#pragma once
// The hardware-access library as the program uses it: the WMI object, single
// embedded-controller accesses, the hardware event object and the driver
// device with its input counters. Every call goes to the platform's VeskBackend.
#include <cstdint>

namespace nelvo {

class WindowHost;

class VeskWMI {
public:
    uint32_t GetLong32(int request, int argument);
    // `callback` is accepted for the library's signature and never called.
    void SetLong(void* callback, int first, int second);
};

// 0 on success and *out set; anything else: the library cannot be used.
int InitVeskIO(VeskWMI** out);
// Called once, last in shutdown.
void ReleaseVeskIO();
// The object InitVeskIO handed out; null before it or after the release.
VeskWMI* veskWMI();

// One embedded-controller access. The program constructs one per access.
class VeskEC {
public:
    // width 0: a byte; width 1: a 16-bit word (low 16 bits used).
    unsigned ReadEC(unsigned reg, int width);
    void WriteEC(unsigned reg, unsigned value, int flag);
};

// Subscribes the window to hardware events, which then arrive as `message`.
class VeskWMIEvent {
public:
    VeskWMIEvent() = default;
    VeskWMIEvent(const VeskWMIEvent&) = delete;
    VeskWMIEvent& operator=(const VeskWMIEvent&) = delete;
    ~VeskWMIEvent();
    int Init(WindowHost& window, unsigned message);

private:
    bool subscribed_ = false;
};

uint32_t ReadECRegister(unsigned reg, int width);
void WriteECRegister(unsigned reg, unsigned value);

struct InputCounters {
    uint32_t first = 0;
    uint32_t second = 0;
    bool operator==(const InputCounters&) const = default;
};

// The driver device "\\.\Veskio": opened at start-up when the series script
// enables the driver; never closed. -1 when it could not be opened.
constexpr int kInvalidDriverHandle = -1;
// Opens the driver device and keeps its handle in DriverDevice; returns
// whether it opened.
bool openDriverDevice();
extern int DriverDevice;

// The two input-activity counters: from the driver when the series script
// enabled it (0, 0 when the request fails), else the last-input time twice.
InputCounters readInputCounters();

}  // namespace nelvo

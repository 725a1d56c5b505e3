#include "platform/ports/null_ports.h"

#include "platform/ports/about_box.h"
#include "platform/ports/accessibility.h"
#include "platform/ports/battery_devices.h"
#include "platform/ports/call_history.h"
#include "platform/ports/canvas.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"
#include "platform/ports/display_power.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/popup_menu.h"
#include "platform/ports/power_actions.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/process_list.h"
#include "platform/ports/processor_times.h"
#include "platform/ports/program_folder.h"
#include "platform/ports/settings_registry.h"
#include "platform/ports/shared_library_loader.h"
#include "platform/ports/shell.h"
#include "platform/ports/single_instance.h"
#include "platform/ports/system_info.h"
#include "platform/ports/tooltips.h"
#include "platform/ports/tray_icon.h"
#include "platform/ports/vesk_backend.h"
#include "platform/ports/window_host.h"

namespace nelvo::null_port {

namespace {

class NoSingleInstance final : public SingleInstance {
public:
    bool acquire(const std::string&) override { return false; }
};

// An empty path joined with a file name leaves just the name: folder() / "a.ini" is "a.ini", which
// the system resolves against the current directory.
class NoProgramFolder final : public ProgramFolder {
public:
    std::filesystem::path folder() override { return {}; }
};

class NoSystemInfo final : public SystemInfo {
public:
    OsVersion version() override { return {}; }
    bool isWow64() override { return false; }
    uint16_t defaultLangId() override { return 0; }
    uint32_t defaultLcid() override { return 0; }
};

// Time never advances here, so a loop that waits for tickCount() to grow would spin for ever, and
// the sleeps inside it would not slow it down. Callers have to ask exists() before they start such
// a loop.
class NoClock final : public Clock {
public:
    bool exists() const override { return false; }
    uint32_t tickCount() override { return 0; }
    LocalTime localTime() override { return {}; }
    void sleepMs(uint32_t) override {}
    // Returns even for a deadline above 0, which tick 0 never reaches; having returned does not
    // mean the deadline has passed.
    void sleepUntil(uint32_t) override {}
};

class NoPowerStatus final : public PowerStatusSource {
public:
    // The argument is not written, so a caller that reuses a status keeps the old values and must
    // go by the result. A freshly made one still says unknown in its fields.
    bool read(SystemPowerStatus&) override { return false; }
};

class NoRegistry final : public SettingsRegistry {
public:
    bool exists() const override { return false; }
    bool createKey(const std::u16string&) override { return false; }
    bool keyExists(const std::u16string&) override { return false; }
    std::optional<RegValue> queryValue(const std::u16string&, const std::u16string&) override {
        return std::nullopt;
    }
    bool setValue(const std::u16string&, const std::u16string&, const RegValue&) override { return false; }
    // False even for an empty list of changes, so a caller cannot take the answer as a sign that
    // something was partly written.
    bool applyChanges(const std::vector<RegChange>&) override { return false; }
};

// A read of 0 looks the same as a register that really holds 0, so only the -1 from init() tells
// that there is no controller. Writes are dropped: reading a register back after writeEC() still
// gives 0.
class NoVesk final : public VeskBackend {
public:
    int init() override { return -1; }
    void release() override {}
    uint32_t getLong32(int, int) override { return 0; }
    void setLong(int, int) override {}
    uint32_t readEC(uint32_t, int) override { return 0; }
    void writeEC(uint32_t, uint32_t, int) override {}
    // The callback is dropped and never runs; -1 tells the caller not to wait for events.
    int subscribeEvents(std::function<void(uintptr_t)>) override { return -1; }
    void unsubscribeEvents() override {}
    int openDriverDevice() override { return -1; }
    // Both counters keep whatever the caller had in them.
    bool queryInputCounters(int, uint32_t&, uint32_t&) override { return false; }
};

class NoLibraries final : public SharedLibraryLoader {
public:
    void* open(const std::string&) override { return nullptr; }
    void* symbol(void*, const char*) override { return nullptr; }
    void close(void*) override {}
};

// The answer is a fixed tick, not "just now": measured against a real clock at tick 60000, the
// idle time comes out as 60000 ms.
class NoInputIdle final : public InputIdle {
public:
    uint32_t lastInputTick() override { return 0; }
};

class NoProcessList final : public ProcessList {
public:
    bool processIds(std::vector<uint32_t>& out) override {
        // Cleared because the call reports success: ids left in a reused vector would otherwise
        // pass for running processes. True means the list was read and is empty, whereas false
        // would mean it could not be read.
        out.clear();
        return true;
    }
    std::optional<std::u16string> programName(uint32_t) override { return std::nullopt; }
};

class NoBatteryDevices final : public BatteryDevices {
public:
    std::optional<uint32_t> queryTag(unsigned) override { return std::nullopt; }
    bool queryInformation(unsigned, uint32_t, BatteryInformation&) override { return false; }
    bool queryStatus(unsigned, uint32_t, BatteryStatus&) override { return false; }
    bool queryText(unsigned, uint32_t, BatteryText, std::u16string&) override { return false; }
};

class NoProcessorTimes final : public ProcessorTimes {
public:
    bool exists() const override { return false; }
    ProcessorQueryStatus queryTime(int64_t&) override { return ProcessorQueryStatus::Failed; }
    ProcessorQueryStatus queryIdleTime(int64_t&) override { return ProcessorQueryStatus::Failed; }
    ProcessorQueryStatus queryProcessorCount(uint32_t&) override { return ProcessorQueryStatus::Failed; }
};

class NoDisplayPower final : public DisplayPower {
public:
    void keepDisplayOn() override {}
    void monitorPower(bool) override {}
};

// The window procedure given to create() is not kept, so it receives no messages. A timer set here
// never fires, and timerActive() stays false straight after setTimer().
class NoWindow final : public WindowHost {
public:
    bool exists() const override { return false; }
    void create(WindowProcedure*) override {}
    void destroy() override {}
    void show(bool) override {}
    void resize(int, int) override {}
    void setTimer(int, uint32_t) override {}
    void killTimer(int) override {}
    bool timerActive(int) override { return false; }
    void postMessage(const WindowMessage&) override {}
    // The function is not run, so results it was to fill in are not there; the caller must check
    // for false before using them.
    bool invokeAndWait(const std::function<void()>&) override { return false; }
    void postQuitMessage(int) override {}
    // Returns immediately instead of blocking until a quit message, and the code given to
    // postQuitMessage() is not passed on.
    int runMessageLoop() override { return 0; }
    void setWaitCursor(bool) override {}
};

class NoDebugOutput final : public DebugOutput {
public:
    void write(std::u16string_view) override {}
};

// Draws no text: a window without text still shows its pictures.
class NoCanvas final : public Canvas {
public:
    void begin(const CanvasTarget&) override {}
    void setClip(const TextRect&) override {}
    void end() override {}
    FontSpec selectFont(const FontSpec& font) override {
        // Copied before the overwrite, so the select-and-restore pattern works as on a real
        // canvas: selecting A returns the dialog font, and selecting that again returns A.
        FontSpec previous = font_;
        font_ = font;
        return previous;
    }
    TextSize measureText(std::u16string_view) override { return {}; }
    void textOut(int, int, std::u16string_view, TextColor) override {}
    void drawText(const TextRect&, std::u16string_view, std::uint32_t, TextColor) override {}

private:
    FontSpec font_ = dialogFont();
};

class NoTrayIcon final : public TrayIcon {
public:
    bool exists() const override { return false; }
    bool available() override { return false; }
    bool add(int, std::u16string_view, uint32_t) override { return false; }
    void modifyTooltip(std::u16string_view) override {}
    void remove() override {}
};

class NoPopupMenu final : public PopupMenu {
public:
    bool exists() const override { return false; }
    // 0 is the answer for a dismissed menu, so no command is carried out.
    uint32_t track(const std::vector<MenuItem>&, MenuAlign) override { return 0; }
};

class NoTooltips final : public Tooltips {
public:
    void addTool(int, const ToolRect&, std::u16string_view) override {}
    void setToolRect(int, const ToolRect&) override {}
    void updateText(int, std::u16string_view) override {}
    void activate(bool) override {}
};

class NoShell final : public Shell {
public:
    bool open(const std::filesystem::path&) override { return false; }
};

class NoAboutBox final : public AboutBox {
public:
    void run(std::u16string_view) override {}
    void close() override {}
};

class NoAccessibility final : public Accessibility {
public:
    // The list is taken by value and is gone when the call returns.
    void publish(std::vector<AccessibleControl>) override {}
    void setRequests(AccessibleRequests) override {}
};

class NoPowerActions final : public PowerActions {
public:
    bool setBacklightPercent(int) override { return false; }
    bool setPowerProfile(const std::string&) override { return false; }
    bool setDisplayOffSeconds(uint32_t) override { return false; }
    bool setIdleSleep(uint32_t, uint32_t) override { return false; }
    bool canHibernate() override { return false; }
};

// One object each, alive until the process ends: a platform chosen late may
// still be read by a thread that is ending.
template <class T>
T* stand_in() {
    // A function-local static is built once even if two threads arrive together, and each T gets
    // its own. T needs a constructor without arguments.
    static T object;
    return &object;
}

}  // namespace

// The pointers returned here refer to static objects: repeated calls give the same address, and
// callers must not delete it.
SingleInstance* singleInstance() { return stand_in<NoSingleInstance>(); }
ProgramFolder* programFolder() { return stand_in<NoProgramFolder>(); }
SystemInfo* systemInfo() { return stand_in<NoSystemInfo>(); }
Clock* clock() { return stand_in<NoClock>(); }
PowerStatusSource* powerStatus() { return stand_in<NoPowerStatus>(); }
SettingsRegistry* registry() { return stand_in<NoRegistry>(); }
VeskBackend* vesk() { return stand_in<NoVesk>(); }
SharedLibraryLoader* libraries() { return stand_in<NoLibraries>(); }
InputIdle* inputIdle() { return stand_in<NoInputIdle>(); }
ProcessList* processList() { return stand_in<NoProcessList>(); }
BatteryDevices* batteryDevices() { return stand_in<NoBatteryDevices>(); }
ProcessorTimes* processorTimes() { return stand_in<NoProcessorTimes>(); }
DisplayPower* displayPower() { return stand_in<NoDisplayPower>(); }
WindowHost* window() { return stand_in<NoWindow>(); }
DebugOutput* debugOutput() { return stand_in<NoDebugOutput>(); }
Canvas* canvas() { return stand_in<NoCanvas>(); }
TrayIcon* trayIcon() { return stand_in<NoTrayIcon>(); }
PopupMenu* popupMenu() { return stand_in<NoPopupMenu>(); }
Tooltips* tooltips() { return stand_in<NoTooltips>(); }
Shell* shell() { return stand_in<NoShell>(); }
AboutBox* aboutBox() { return stand_in<NoAboutBox>(); }
Accessibility* accessibility() { return stand_in<NoAccessibility>(); }
CallHistory* pluginCalls() {
    // Not made through stand_in(), which passes no constructor argument: this object needs
    // kDiscard to be told to record nothing.
    static CallHistory none(CallHistory::kDiscard);
    return &none;
}
PowerActions* powerActions() { return stand_in<NoPowerActions>(); }

}  // namespace nelvo::null_port

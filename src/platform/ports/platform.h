#pragma once

namespace nelvo {

class AboutBox;
class BatteryDevices;
class CallHistory;
class Canvas;
class Clock;
class DebugOutput;
class DisplayPower;
class InputIdle;
class PowerStatusSource;
class ProcessList;
class ProcessorTimes;
class PopupMenu;
class PowerActions;
class ProgramFolder;
class SettingsRegistry;
class SharedLibraryLoader;
class Shell;
class SingleInstance;
class SystemInfo;
class Tooltips;
class TrayIcon;
class VeskBackend;
class WindowHost;

// The adapters the program runs on, chosen once at process start (from
// machine.ini) or by a test. The program reaches every outside facility
// through these.
struct Platform {
    SingleInstance* singleInstance = nullptr;
    ProgramFolder* programFolder = nullptr;
    SystemInfo* systemInfo = nullptr;
    Clock* clock = nullptr;
    PowerStatusSource* powerStatus = nullptr;
    SettingsRegistry* registry = nullptr;
    VeskBackend* vesk = nullptr;
    SharedLibraryLoader* libraries = nullptr;
    InputIdle* inputIdle = nullptr;
    ProcessList* processList = nullptr;
    BatteryDevices* batteryDevices = nullptr;
    ProcessorTimes* processorTimes = nullptr;
    DisplayPower* displayPower = nullptr;
    WindowHost* window = nullptr;
    DebugOutput* debugOutput = nullptr;
    // The window's text, tray icon, menus and tooltips, the desktop's
    // document opener and the about box; null where there is none (callers test the pointer).
    Canvas* canvas = nullptr;
    TrayIcon* trayIcon = nullptr;
    PopupMenu* popupMenu = nullptr;
    Tooltips* tooltips = nullptr;
    Shell* shell = nullptr;
    AboutBox* aboutBox = nullptr;
    // Where the plug-in's calls are recorded; null when nobody listens.
    CallHistory* pluginCalls = nullptr;
    // The power settings the plug-in may change; null on a machine without
    // them (the simulated one only records the plug-in's calls).
    PowerActions* powerActions = nullptr;
};

Platform& platform();
void setPlatform(Platform* p);

}  // namespace nelvo

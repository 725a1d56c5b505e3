#pragma once
#include "platform/ports/null_ports.h"

namespace nelvo {

// The adapters the program runs on, chosen once at process start (from
// machine.ini) or by a test. The program reaches every outside facility
// through these. No port is ever null: each starts at its stand-in
// (null_ports.h), which does nothing and answers "none", so a test may fill
// only the ports it needs and no caller tests a pointer. A caller that must
// tell a missing facility from a failing one asks the port (exists()).
struct Platform {
    SingleInstance* singleInstance = null_port::singleInstance();
    ProgramFolder* programFolder = null_port::programFolder();
    SystemInfo* systemInfo = null_port::systemInfo();
    Clock* clock = null_port::clock();
    PowerStatusSource* powerStatus = null_port::powerStatus();
    SettingsRegistry* registry = null_port::registry();
    VeskBackend* vesk = null_port::vesk();
    SharedLibraryLoader* libraries = null_port::libraries();
    InputIdle* inputIdle = null_port::inputIdle();
    ProcessList* processList = null_port::processList();
    BatteryDevices* batteryDevices = null_port::batteryDevices();
    ProcessorTimes* processorTimes = null_port::processorTimes();
    DisplayPower* displayPower = null_port::displayPower();
    WindowHost* window = null_port::window();
    DebugOutput* debugOutput = null_port::debugOutput();
    // The window's text, tray icon, menus and tooltips, the desktop's
    // document opener and the about box.
    Canvas* canvas = null_port::canvas();
    TrayIcon* trayIcon = null_port::trayIcon();
    PopupMenu* popupMenu = null_port::popupMenu();
    Tooltips* tooltips = null_port::tooltips();
    Shell* shell = null_port::shell();
    AboutBox* aboutBox = null_port::aboutBox();
    // The window's painted controls as a screen reader sees them.
    Accessibility* accessibility = null_port::accessibility();
    // Where the plug-in's calls are recorded; recording() is false when
    // nobody listens.
    CallHistory* pluginCalls = null_port::pluginCalls();
    // The power settings the plug-in may change; the stand-in on a machine
    // without them (the simulated one only records the plug-in's calls).
    PowerActions* powerActions = null_port::powerActions();
};

Platform& platform();
void setPlatform(Platform* p);

}  // namespace nelvo

#pragma once
// The stand-in of each port for a machine that lacks the facility. Every
// member of Platform starts at its stand-in, so a port is never null and no
// caller tests the pointer: the stand-in does nothing and answers "none"
// (no text drawn, no tray icon, no tooltips, the shell opens nothing and says
// so, power actions unsupported, ...). A facility whose absence the user can
// tell apart from a failure answers exists() == false in its stand-in.
// The stand-ins are static objects that live as long as the process.

namespace nelvo {

class AboutBox;
class Accessibility;
class BatteryDevices;
class CallHistory;
class Canvas;
class Clock;
class DebugOutput;
class DisplayPower;
class InputIdle;
class PopupMenu;
class PowerActions;
class PowerStatusSource;
class ProcessList;
class ProcessorTimes;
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

namespace null_port {

// Never acquired, with no failure to tell: the program ends silently.
SingleInstance* singleInstance();
// The empty path: files stay relative to the current directory.
ProgramFolder* programFolder();
// Version 0.0, not 64-bit, language and locale 0.
SystemInfo* systemInfo();
// Stands still at tick 0 and 00:00:00, never sleeps; exists() is false.
Clock* clock();
// Every read fails and leaves the status as it was.
PowerStatusSource* powerStatus();
// Holds nothing and keeps nothing; exists() is false.
SettingsRegistry* registry();
// No controller: init and subscriptions fail, reads give 0, no driver device.
VeskBackend* vesk();
// Opens no library.
SharedLibraryLoader* libraries();
// The last input at tick 0.
InputIdle* inputIdle();
// A list without processes.
ProcessList* processList();
// No battery in any slot.
BatteryDevices* batteryDevices();
// Every query fails; exists() is false.
ProcessorTimes* processorTimes();
// Switches nothing.
DisplayPower* displayPower();
// No window: messages, timers and calls go nowhere, invokeAndWait runs
// nothing and answers false; exists() is false.
WindowHost* window();
// Writes nowhere.
DebugOutput* debugOutput();
// Draws no text and measures every text as empty; remembers the font.
Canvas* canvas();
// No icon and no notification area; exists() is false.
TrayIcon* trayIcon();
// Shows nothing and answers "dismissed"; exists() is false.
PopupMenu* popupMenu();
// Keeps no tools.
Tooltips* tooltips();
// Opens nothing and answers false.
Shell* shell();
// Closes at once.
AboutBox* aboutBox();
// Publishes nothing and is asked nothing.
Accessibility* accessibility();
// Records nothing; recording() is false.
CallHistory* pluginCalls();
// Changes nothing and answers false to every call.
PowerActions* powerActions();

}  // namespace null_port
}  // namespace nelvo

-- Series script: tells Nelvo which machine it runs on.
--
-- Runs once at start-up (and again when the Default command runs on a simple
-- edition machine). Only the core language is available: no standard library
-- (no print, string, table, os, io ...). The program offers:
--   LoadSeries()          the series number the hardware reports
--   checkSeries(n)        the series this script recognised (logged)
--   VeskMCsupport(n)      1: read keyboard/touchpad activity through the driver
--                         device; 0: from the system (all-in-one machines)
--   LoadGroupData(file)   runs the group script that declares the devices
--   PWMversion(text)      version text shown in the main window and about box
-- Paths may use "\\" or "/".

local machines = {
  -- Full edition notebook: main window, every device feature, driver used.
  [12] = { driver = 1, group = "Setting\\group12.lua", version = "1.0.0" },
  -- Simple edition all-in-one: tray menu only, input idleness from the system.
  [3] = { driver = 0, group = "Setting\\group3.lua", version = "1.0.0" },
}

local series = LoadSeries()
checkSeries(series)

local machine = machines[series]
if machine then
  -- The driver flag first: it must hold even if a group script fails.
  VeskMCsupport(machine.driver)
  PWMversion(machine.version)
  LoadGroupData(machine.group)
end
-- An unknown series declares no device: every feature stays unsupported.

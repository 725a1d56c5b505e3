-- Device group of series 3 (simple edition, all-in-one): the tray menu offers
-- five features as tick items (the menu has room for five).
--
-- Feature functions: 1 declares the device present (the optical drive counts
-- as present for any value but 0).
-- ...Visible functions: the device's state code, stored at the first start
-- (RegAudio and so on) and read back at every start:
--   1  offered in the tray menu and ticked   (device off)
--   3  offered in the tray menu, not ticked  (device on)
--   9  not offered, device off
--   any other value: not offered, device on
-- Only the core language is available (no standard library).

ODD(0)          -- no optical drive
LVDS03(0)       -- the panel is switched only by the timed cut-offs below
LVDS10(1)       -- LCD panel off after keyboard/touchpad idleness
Audio(1)        -- audio device off
LAN01(0)
LAN02(1)        -- HDMI output off
LANall(0)
VID(1)          -- advanced power saving engine
LongBattery(1)  -- long battery life mode

-- The power saving engine starts ticked: it only cuts the video output while
-- the processor load stays low. The others start on; the two panel cut-offs
-- exclude each other, so neither starts armed. With Long battery offered and
-- not ticked, the menu's "Default" item shows the ticked icon. Absent devices
-- get 0 (not offered, on).
ODDvisible(0)
LVDS03Visible(0)
LAN01Visible(0)
LANallVisible(0)
LVDS10Visible(3)
AudioVisible(3)
LAN02Visible(3)
VIDvisible(1)
LongBvisible(3)

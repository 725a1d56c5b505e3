-- Device group of series 12 (full edition): every switch-off feature exists.
--
-- Feature functions: 1 declares the device present (the optical drive counts
-- as present for any value but 0).
-- ...Visible functions: the device's state code, stored at the first start
-- (RegAudio and so on):
--   1  offered in the tray menu and ticked   (device off)
--   3  offered in the tray menu, not ticked  (device on)
--   9  not offered, device off
--   any other value: not offered, device on
-- Only the simple edition's tray menu offers devices; on this series the
-- boxes of each power mode decide, so every code is 3: nothing is switched off
-- before the user asks for it.
-- Only the core language is available (no standard library).

ODD(1)          -- DVD drive (no hardware action; shown for completeness)
LVDS03(1)       -- LCD panel off
LVDS10(1)       -- LCD panel off after keyboard/touchpad idleness
Audio(1)        -- audio device off
LAN01(1)        -- LAN/WLAN/HDMI off; hidden because LANall is present
LAN02(1)        -- HDMI off
LANall(1)       -- LAN/WLAN/HDMI/Bluetooth off
VID(1)          -- advanced power saving engine
LongBattery(1)  -- long battery life mode (idle panel cut-off without load check)

ODDvisible(3)
LVDS03Visible(3)
LVDS10Visible(3)
AudioVisible(3)
LAN01Visible(3)
LAN02Visible(3)
LANallVisible(3)
VIDvisible(3)
LongBvisible(3)

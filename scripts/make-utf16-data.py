#!/usr/bin/env python3
"""Makes the UTF-16 data files of the installation and checks the whole data set.

    scripts/make-utf16-data.py          write the files below from the tables here
    scripts/make-utf16-data.py --check  verify the committed files (exit 1 on a fault)

Written (UTF-16LE with a byte-order mark, CR LF line ends):
    data/Setting/define.ini         "#define NAME NUMBER" for every control of the
                                    about box (100) and the main window (102)
    data/Language/Language.ini      language codes -> text file and user manual
    data/Language/English.ini       the [dynamic] texts of each language
    data/Language/PortugueseBR.ini
    data/Language/ChineseTW.ini
    data/MediaList.txt              video player program names, "name," CR LF each

The check also reads the hand-written files: the options and defaults files of
each series (register numbers, table values, sleep and hibernate order) and the
series scripts, which it runs in Lua 5.1 states without a standard library, as
the program does, when liblua5.1 can be loaded.

Edit the tables here, run the script, and commit its output with it.
"""
import ctypes
import ctypes.util
import re
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent / "data"
SERIES = (12, 3)

# ---------------------------------------------------------------------------
# Control numbers. Labels and check boxes take their caption from the
# language text whose key is their name here; the others carry a text too, so
# every name has one.
CONTROLS = [
    # name, number, English, Portuguese (Brazil), Traditional Chinese
    ("IDOK", 1, "OK", "OK", "確定"),
    ("IDC_BUTTON_PowerSaving", 1000, "Power Saving", "Economia de energia", "省電模式"),
    ("IDC_BUTTON_Normal", 1001, "Normal", "Normal", "標準模式"),
    ("IDC_BUTTON_HighP", 1002, "High Performance", "Alto desempenho", "高效能模式"),
    ("IDC_BUTTON_DVD", 1003, "DVD Playback", "Reprodução de DVD", "DVD 播放模式"),
    ("IDC_BUTTON_Dynamic", 1004, "Dynamic Switching", "Alternância dinâmica", "動態切換模式"),
    ("IDC_BUTTON_BtnClose", 1005, "Close (Nelvo keeps running in the notification area)",
     "Fechar (o Nelvo continua na área de notificação)", "關閉視窗（Nelvo 仍在通知區域執行）"),
    ("IDC_STATIC_Brightness", 1006, "Brightness", "Brilho", "亮度"),
    ("IDC_STATIC_CPUspeed", 1007, "CPU speed", "CPU", "處理器"),
    ("IDC_STATIC_LCDoff", 1008, "LCD off", "Vídeo", "關閉螢幕"),
    ("IDC_STATIC_HDDoff", 1009, "HDD off", "Disco", "關閉硬碟"),
    ("IDC_STATIC_Sleep", 1010, "Sleep", "Suspender", "睡眠"),
    ("IDC_STATIC_Hibernate", 1011, "Hibernate", "Hibernar", "休眠"),
    ("IDC_PROGRESS_Battery", 1012, "Battery charge", "Carga da bateria", "電池電量"),
    ("IDC_STATIC_Battery", 1013, "Battery", "Bateria", "電池"),
    ("IDC_STATIC_BatteryTime", 1014, "0 hr 0 min", "0 h 0 min", "0 小時 0 分"),
    ("IDC_STATIC_BatteryLifeTime", 1015, "Battery time left:", "Tempo restante:", "電池剩餘時間："),
    ("IDC_STATIC_ChargingTime", 1016, "Charging time:", "Tempo de carga:", "充電時間："),
    ("IDC_STATIC_BatteryStatus", 1017, "Battery charge:", "Carga da bateria:", "電池電量："),
    ("IDC_STATIC_CurrentMode", 1018, "Normal", "Normal", "標準模式"),
    ("IDC_STATIC_BatteryPercent", 1019, "0%", "0%", "0%"),
    ("IDC_STATIC_ChargingNote", 1020, "(charging)", "(carregando)", "（充電中）"),
    ("IDC_STATIC_CPULoad", 1021, "CPU load:", "Uso da CPU:", "CPU 負載："),
    ("IDC_STATIC_CPULoadValue", 1022, "0 %", "0 %", "0 %"),
    ("IDC_SLIDER_Brightness", 1023, "Brightness level", "Nível de brilho", "亮度等級"),
    ("IDC_SLIDER_CPUspeed", 1024, "Processor speed", "Velocidade do processador", "處理器速度"),
    ("IDC_SLIDER_LCDoff", 1025, "Turn off the display after", "Desligar o vídeo após", "關閉螢幕時間"),
    ("IDC_SLIDER_HDDoff", 1026, "Turn off the hard disk after", "Desligar o disco após", "關閉硬碟時間"),
    ("IDC_SLIDER_Sleep", 1027, "Sleep after", "Suspender após", "進入睡眠時間"),
    ("IDC_SLIDER_Hibernate", 1028, "Hibernate after", "Hibernar após", "進入休眠時間"),
    ("IDC_STATIC_BrightnessValue", 1029, "Level 0", "Nível 0", "等級 0"),
    ("IDC_STATIC_CPUspeedValue", 1030, "Level 0", "Nível 0", "等級 0"),
    ("IDC_STATIC_LCDoffValue", 1031, "Never", "Nunca", "永不"),
    ("IDC_STATIC_HDDoffValue", 1032, "Never", "Nunca", "永不"),
    ("IDC_STATIC_SleepValue", 1033, "Never", "Nunca", "永不"),
    ("IDC_STATIC_HibernateValue", 1034, "Never", "Nunca", "永不"),
    ("IDC_COMBO_ModeList", 1035, "Power mode", "Modo de energia", "電源模式"),
    ("IDC_CHECK_LVDS03", 1036, "Power off LCD panel", "Desligar a tela LCD", "關閉液晶螢幕"),
    ("IDC_CHECK_ODD", 1037, "Power off DVD drive", "Desligar a unidade de DVD", "關閉光碟機"),
    ("IDC_CHECK_Audio", 1038, "Power off audio device", "Desligar o áudio", "關閉音效裝置"),
    ("IDC_CHECK_LAN01", 1039, "Power off LAN/WLAN/HDMI", "Desligar LAN/WLAN/HDMI", "關閉 LAN/WLAN/HDMI"),
    ("IDC_CHECK_LANall", 1040, "Power off LAN/WLAN/HDMI/Bluetooth",
     "Desligar LAN/WLAN/HDMI/Bluetooth", "關閉 LAN/WLAN/HDMI/藍牙"),
    ("IDC_CHECK_VID", 1041, "Advanced power saving engine", "Mecanismo avançado de economia",
     "進階省電引擎"),
    ("IDC_CHECK_LVDS10", 1042, "Power off LCD panel when idle", "Desligar a tela quando ociosa",
     "閒置時關閉液晶螢幕"),
    ("IDC_CHECK_LongBattery", 1043, "Long battery life mode", "Modo de bateria de longa duração",
     "長效電池模式"),
    ("IDC_CHECK_LAN02", 1044, "Power off HDMI", "Desligar HDMI", "關閉 HDMI"),
    ("IDC_BUTTON_bUserManual", 1046, "User manual", "Manual do usuário", "使用手冊"),
    ("IDC_STATIC_PowerSource", 1047, "Power source", "Fonte de energia", "電源"),
    ("IDC_STATIC_ModeIcon", 1048, "Power Saving", "Economia de energia", "省電模式"),
    ("IDC_STATIC_ChargingIcon", 1049, "Charging", "Carregando", "充電中"),
    ("IDC_BUTTON_Apply", 1050, "Apply", "Aplicar", "套用"),
    ("IDC_BUTTON_Cancel", 1051, "Cancel", "Cancelar", "取消"),
    # The program asks for this caption as "IDC_BUTTON_default " (trailing
    # blank); the language files spell the key that way.
    ("IDC_BUTTON_default", 1052, "Default", "Padrão", "預設值"),
    ("IDC_STATIC_HighPIcon", 1053, "High Performance", "Alto desempenho", "高效能模式"),
    ("IDC_STATIC_BrightIcon", 1054, "Brightness", "Brilho", "亮度"),
    ("IDC_STATIC_CPUIcon", 1055, "Processor speed", "Velocidade do processador", "處理器速度"),
    ("IDC_STATIC_DisplayIcon", 1056, "Display", "Vídeo", "螢幕"),
    ("IDC_STATIC_DiskIcon", 1057, "Hard disk", "Disco rígido", "硬碟"),
    ("IDC_STATIC_SleepIcon", 1058, "Sleep", "Suspender", "睡眠"),
    ("IDC_STATIC_HibernateIcon", 1059, "Hibernate", "Hibernar", "休眠"),
    # "###00" marks where the small Power Saving picture is drawn; the blanks
    # after it make room for the picture.
    ("IDC_CHECK_ACDCswitch", 1060, r"When unplugged, switch\nautomatically to ###00      mode",
     r"Ao desconectar da tomada,\nmudar para o modo ###00", r"拔除外接電源時，自動切換至\n###00      模式"),
    ("IDC_STATIC_Version", 1061, "Ver.", "Ver.", "版本"),
    ("IDC_STATIC_AboutVersion", 1062, "Nelvo version", "Versão do Nelvo", "Nelvo 版本"),
]
KEY_SPELLING = {"IDC_BUTTON_default": "IDC_BUTTON_default "}

# ---------------------------------------------------------------------------
# The program's own words, by where they appear. Values: English, Portuguese
# (Brazil), Traditional Chinese.
TIMES = [("Never", "Never", "Nunca", "永不"), ("1min", "1 minute", "1 minuto", "1 分鐘")]
TIMES += [(f"{n}mins", f"{n} minutes", f"{n} minutos", f"{n} 分鐘") for n in (2, 3, 5, 10, 15, 20, 25, 30, 45)]
TIMES += [("1hour", "1 hour", "1 hora", "1 小時")]
TIMES += [(f"{n}hours", f"{n} hours", f"{n} horas", f"{n} 小時") for n in (2, 3, 4, 5, 6)]

GROUPS = [
    ("Slider value texts: %d is the level shown by the slider.", [
        ("brightnessLevel", "Level %d", "Nível %d", "等級 %d"),
        ("CPUspeed2", "Level %d", "Nível %d", "等級 %d"),
    ]),
    ("Display-off, disk-off, sleep and hibernate times beside the sliders.", TIMES),
    ("Power modes: names in the tray menu, then the mode buttons' tooltips.", [
        ("PowerSaving", "Power Saving", "Economia de energia", "省電模式"),
        ("Normal", "Normal", "Normal", "標準模式"),
        ("HighPerformance", "High Performance", "Alto desempenho", "高效能模式"),
        ("DVDplayback", "DVD Playback", "Reprodução de DVD", "DVD 播放模式"),
        ("DynamicSwitching", "Dynamic Switching", "Alternância dinâmica", "動態切換模式"),
        ("Current Power Configure:", "Current power mode:", "Modo de energia atual:", "目前電源模式："),
        ("Power Saving Mode.", "Power Saving: dim display, slower processor and short timeouts for the "
         "longest battery life.", "Economia de energia: tela mais escura, processador mais lento e "
         "tempos curtos para a bateria durar mais.", "省電模式：降低亮度與處理器速度並縮短等待時間，延長電池使用時間。"),
        ("Normal Mode.", "Normal: balanced brightness, speed and timeouts.",
         "Normal: brilho, velocidade e tempos equilibrados.", "標準模式：亮度、速度與等待時間取得平衡。"),
        ("High Performance Mode.", "High Performance: full brightness and processor speed, long timeouts.",
         "Alto desempenho: brilho e processador no máximo, tempos longos.",
         "高效能模式：最高亮度與處理器速度，較長的等待時間。"),
        ("DVDplay Mode.", "DVD Playback: a bright display that stays on while you watch.",
         "Reprodução de DVD: tela clara que não se apaga enquanto você assiste.",
         "DVD 播放模式：明亮的螢幕，觀看影片時不會關閉。"),
        ("Dynamic Switch Mode.", "Dynamic Switching: on battery, chooses Power Saving, Normal or High "
         "Performance by processor load and battery charge.", "Alternância dinâmica: na bateria, escolhe "
         "Economia de energia, Normal ou Alto desempenho conforme o uso da CPU e a carga da bateria.",
         "動態切換模式：使用電池時，依處理器負載與電池電量自動選擇省電、標準或高效能模式。"),
    ]),
    ("Battery texts of the main window. \\n starts a new line.", [
        ("Charging Time:", "Charging time:", "Tempo de carga:", "充電時間："),
        ("FullCharged", "Fully charged", "Carga completa", "已充飽"),
        ("No Charging", "Not charging", "Não está carregando", "未充電"),
        ("HourMin", "%d hr %d min", "%d h %d min", "%d 小時 %d 分"),
        ("chargeTimeM", r"%s\n %d hr %d min", r"%s\n %d h %d min", r"%s\n %d 小時 %d 分"),
        ("chargeTimeFull", r"%s\n Almost full", r"%s\n Quase completa", r"%s\n 即將充飽"),
    ]),
    ("Tray menus. The simple menu is narrow: keep these short. Device items are ticked "
     "when the device is off.", [
        ("Show", "Open Nelvo", "Abrir o Nelvo", "開啟 Nelvo"),
        ("Default", "Defaults", "Restaurar padrões", "還原預設值"),
        ("Quit", "Exit", "Sair", "結束"),
        ("About", "About Nelvo", "Sobre o Nelvo", "關於 Nelvo"),
        ("cutAudio", "Audio off", "Áudio desligado", "關閉音效"),
        ("LongBattery", "Long battery", "Bateria longa", "長效電池模式"),
        ("VID", "Video saver", "Economia de vídeo", "進階省電引擎"),
        ("cutODD", "DVD drive off", "DVD desligado", "關閉光碟機"),
        ("cutLVDS03", "LCD panel off", "Tela desligada", "關閉液晶螢幕"),
        ("cutLVDS10", "Idle LCD off", "Apagar tela ociosa", "閒置時關閉螢幕"),
        ("cutLAN01", "LAN/WLAN off", "Rede desligada", "關閉網路"),
        ("cutLAN02", "HDMI off", "HDMI desligado", "關閉 HDMI"),
        ("cutLANall", "LAN/WLAN/BT off", "Redes desligadas", "關閉網路與藍牙"),
    ]),
    ("Tray icon tooltip, three lines, 127 characters in all.", [
        ("pwrSource", "Power source: %s", "Fonte de energia: %s", "電源：%s"),
        ("AC", "AC power", "Tomada", "外接電源"),
        ("Battery", "Battery", "Bateria", "電池"),
        ("Battery Charge :%d%%", "Battery charge: %d%%", "Carga da bateria: %d%%", "電池電量：%d%%"),
        ("BatteryLifeTimeA", "Remaining: %d hr %d min", "Restante: %d h %d min", "剩餘時間：%d 小時 %d 分"),
        ("BatteryLifeTimeB", "Battery not in use", "Bateria fora de uso", "未使用電池"),
    ]),
    ("Tooltips of the device check boxes (LANoffItem serves three boxes).", [
        ("LVDS_3", "Switch the built-in LCD panel off, for work on an external display.",
         "Desliga a tela LCD do computador, para usar um monitor externo.",
         "關閉內建液晶螢幕，適合使用外接顯示器時。"),
        ("LVDS_10 ", "On battery, switch the LCD panel off after a while without keyboard or touchpad "
         "input; any input turns it back on.", "Na bateria, desliga a tela após um tempo sem uso do "
         "teclado ou touchpad; qualquer toque a liga de novo.",
         "使用電池時，鍵盤與觸控板一段時間未使用即關閉液晶螢幕；再次操作即恢復。"),
        ("ODDoffItem", "Switch the optical drive off.", "Desliga a unidade óptica.", "關閉光碟機電源。"),
        ("VoiceOffItem", "Switch the audio device off.", "Desliga o dispositivo de áudio.", "關閉音效裝置電源。"),
        ("LANoffItem", "Switch the network adapters and the HDMI output off.",
         "Desliga os adaptadores de rede e a saída HDMI.", "關閉網路介面卡與 HDMI 輸出。"),
        ("VIDitem", "On battery, turn the video output down while the processor load is low.",
         "Na bateria, reduz a saída de vídeo enquanto o uso da CPU estiver baixo.",
         "使用電池時，處理器負載低時降低視訊輸出耗電。"),
    ]),
]

# Conversions each format key is given, in order (%% is a literal percent sign).
FORMATS = {
    "brightnessLevel": "d", "CPUspeed2": "d", "HourMin": "dd", "chargeTimeM": "sdd",
    "chargeTimeFull": "s", "pwrSource": "s", "BatteryLifeTimeA": "dd", "Battery Charge :%d%%": "d",
}

LANGUAGES = [
    # code, text file (no ".ini"), user manual, column, notes
    ("0409", "English", "Nelvo User Manual.pdf", 0, "English (United States)"),
    ("0416", "PortugueseBR", "Nelvo User Manual_PT.pdf", 1, "Portuguese (Brazil)"),
    ("0404", "ChineseTW", "Nelvo User Manual.pdf", 2, "Traditional Chinese (Taiwan)"),
]

TRANSLATOR_NOTES = """\
Nelvo texts: {language}.

Notes for translators
- Save this file as UTF-16 little-endian with byte-order mark and CR LF line
  ends. Lines starting with ';' are comments. Everything after '=' up to the
  end of the line is the text; blanks at both ends are dropped, so do not
  start or end a text with a blank, and do not put it in quotes.
- Keep every key (left of '=') exactly as it is, including the blank before
  '=' in "IDC_BUTTON_default " and "LVDS_10 ": the program asks for them so.
- %d (a number) and %s (a text) are filled in by the program: keep each one,
  in the same order. %% shows one percent sign.
- \\n (backslash, n) starts a new line in labels and check boxes. Keep the
  blank after it in the charging-time texts; it indents the second line.
- "###00" in IDC_CHECK_ACDCswitch is where the small Power Saving picture is
  drawn: keep it, with about six blanks after it when text follows.
- Room is tight. Row captions (IDC_STATIC_Brightness ... IDC_STATIC_Hibernate)
  have about 65 pixels, 9 Latin letters or 4 Chinese characters. Apply, Cancel
  and Default buttons: about 8 letters. Slider values: about 15 letters. The
  device check boxes stand 30 pixels apart: one line of at most about 35
  letters. The simple tray menu gives about 14 letters (18 for Portuguese
  (Brazil), whose menu is wider). The tray tooltip's three lines share 127
  characters. No text may exceed 255 characters.
- Device items of the tray menu are ticked while the device is off: name the
  state ("Audio off"), not an action.
- Mode names (PowerSaving ...) appear in the tray menu; the "... Mode." keys
  are the mode buttons' tooltips.
- Keys named IDC_... are the window's controls; labels and check boxes show
  them, the other controls do not, but every one (and IDOK) needs a text.
"""


def entries(column):
    """(comment or None, key, text) in file order."""
    out = []
    for comment, rows in GROUPS:
        out.append((comment, None, None))
        for key, *texts in rows:
            out.append((None, key, texts[column]))
    out.append(("Control captions, by control number (names of Setting\\define.ini).", None, None))
    for name, _number, *texts in sorted(CONTROLS, key=lambda c: c[1]):
        out.append((None, KEY_SPELLING.get(name, name), texts[column]))
    return out


def utf16(lines):
    return "\ufeff".encode("utf-16-le") + "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def make_define():
    lines = ["// Control numbers of the about box (dialog 100) and the main window (dialog 102).",
             "// Read by Nelvo: each name is the language key of that control's caption.", ""]
    width = max(len(c[0]) for c in CONTROLS) + 1
    lines += [f"#define {name.ljust(width)}{number}" for name, number, *_ in sorted(CONTROLS, key=lambda c: c[1])]
    return utf16(lines)


def make_language_ini():
    lines = ["; Nelvo languages. [Language] default is the system language code seen at",
             "; the last start; Nelvo rewrites it. Each section, named by a Windows language",
             "; code, names the text file (without .ini) and the user manual.",
             "[Language]", "default=0409", ""]
    for code, name, manual, _col, title in LANGUAGES:
        lines += [f"; {title}", f"[{code}]", f"Language=Language\\{name}", f"UserMenual={manual}", ""]
    return utf16(lines)


def make_language(column, title):
    lines = ["; " + line if line else ";" for line in TRANSLATOR_NOTES.format(language=title).splitlines()]
    lines += ["", "[dynamic]"]
    for comment, key, text in entries(column):
        if comment:
            lines += ["", "; " + comment]
        else:
            lines.append(f"{key}={text}")
    return utf16(lines)


# Video players of Linux desktops, by the base name of their program file.
PLAYERS = [
    "vlc", "mpv", "totem", "celluloid", "gnome-mpv", "smplayer", "parole", "dragon", "kaffeine",
    "mplayer", "gnome-mplayer", "xine", "gxine", "haruna", "mpc-qt", "qmplay2", "kmplayer",
    "xplayer", "deepin-movie", "ffplay", "gst-play-1.0", "kodi.bin", "kodi-x11", "kodi-wayland",
    "kodi-gbm",
]


def make_media_list():
    return "\ufeff".encode("utf-16-le") + "".join(p + ",\r\n" for p in PLAYERS).encode("utf-16-le")


def outputs():
    files = {DATA / "Setting" / "define.ini": make_define(),
             DATA / "Language" / "Language.ini": make_language_ini(),
             DATA / "MediaList.txt": make_media_list()}
    for _code, name, _manual, column, title in LANGUAGES:
        files[DATA / "Language" / f"{name}.ini"] = make_language(column, title)
    return files


# ---------------------------------------------------------------------------
# Checks.
DISPLAY_TIMES = [0, 60, 120, 180, 300, 600, 900, 1200, 1500, 1800, 2700, 3600, 7200, 10800, 14400, 18000, 21600]
DISK_TIMES = [0, 180, 300, 600, 900, 1200, 1500, 1800, 2700, 3600, 7200, 10800, 14400, 18000]
MODES = ["PowerSaving", "Normal", "HighPerformance", "DVDplayback", "DynamicSwitching"]
CHECKS = ["LCDchk", "ODDchk", "AudioChk", "LANchk", "LANallChk", "VIDchk", "LCD_Tchk", "LongB_Tchk", "LAN_Tchk"]
EC_KEYS = ["SlientPort", "BrightnessPort", "ODDport", "SupportItemPort", "KBPort", "HDDport", "GPIOport",
           "AudioPort", "LANport", "VIDport", "LVDSport"]
OPTION_KEYS = ["TaskWaitSec", "ACDCswitch", "FunctionEnable", "profile", "CriticalBattery", "SetThreadCPU",
               "DynVIDLoad", "DynVIDsec", "DynVIDtimer", "KBsec1", "KBsec2", "BatteryLow", "BatteryHigh",
               "BatteryInterval1", "BatteryInterval2", "BatteryInterval3", "BatteryInterval4",
               "BatteryInterval5", "MLoading", "MPLoading", "HLoading", "TimeCount", "InstallStatus"]
# Battery registers, words taking two bytes, and the byte 1033.
BATTERY_REGISTERS = {1026, 1027, 1028, 1029, 1033, 1076, 1077, 1078, 1079, 1080, 1081, 1190, 1191}
# Every key some part of the program asks a language file for.
PROGRAM_KEYS = (["brightnessLevel", "CPUspeed2"] + [t[0] for t in TIMES] +
                ["IDC_BUTTON_Apply", "IDC_BUTTON_Cancel", "IDC_BUTTON_default ", "Current Power Configure:",
                 "Power Saving Mode.", "Normal Mode.", "High Performance Mode.", "DVDplay Mode.",
                 "Dynamic Switch Mode."] + MODES +
                ["Charging Time:", "FullCharged", "No Charging", "HourMin", "chargeTimeM", "chargeTimeFull",
                 "Show", "Default", "Quit", "About", "cutAudio", "LongBattery", "VID", "cutODD", "cutLVDS03",
                 "cutLVDS10", "cutLAN01", "cutLAN02", "cutLANall", "AC", "Battery", "pwrSource",
                 "BatteryLifeTimeA", "BatteryLifeTimeB", "Battery Charge :%d%%", "IDC_BUTTON_bUserManual",
                 "IDC_BUTTON_BtnClose", "LVDS_3", "LVDS_10 ", "ODDoffItem", "VoiceOffItem", "LANoffItem",
                 "VIDitem"])
CONVERSION = re.compile(r"%(%|[-0#]*\d*(?:\.\d+)?[lh]?([diuxXsc]))")

faults = []


def fault(where, what):
    faults.append(f"{where}: {what}")


def read_profile(path, want_utf16):
    """Sections -> {lower-case key: (key as written, value)}, the reading rules of the program."""
    raw = path.read_bytes()
    if want_utf16:
        if not raw.startswith(b"\xff\xfe"):
            fault(path, "no UTF-16LE byte-order mark")
        text = raw.decode("utf-16-le").lstrip("\ufeff")
    else:
        text = raw.decode("ascii")
    if text.replace("\r\n", "") .count("\n") or text.count("\r") != text.count("\r\n"):
        fault(path, "line ends are not all CR LF")
    sections, current = {}, None
    for number, line in enumerate(text.split("\r\n"), 1):
        stripped = line.strip()
        if not stripped or stripped[0] in ";#":
            continue
        if stripped.startswith("["):
            current = sections.setdefault(stripped[1:stripped.index("]")].lower(), {})
            continue
        if "=" not in stripped or current is None:
            fault(path, f"line {number} is neither a section nor a key")
            continue
        key, value = stripped.split("=", 1)
        if key.strip().lower() in current:
            fault(path, f"line {number}: key {key.strip()!r} repeated")
        current[key.strip().lower()] = (key, value.strip())
    return sections


def conversions(text):
    return "".join(m.group(2) for m in CONVERSION.finditer(text) if m.group(1) != "%")


def check_language_files(define_names):
    lang = read_profile(DATA / "Language" / "Language.ini", True)
    if "language" not in lang or "default" not in lang["language"]:
        fault("Language.ini", "no [Language] default")
    for code, name, manual, _column, _title in LANGUAGES:
        section = lang.get(code, {})
        if section.get("language", (0, ""))[1] != f"Language\\{name}":
            fault("Language.ini", f"[{code}] Language is not Language\\{name}")
        if section.get("usermenual", (0, ""))[1] != manual:
            fault("Language.ini", f"[{code}] UserMenual is not {manual}")
        path = DATA / "Language" / f"{name}.ini"
        texts = read_profile(path, True).get("dynamic")
        if texts is None:
            fault(path, "no [dynamic] section")
            continue
        for key in PROGRAM_KEYS + define_names:
            found = texts.get(key.strip().lower())
            if not found or not found[1]:
                fault(path, f"no text for {key!r}")
            elif key.endswith(" ") and found[0] != key:
                fault(path, f"{key!r} is not spelt with its trailing blank")
        for key, (_written, value) in texts.items():
            want = next((v for k, v in FORMATS.items() if k.lower() == key), "")
            if conversions(value) != want:
                fault(path, f"{key!r}: conversions {conversions(value)!r}, the program passes {want!r}")
            if len(value) > 255:
                fault(path, f"{key!r} is longer than 255 characters")
        acdc = texts.get("idc_check_acdcswitch", (0, ""))[1]
        if "###00" not in acdc:
            fault(path, "IDC_CHECK_ACDCswitch has no ###00 for the mode picture")


def check_define():
    raw = (DATA / "Setting" / "define.ini").read_bytes()
    if not raw.startswith(b"\xff\xfe"):
        fault("define.ini", "no UTF-16LE byte-order mark")
    text = raw[: len(raw) // 2 * 2].decode("utf-16-le")
    pairs = re.findall(r"#define\s+(\S+)\s+(\d+)", text)
    if len(pairs) != text.count("#define"):
        fault("define.ini", "a #define without a name and a number")
    numbers = [int(n) for _name, n in pairs]
    if len(set(numbers)) != len(numbers):
        fault("define.ini", "two names for one control number")
    want = {n for n in range(1000, 1063) if n != 1045} | {1, 1062}
    if set(numbers) != want:
        fault("define.ini", f"control numbers differ: {sorted(set(numbers) ^ want)}")
    return [name for name, _n in pairs]


def check_series_files():
    for series in SERIES:
        options = read_profile(DATA / "Setting" / f"options{series}.ini", False)
        ec = options.get("ec", {})
        for key in EC_KEYS:
            if key.lower() not in ec:
                fault(f"options{series}.ini", f"[EC] {key} missing")
                continue
            register = int(ec[key.lower()][1])
            if not 0 < register <= 0xFFFF or register in BATTERY_REGISTERS:
                fault(f"options{series}.ini", f"[EC] {key}={register} is not a free 16-bit register")
        opts = options.get("options", {})
        for key in OPTION_KEYS:
            if key.lower() not in opts:
                fault(f"options{series}.ini", f"[OPTIONS] {key} missing")
        value = {k: v[1] for k, v in opts.items()}
        if len(value.get("installstatus", "")) > 128:
            fault(f"options{series}.ini", "InstallStatus longer than 128 characters (read back empty)")
        levels = [int(value.get(f"batteryinterval{i}", 0)) for i in range(1, 6)]
        loads = [int(value.get(k, 0)) for k in ("mloading", "mploading", "hloading")]
        if levels != sorted(levels) or loads != sorted(loads):
            fault(f"options{series}.ini", "BatteryInterval1..5 or MLoading < MPLoading < HLoading out of order")
        if not options.get("version", {}).get("series"):
            fault(f"options{series}.ini", "[version] series missing")

        defaults = read_profile(DATA / "Setting" / f"default{series}.ini", False)
        for mode in MODES:
            section = defaults.get(mode.lower())
            where = f"default{series}.ini [{mode}]"
            if section is None:
                fault(where, "missing")
                continue
            keys = ["brightness", "CPU", "videoOff", "HDoff", "sleeping", "hibernation"] + CHECKS + \
                ["open" + c for c in CHECKS]
            for key in keys:
                if key.lower() not in section:
                    fault(where, f"{key} missing")
            v = {k: int(section.get(k.lower(), (0, "0"))[1]) for k in keys}
            if not 0 <= v["brightness"] <= 7 or not 0 <= v["CPU"] <= 8:
                fault(where, "brightness or CPU out of range")
            if v["videoOff"] not in DISPLAY_TIMES[:16]:
                fault(where, f"videoOff {v['videoOff']} is not a display-off slider value")
            if v["HDoff"] not in DISK_TIMES:
                fault(where, f"HDoff {v['HDoff']} is not a disk-off slider value")
            if v["sleeping"] not in DISPLAY_TIMES[:16]:
                fault(where, f"sleeping {v['sleeping']} is not a sleep slider value")
            if v["hibernation"] not in DISPLAY_TIMES or (
                    v["hibernation"] and DISPLAY_TIMES.index(v["hibernation"]) <= DISPLAY_TIMES.index(v["sleeping"])):
                fault(where, "hibernation is neither 0 nor a table value after sleeping")
            for check in CHECKS:
                if v[check] not in (0, 1) or (v[check] and v["open" + check]):
                    fault(where, f"{check} must be 0 or 1, and 0 while its box is locked")
            if v["LCD_Tchk"] and v["LongB_Tchk"]:
                fault(where, "the two timed panel cut-offs exclude each other")
        if "profile" not in defaults.get("default", {}):
            fault(f"default{series}.ini", "[default] profile missing")


class LuaHost:
    """Runs the series scripts as the program does: Lua 5.1, no standard library."""

    def __init__(self, lib):
        self.lua = lib
        lib.luaL_newstate.restype = ctypes.c_void_p
        lib.lua_tonumber.restype = ctypes.c_double
        lib.lua_tonumber.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.lua_tolstring.restype = ctypes.c_char_p
        lib.lua_tolstring.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
        lib.lua_isnumber.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.lua_isstring.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.lua_pushnumber.argtypes = [ctypes.c_void_p, ctypes.c_double]
        lib.lua_pushvalue.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.lua_pushcclosure.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        lib.lua_setfield.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
        lib.luaL_loadfile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.lua_pcall.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int]
        lib.lua_close.argtypes = [ctypes.c_void_p]
        self.keep = []

    def state(self):
        return self.lua.luaL_newstate()

    def register(self, L, name, fn):
        cfn = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(fn)
        self.keep.append(cfn)
        self.lua.lua_pushcclosure(L, ctypes.cast(cfn, ctypes.c_void_p), 0)
        self.lua.lua_setfield(L, -10002, name.encode())  # LUA_GLOBALSINDEX

    def number(self, L):
        return int(self.lua.lua_tonumber(L, 1)) if self.lua.lua_isnumber(L, 1) else 0

    def text(self, L):
        return self.lua.lua_tolstring(L, 1, None).decode() if self.lua.lua_isstring(L, 1) else None

    def run(self, L, name):
        path = DATA / name.replace("\\", "/")
        if self.lua.luaL_loadfile(L, str(path).encode()) != 0 or self.lua.lua_pcall(L, 0, 0, 0) != 0:
            fault(name, "error: " + (self.lua.lua_tolstring(L, -1, None) or b"?").decode())


def check_scripts():
    name = ctypes.util.find_library("lua5.1") or "liblua5.1.so.0"
    try:
        host = LuaHost(ctypes.CDLL(name))
    except OSError:
        print("note: liblua5.1 not found; the series scripts were not run")
        return
    features = ["ODD", "LVDS03", "LVDS10", "Audio", "LAN01", "LAN02", "LANall", "VID", "LongBattery"]
    codes = ["ODDvisible", "LVDS03Visible", "LVDS10Visible", "AudioVisible", "LAN01Visible", "LAN02Visible",
             "LANallVisible", "VIDvisible", "LongBvisible"]
    for series in SERIES:
        got = {}
        series_state, group_state = host.state(), host.state()

        def value_of(key):
            def fn(L):
                got[key] = host.number(L)
                return 0
            return fn

        def load_series(L):
            host.lua.lua_pushnumber(L, series)
            return 1

        def load_group(L):
            file = host.text(L)
            got["group"] = file
            if file is not None:
                host.run(group_state, file)
            host.lua.lua_pushvalue(L, 1)
            return 1

        def version(L):
            got["PWMversion"] = host.text(L)
            host.lua.lua_pushvalue(L, 1)
            return 1

        host.register(series_state, "LoadSeries", load_series)
        host.register(series_state, "checkSeries", value_of("checkSeries"))
        host.register(series_state, "VeskMCsupport", value_of("VeskMCsupport"))
        host.register(series_state, "LoadGroupData", load_group)
        host.register(series_state, "PWMversion", version)
        for key in features + codes:
            host.register(group_state, key, value_of(key))
        host.run(series_state, "Setting\\init.lua")
        where = f"init.lua on series {series}"
        if got.get("checkSeries") != series or not got.get("PWMversion"):
            fault(where, f"checkSeries/PWMversion not called as expected: {got}")
        if series == 12 and got.get("VeskMCsupport") != 1:
            fault(where, "the full-edition notebook must use the driver")
        if any(key not in got for key in features + codes):
            fault(where, f"the group script left features or codes unset: {got}")
        offered = [f for f, c in zip(features, codes) if got.get(f) and got.get(c) in (1, 3)
                   and not (f == "LAN01" and got.get("LANall"))]
        if series <= 9 and len(offered) > 5:
            fault(where, f"the simple tray menu has room for five features, {len(offered)} offered")
        if series <= 9 and not (got.get("LongBattery") == 1 and got.get("LongBvisible") == 3):
            fault(where, "LongBattery should be offered, not ticked")
        print(f"series {series}: driver {got.get('VeskMCsupport')}, version {got.get('PWMversion')!r}, "
              f"group {got.get('group')!r}, offered {offered}")
        host.lua.lua_close(series_state)
        host.lua.lua_close(group_state)


def check():
    for path, content in outputs().items():
        if not path.exists() or path.read_bytes() != content:
            fault(path, "differs from what this script makes; run it and commit the result")
    names = check_define()
    if sorted(names) != sorted(c[0] for c in CONTROLS):
        fault("define.ini", "names differ from the table of this script")
    check_language_files(names)
    check_series_files()
    check_scripts()
    media = (DATA / "MediaList.txt").read_bytes()
    if len(media) > 4096:
        fault("MediaList.txt", "only the first 4096 bytes are read")
    names = media.decode("utf-16-le")[1:].split(",\r\n")
    if names[-1] != "" or any(not n or "," in n or len(n) > 259 for n in names[:-1]):
        fault("MediaList.txt", "not a list of 'name,' CR LF entries")
    for f in faults:
        print("FAULT", f)
    print("ok" if not faults else f"{len(faults)} fault(s)")
    return 1 if faults else 0


def main():
    if sys.argv[1:] == ["--check"]:
        return check()
    if sys.argv[1:]:
        print(__doc__)
        return 2
    for path, content in outputs().items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        print("wrote", path.relative_to(DATA.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main())

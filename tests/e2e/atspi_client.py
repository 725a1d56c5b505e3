#!/usr/bin/env python3
"""The main window as a screen reader sees it, through AT-SPI (pyatspi).

Usage: atspi_client.py PROGRAM_DIR LANGUAGE_FILE CHECK
  tree     every visible control of the window is listed with its role and
           its name from LANGUAGE_FILE
  act      sets the sleep slider's value, then presses Apply with doAction
  focus    prints the name of the focused control (empty for none)
Prints what it found; exits 1 on a mismatch, 3 when the window is not found.
"""
import sys
import time

import pyatspi


def language_texts(path):
    texts = {}
    raw = open(path, "rb").read()
    text = raw.decode("utf-16")
    for line in text.splitlines():
        if "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            texts[key] = value
    return texts


def find_window(deadline=30.0):
    end = time.time() + deadline
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != "Nelvo":
                continue
            for window in app:
                if window is not None and window.childCount > 5:
                    return window
        time.sleep(0.2)
    return None


def children(window):
    out = []
    for child in window:
        if child is not None:
            out.append(child)
    return out


def by_name(window, name):
    for child in children(window):
        if child.name == name:
            return child
    return None


def main():
    program, language_file, check = sys.argv[1:4]
    texts = language_texts(language_file)
    window = find_window()
    if window is None:
        print("the window is not in the accessibility tree")
        return 3
    failures = []
    if check == "tree":
        listed = {(c.getRoleName(), c.name) for c in children(window)}
        for role, name in sorted(listed):
            print(f"{role}: {name}")
        expected = [("push button", texts[f"IDC_BUTTON_{k}"]) for k in
                    ("PowerSaving", "Normal", "HighP", "DVD", "Dynamic", "bUserManual", "BtnClose", "Apply",
                     "Cancel", "default ")]
        expected += [("slider", texts[f"IDC_SLIDER_{k}"]) for k in
                     ("Brightness", "CPUspeed", "LCDoff", "HDDoff", "Sleep", "Hibernate")]
        expected += [("check box", texts[f"IDC_CHECK_{k}"]) for k in ("LVDS03", "ODD", "Audio", "VID")]
        expected += [("label", texts["IDC_STATIC_CPULoad"])]
        for want in expected:
            if want not in listed:
                failures.append(f"missing {want[0]} {want[1]!r}")
        roles = {c.getRoleName() for c in children(window)}
        for role in ("push button", "check box", "slider", "label", "image"):
            if role not in roles:
                failures.append(f"no control with the role {role}")
    elif check == "act":
        slider = by_name(window, texts["IDC_SLIDER_Sleep"])
        if slider is None:
            print("no sleep slider")
            return 1
        value = slider.queryValue()
        print(f"sleep slider {value.minimumValue:g}..{value.maximumValue:g} at {value.currentValue:g}")
        target = value.maximumValue if value.currentValue != value.maximumValue else value.minimumValue
        value.currentValue = target
        print(f"set to {target:g}")
        apply = by_name(window, texts["IDC_BUTTON_Apply"])
        if apply is None:
            print("no Apply button")
            return 1
        end = time.time() + 10
        while apply.getState().contains(pyatspi.STATE_SENSITIVE) is False and time.time() < end:
            time.sleep(0.1)
        action = apply.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        print(f"Apply's actions: {names}")
        action.doAction(names.index("press") if "press" in names else 0)
    elif check == "focus":
        focused = [c.name for c in children(window) if c.getState().contains(pyatspi.STATE_FOCUSED)]
        print(focused[0] if focused else "")
        return 0
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

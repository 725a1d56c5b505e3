#!/usr/bin/python3
# A umockdev testbed driven by lines on standard input, for the tests that run
# the real upowerd over made-up devices. The first line printed is the
# testbed's root folder (its sys/ is what the daemon sees as /sys); then one
# reply per command, "ok" or "error: why":
#   add SUBSYSTEM NAME ATTR=VALUE ... [-- PROPERTY=VALUE ...]
#   attr NAME ATTR VALUE        (writes /sys/devices/NAME/ATTR)
#   uevent NAME ACTION          (add, change, remove)
#   remove NAME
# The testbed goes when standard input ends.
import sys

import gi

gi.require_version('UMockdev', '1.0')
from gi.repository import UMockdev  # noqa: E402


def pairs(words):
    out = []
    for word in words:
        key, _, value = word.partition('=')
        out += [key, value]
    return out


def main():
    testbed = UMockdev.Testbed.new()
    print(testbed.get_root_dir(), flush=True)
    devices = {}
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == 'add':
                rest = words[3:]
                split = rest.index('--') if '--' in rest else len(rest)
                devices[words[2]] = testbed.add_device(words[1], words[2], None, pairs(rest[:split]),
                                                       pairs(rest[split + 1:]))
            elif words[0] == 'attr':
                testbed.set_attribute(devices[words[1]], words[2], words[3])
            elif words[0] == 'uevent':
                testbed.uevent(devices[words[1]], words[2])
            elif words[0] == 'remove':
                testbed.remove_device(devices.pop(words[1]))
            else:
                raise ValueError('unknown command ' + words[0])
            print('ok', flush=True)
        except Exception as error:  # the test reads why
            print('error: %s' % error, flush=True)


main()

# SPDX-License-Identifier: MIT
"""The doctor on broken roots: each fault with the finding it must give (file,
line, severity) in `doctor --json`; a clean sample root without a warning or
an error; and a doctor that changes nothing below the root."""

from __future__ import annotations

import json
import os
import shutil
import stat
import tempfile
import unittest
from typing import Callable, Optional

from test_lister import NO, SOURCE, SUCCESS, lister

SAMPLE = os.path.join(SOURCE, "examples", "root")
DEVICES = "system/zusysapi/devices"
DAQ = "system/zuicfq32/devices.ini"
REGISTRATIONS = "system/shared/zuVarnok"


class Root:
    """A copy of the sample tree to break."""

    def __init__(self) -> None:
        self.top = tempfile.mkdtemp(prefix="zu-doctor-")
        self.path = os.path.join(self.top, "root")
        shutil.copytree(SAMPLE, self.path, ignore=shutil.ignore_patterns("Shared Memory"))

    def file(self, relative: str) -> str:
        return os.path.join(self.path, relative)

    def write(self, relative: str, content: str) -> None:
        os.makedirs(os.path.dirname(self.file(relative)), exist_ok=True)
        with open(self.file(relative), "w", encoding="utf-8") as out:
            out.write(content)

    def edit(self, relative: str, old: str, new: str) -> None:
        with open(self.file(relative), encoding="utf-8") as source:
            content = source.read()
        assert old in content, (relative, old)
        self.write(relative, content.replace(old, new, 1))

    def line_of(self, relative: str, text: str) -> int:
        """The first line that starts with text."""
        with open(self.file(relative), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                if line.startswith(text):
                    return number
        raise AssertionError(f"{text!r} not in {relative}")

    def cleanup(self) -> None:
        for directory, _, _ in os.walk(self.top):
            os.chmod(directory, 0o755)
        shutil.rmtree(self.top, ignore_errors=True)


def findings(root: str, *args: str) -> tuple[int, list[dict[str, object]]]:
    result = lister("doctor", "--json", *args, root=root)
    found = json.loads(result.stdout)
    assert isinstance(found, list)
    for finding in found:
        assert set(finding) >= {"file", "line", "severity", "message", "hint"}, finding
    return result.returncode, found


def tree(path: str) -> list[tuple[object, ...]]:
    """Every entry below path with its type, mode, owner, size and times."""
    listing = []
    for directory, names, files in os.walk(path):
        for name in sorted(names + files):
            info = os.lstat(os.path.join(directory, name))
            listing.append((os.path.relpath(os.path.join(directory, name), path), stat.S_IFMT(info.st_mode),
                            stat.S_IMODE(info.st_mode), info.st_uid, info.st_gid, info.st_size, info.st_mtime_ns,
                            info.st_ctime_ns))
    return sorted(listing)


# (what is broken, how, the file relative to the root (or files, "|" between
# them, any of which may carry it), the line (a function of the root, or
# None for the file as a whole), the severity)
Break = Callable[[Root], None]
Line = Optional[Callable[[Root], int]]
SLOT3 = f"{DEVICES}/dmm-pxi1-slot3.ini"
HARDWARE = "system/zusysapi/hardware.ini"
CHASSIS = "system/zusysapi/chassis.ini"
ALIASES = "system/zusysapi/aliases.ini"


def with_hardware(relative: str, content: str) -> Break:
    """hardware.ini naming a vendor, and another settings file."""
    def breaking(root: Root) -> None:
        root.write(HARDWARE, "pci_vendors = 1c2d\n")
        root.write(relative, content)
    return breaking


CASES: list[tuple[str, Break, str, Line, str]] = [
    ("description without model", lambda r: r.edit(SLOT3, "model = Model-100\n", ""), SLOT3, None, "error"),
    ("description with a bad slot", lambda r: r.edit(SLOT3, "slot = 3\n", "slot = three\n"), SLOT3,
     lambda r: r.line_of(SLOT3, "slot = three"), "error"),
    ("description with a chassis the library refuses", lambda r: r.edit(SLOT3, "chassis = PXI1\n", "chassis = MXI1\n"),
     SLOT3, lambda r: r.line_of(SLOT3, "chassis = MXI1"), "error"),
    ("description whose product no registration names",
     lambda r: r.edit(SLOT3, "product_id = 0x1A1", "product_id = 0x7A7"), SLOT3, None, "warning"),
    ("two devices with one name", lambda r: r.write(f"{DEVICES}/zz-twin.ini", open(r.file(SLOT3)).read()),
     f"{DEVICES}/zz-twin.ini", None, "warning"),
    ("devices.ini with a bad line", lambda r: r.edit(DAQ, "slot          = 3", "slot          = three"), DAQ,
     lambda r: r.line_of(DAQ, "slot          = three"), "error"),
    ("devices.ini device without selected", lambda r: r.edit(DAQ, "selected      = 1\n", ""), DAQ,
     lambda r: r.line_of(DAQ, "[device]"), "error"),
    ("devices.ini product no registration names",
     lambda r: r.edit(DAQ, "product_type  = 383", "product_type  = 0x7A7"), DAQ,
     lambda r: r.line_of(DAQ, "product_type  = 0x7A7") - 2, "warning"),
    # Of the two, the one the library reads second is the copy.
    ("a second copy of a registration file",
     lambda r: shutil.copy(r.file(f"{REGISTRATIONS}/exampleDmm.mir"), r.file(f"{REGISTRATIONS}/exampleDmm-copy.mir")),
     f"{REGISTRATIONS}/exampleDmm-copy.mir|{REGISTRATIONS}/exampleDmm.mir", None, "warning"),
    ("a broken registration file", lambda r: r.write(f"{REGISTRATIONS}/broken.mir",
                                                     "(driverRegistration ((version 1)\n  (products ())))\n"),
     f"{REGISTRATIONS}/broken.mir", lambda r: 2, "error"),
    ("a version file missing", lambda r: os.remove(r.file(f"{REGISTRATIONS}/version/EXAMPLE-DMM.txt")),
     f"{REGISTRATIONS}/version/EXAMPLE-DMM.txt", None, "warning"),
    ("a description file that is a directory", lambda r: os.mkdir(r.file(f"{DEVICES}/dir.ini")),
     f"{DEVICES}/dir.ini", None, "error"),
    # Hardware settings naming what no machine has (a PCI domain of its own);
    # the hardware's own faults are in umockdev beds (DoctorHardwareTest).
    ("a chassis slot behind a bridge this machine does not have",
     with_hardware(CHASSIS, "chassis1_slot2 = bridge 7ffe:00:1c.0\n"),
     CHASSIS, lambda r: 1, "warning"),
    ("an alias of a PCI function this machine does not have",
     with_hardware(ALIASES, "# lab names\nGone = pci 7ffe:0a:00.0\n"),
     ALIASES, lambda r: 2, "warning"),
]


class BrokenRootsTest(unittest.TestCase):
    def test_each_fault_gives_its_finding(self) -> None:
        for what, breaking, relative, line, severity in CASES:
            with self.subTest(what):
                root = Root()
                self.addCleanup(root.cleanup)
                breaking(root)
                status, found = findings(root.path)
                places = [(root.file(each), line(root) if line else None, severity) for each in relative.split("|")]
                given = [(f["file"], f["line"], f["severity"]) for f in found]
                self.assertTrue(any(place in given for place in places), json.dumps(found, indent=1))
                self.assertEqual(status, NO)
                self.assertTrue(all(f["hint"] for f in found if f["severity"] != "note"), found)

    def test_a_root_that_is_not_one(self) -> None:
        root = Root()
        self.addCleanup(root.cleanup)
        for given, says in ((os.path.join(root.path, "system"), f"did you mean {root.path}?"),
                            (os.path.join(root.top, "missing"), "does not exist")):
            with self.subTest(root=given):
                status, found = findings(given)
                errors = [f for f in found if f["severity"] == "error" and f["file"] == given]
                self.assertEqual(status, NO)
                self.assertTrue(any(says in str(f["message"]) for f in errors), found)

    def test_the_clean_sample_root_has_no_warning_or_error(self) -> None:
        root = Root()
        self.addCleanup(root.cleanup)
        for driver in ((), ("exampleDmm",), ("exampleDaq",)):
            with self.subTest(driver=driver):
                status, found = findings(root.path, *driver)
                self.assertEqual(status, SUCCESS, found)
                # Only notes, each about an optional file or folder that is not there.
                for finding in found:
                    self.assertEqual(finding["severity"], "note", finding)
                    self.assertRegex(str(finding["message"]), "no such file|does not exist yet", finding)

    def test_doctor_changes_nothing_below_the_root(self) -> None:
        root = Root()
        self.addCleanup(root.cleanup)
        # Read-only as a copy on a read-only medium would be (the doctor runs
        # as root here, so the modes alone would not stop a write).
        for directory, _, files in os.walk(root.path):
            for name in files:
                os.chmod(os.path.join(directory, name), 0o444)
            os.chmod(directory, 0o555)
        before = tree(root.top)
        for args in ((), ("exampleDmm",), ("--json",)):
            with self.subTest(args=args):
                result = lister("doctor", *args, root=root.path)
                self.assertIn(result.returncode, (SUCCESS, NO), result.stderr)
                self.assertEqual(tree(root.top), before)
                self.assertFalse(os.path.exists(os.path.join(root.path, "Shared Memory")))


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""The zuvarnok program against the sample tree and temporary roots."""

from __future__ import annotations

import datetime
import grp
import json
import os
import pwd
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from rootfixture import DRIVER, PRODUCTS, PXI_DEVICE, PXI_DEVICE_NAME, PXI_DEVICE_RESOURCE, REGISTRATION, TempRoot

LISTER = os.environ.get("ZUVARNOK_CLI", "zuvarnok")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SUCCESS, NO, USAGE, LIBRARY, OUTPUT = 0, 1, 2, 3, 4

# The sample tree's installed exampleDmm devices (examples/root).
SAMPLE_DEVICES = [
    dict(index=0, name="DMM3", model="Model-300", serial_number="02B0C0DE", slot=2, chassis=0, bus=0, socket=0,
         product_id=0x2B0, device_number=1, function=0),
    dict(index=1, name="DMM1", model="Model-100", serial_number="01A1C0DE", slot=3, chassis=1, bus=2, socket=13,
         product_id=0x1A1, device_number=2, function=0),
    dict(index=2, name="PXI1Slot5", model="Model-200", serial_number="01A2C0DE", slot=5, chassis=1, bus=3,
         socket=15, product_id=0x1A2, device_number=3, function=0),
]
# The JSON keys in upper case.
HEADERS = ["INDEX", "NAME", "MODEL", "SERIAL_NUMBER", "IVI_CLASS", "SPECIFIC_DRIVER", "GUID", "DRIVER_VERSION", "SLOT",
           "CHASSIS", "BUS", "SOCKET", "PRODUCT_ID", "DEVICE_NUMBER", "FUNCTION", "ADDRESS"]

_root: TempRoot
_sample: str


def setUpModule() -> None:
    global _root, _sample
    _root = TempRoot()
    # A copy, as the device cache writes below the root.
    _sample = tempfile.mkdtemp(prefix="zu-sample-")
    shutil.copytree(os.path.join(SOURCE, "examples", "root"), _sample, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("Shared Memory"))


def tearDownModule() -> None:
    _root.cleanup()
    shutil.rmtree(_sample, ignore_errors=True)


def lister(*args: str | bytes, root: TempRoot | str | None = None, stdout=subprocess.PIPE,
           env: dict[str, str] | None = None, command: tuple[str, ...] = (), **run) -> subprocess.CompletedProcess:
    """Runs the lister (after command, a wrapper such as unshare), with
    subprocess.run's other arguments (user=, group=) as given."""
    path = root if isinstance(root, str) else (root or _root).path
    environment = dict(env or os.environ, ZU_RT_ROOT=path)
    return subprocess.run([*command, LISTER, *args], env=environment, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=120, **run)


def text(result: subprocess.CompletedProcess) -> str:
    return result.stdout.decode("utf-8")


def listed(*args: str, root: TempRoot | str | None = None) -> dict:
    result = lister("--json", *args, root=root)
    assert result.returncode == 0, result.stderr.decode()
    return json.loads(result.stdout)


def table(result: subprocess.CompletedProcess, counted: bool = True) -> tuple[list[str], list[list[str]]]:
    """The heading line and the rows (without the count line that device
    lists end in), each cut at the columns the headings start at."""
    lines = text(result).splitlines()
    starts = [match.start() for match in re.finditer(r"\S+", lines[0])]
    rows = lines[1:-1] if counted else lines[1:]
    cells = [[line[a:b].strip() for a, b in zip(starts, starts[1:] + [None])] for line in rows]
    return lines[0].split(), cells


# Good hardware settings, as docs/real-hardware.md shows them.
HARDWARE_SETTINGS = {
    "hardware.ini": "# vendors\npci_vendors = 1c2d, 1d2e\nusb_vendors = 2c3d\npci_product_number_1d2e = device\n",
    "chassis.ini": "chassis1_slot2 = bridge 0000:00:1c.0/00.0/01.0\nchassis1_slot8 = bus 12 device 0\n",
    "aliases.ini": "DMM1 = pci 0000:03:00.0\nScope = usb 2c3d:7334 01A1C0DE\n",
}


class SettingsRoot(TempRoot):
    """A copy of the sample tree, on which the doctor finds all well, for
    hardware settings to be added to."""

    def __init__(self) -> None:
        super().__init__(registration=False, devices=False)
        shutil.copytree(_sample, self.path, dirs_exist_ok=True, ignore=shutil.ignore_patterns("Shared Memory"))
        # A driver whose sessions ask the hardware expert, which reads the settings.
        self.write("system/shared/zuVarnok/labDmm.mir", "(driverRegistration ((version 1) (namesToMatch (labDmm))"
                   " (driverName labDmm) (products ((SystemAPIDevices (experts (zu-hardware) 0x7357 PXIe-Card))))))\n")
        self.write("system/shared/zuVarnok/version/labDmm.txt", "1.0\n")

    def __enter__(self) -> SettingsRoot:
        return self

    def __exit__(self, *_: object) -> None:
        self.cleanup()


def settings_levels(doctor: subprocess.CompletedProcess) -> dict[str, str]:
    """The level of the doctor's line about each hardware settings file (its
    warnings are about entries that this machine's devices do not match)."""
    found = {}
    for line in text(doctor).splitlines():
        where, level = line.split(": ")[:2]
        if level == "warning":
            continue
        for name in HARDWARE_SETTINGS:
            if re.search(f"/system/zusysapi/{re.escape(name)}(:\\d+)?$", where):
                assert name not in found, f"two lines about {name}: {text(doctor)}"
                found[name] = level
    return found


class SampleTreeTest(unittest.TestCase):
    """The lister's table and JSON on examples/root, the JSON read by Python's json."""

    def test_installed_json_has_every_attribute(self) -> None:
        listing = listed("installed", DRIVER, root=_sample)
        self.assertEqual((listing["driver"], listing["session"], listing["count"]), (DRIVER, "installed", 3))
        for device, expected in zip(listing["devices"], SAMPLE_DEVICES):
            with self.subTest(device=expected["name"]):
                self.assertEqual({key: device[key] for key in expected}, expected)
                self.assertEqual((device["ivi_class"], device["specific_driver"]), ("IviDmm", DRIVER))
                # The version file holds "1.0.0" and a line end, left out here.
                self.assertEqual(device["driver_version"], "1.0.0")
        self.assertEqual([d["service_value_1"] for d in listing["devices"]], [None, 0, None])

    def test_table_cells_are_the_json_values(self) -> None:
        listing = listed("installed", DRIVER, root=_sample)
        result = lister("installed", DRIVER, root=_sample)
        self.assertEqual(result.returncode, 0)
        headers, rows = table(result)
        self.assertEqual(headers, HEADERS)
        self.assertEqual(text(result).splitlines()[-1], "3 devices")
        keys = [header.lower() for header in HEADERS]
        for row, device in zip(rows, listing["devices"]):
            expected = ["-" if device[key] is None else str(device[key]) for key in keys]
            expected[keys.index("product_id")] = f"0x{device['product_id']:X}"
            self.assertEqual(row, expected)

    def test_output_columns_and_no_headings(self) -> None:
        result = lister("installed", "-o", "name,Resource,version", "--no-headings", DRIVER, root=_sample)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([line.split() for line in text(result).splitlines()],
                         [["DMM3", "PXI0::0::INSTR", "1.0.0"], ["DMM1", "PXI2::13::INSTR", "1.0.0"],
                          ["PXI1Slot5", "PXI3::15::INSTR", "1.0.0"]])
        listing = listed("installed", "-o", "NAME,SLOT", DRIVER, root=_sample)
        self.assertEqual(listing["devices"][0], {"name": "DMM3", "slot": 2})

    def test_every_heading_is_one_word(self) -> None:
        every = ",".join(["INDEX", "NAME", "MODEL", "SERIAL", "IVICLASS", "DRIVER", "GUID", "VERSION", "SLOT",
                          "CHASSIS", "BUS", "SOCKET", "PRODUCT", "NUMBER", "FUNCTION", "VALUE1", "VALUE2",
                          "RESOURCE"])
        for command in ("installed", "supported"):
            with self.subTest(command):
                result = lister(command, "-o", every, DRIVER, root=_sample)
                headers, rows = table(result)
                self.assertEqual(len(headers), 18)
                self.assertTrue(all(re.fullmatch(r"[A-Z0-9_]+", header) for header in headers), headers)
                self.assertTrue(all(len(row) == 18 for row in rows))

    def test_supported_json_has_null_for_unknown_numbers(self) -> None:
        listing = listed("supported", DRIVER, root=_sample)
        self.assertEqual([(d["product_id"], d["model"]) for d in listing["devices"]], PRODUCTS)
        for device in listing["devices"]:
            self.assertEqual({device[key] for key in ("slot", "chassis", "bus", "socket", "device_number",
                                                      "function", "service_value_1", "service_value_2")}, {None})
            # Supported sessions have no name ("N/A") and set no version (""): both unknown, so null.
            self.assertEqual((device["name"], device["driver_version"], device["serial_number"]), (None, None, None))

    def test_drivers(self) -> None:
        headers, rows = table(lister("drivers", root=_sample), counted=False)
        self.assertEqual(headers, ["NAMES", "DRIVER", "IVICLASS", "DRIVERNAME", "PRODUCTS", "FILE"])
        self.assertEqual(rows, [["exampleDaq,EXAMPLE-DAQ", "exampleDaq", "-", "exampleDaq", "3", "exampleDaq.mir"],
                                ["exampleDmm,EXAMPLE-DMM", "exampleDmm", "IviDmm", "EXAMPLE-DMM", "3",
                                 "exampleDmm.mir"]])
        drivers = listed("drivers", root=_sample)["drivers"]
        self.assertEqual(drivers[1]["names"], ["exampleDmm", "EXAMPLE-DMM"])
        self.assertEqual([(p["product_id"], p["model"]) for p in drivers[1]["products"]], PRODUCTS)
        self.assertIsNone(drivers[0]["ivi_class"])

    def test_doctor_finds_all_well(self) -> None:
        for driver in ((), (DRIVER,)):
            with self.subTest(driver=driver):
                result = lister("doctor", *driver, root=_sample)
                self.assertEqual(result.returncode, SUCCESS, text(result))
                levels = {line.split(": ")[1] for line in text(result).splitlines()}
                self.assertLessEqual(levels, {"ok", "note"}, text(result))


class DocumentedExamplesTest(unittest.TestCase):
    def test_every_registration_example_parses(self) -> None:
        with open(os.path.join(SOURCE, "docs", "registration-files.md"), encoding="utf-8") as file:
            document = file.read()
        examples = [block for block in re.findall(r"((?:\n    .*)+)", document)
                    if "(driverRegistration (" in block or "(driverRegistration ((" in block]
        examples = [re.sub(r"^    ", "", block, flags=re.M) for block in examples if "IDENTIFIER" not in block]
        self.assertEqual(len(examples), 4)
        for number, example in enumerate(examples):
            root = TempRoot(registration=False)
            try:
                with self.subTest(example=number):
                    root.write("system/shared/zuVarnok/example.mir", example)
                    result = lister("doctor", root=root)
                    self.assertRegex(text(result), r"example\.mir: ok: registration file, 1 driver, \d products")
            finally:
                root.cleanup()


def name_of_group(gid: int) -> str:
    try:
        return grp.getgrgid(gid).gr_name
    except KeyError:
        return str(gid)


def name_of_user(uid: int) -> str:
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


class CacheDirectoryTest(unittest.TestCase):
    """Where the doctor says this user's device numbers are kept, and why the
    shared directory is passed over, for users the test makes up (it runs as
    root) against one root; the library's own resolution decides, the doctor
    explains."""

    USER, GROUP, STRANGER = 60001, 60010, 60002

    def setUp(self) -> None:
        self.root = SettingsRoot()
        os.chmod(self.root.path, 0o755)
        self.shared = os.path.join(self.root.path, "Shared Memory", "slid")
        # The per-user places of the made-up user: its own runtime directory.
        self.runtime = tempfile.mkdtemp(prefix="zu-run-")
        if os.geteuid() == 0:
            os.chown(self.runtime, self.USER, self.USER)

    def tearDown(self) -> None:
        self.root.cleanup()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def make_shared(self, mode: int, uid: int = 0, gid: int = 0) -> None:
        os.makedirs(self.shared)
        os.chown(self.shared, uid, gid)
        os.chmod(self.shared, mode)

    def cache_line(self, doctor: subprocess.CompletedProcess) -> str:
        lines = [line for line in text(doctor).splitlines()
                 if "device cache directory" in line or "device numbers of this user alone" in line]
        self.assertEqual(len(lines), 1, text(doctor))
        return lines[0]

    def test_the_reason_the_shared_directory_is_passed_over(self) -> None:
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the lister as made-up users")
        group, root_group = name_of_group(self.GROUP), name_of_group(0)
        own = os.path.join(self.runtime, "zuVarnok") + "/"
        shared_ok = f"{self.shared}: ok: device cache directory"
        unusable = f": note: device numbers of this user alone: the shared directory {self.shared} cannot be used: "
        cases = [  # (what the root holds, the user's extra groups, the line starts, what it says)
            ("group set-up", [self.GROUP], shared_ok, f", shared by its group {group}"),
            ("group set-up", [], own, f"{unusable}this user is not in its group {group} (owner root, group {group}, "
                                      f"mode 2770); to share them, add this user to group {group} (usermod -aG "
                                      f"{group} {name_of_user(self.USER)}) and log in again"),
            ("root's own", [], own, f"{unusable}not writable by this user (owner root, group {root_group}, "
                                    "mode 0755); to share them, let a group of the users own it (mode 2770"),
            ("nothing", [], own, f"{unusable}{os.path.dirname(self.shared)}: missing, and this user cannot make it"),
            ("a stranger's", [], own, f"{unusable}not trusted (owned by uid {self.STRANGER}, "),
            ("a file in the way", [], own, f"{unusable}{os.path.dirname(self.shared)}: Not a directory"),
        ]
        setups = {
            "group set-up": lambda: self.make_shared(0o2770, 0, self.GROUP),
            "root's own": lambda: self.make_shared(0o755),
            "nothing": lambda: None,
            "a stranger's": lambda: self.make_shared(0o755, self.STRANGER, self.STRANGER),
            "a file in the way": lambda: self.root.write("Shared Memory", "not a directory\n"),
        }
        for holds, groups, start, says in cases:
            with self.subTest(root=holds, groups=groups):
                shutil.rmtree(os.path.dirname(self.shared), ignore_errors=True)
                if os.path.isfile(os.path.dirname(self.shared)):
                    os.remove(os.path.dirname(self.shared))
                setups[holds]()
                env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
                doctor = lister("doctor", root=self.root.path, env=env, user=self.USER, group=self.USER,
                                extra_groups=groups)
                self.assertEqual(doctor.returncode, SUCCESS, text(doctor))
                line = self.cache_line(doctor)
                self.assertTrue(line.startswith(start), line)
                self.assertIn(says, line)

    def test_a_read_only_root(self) -> None:
        # A private mount namespace in which the root is mounted read-only,
        # with and without the shared directory made before.
        for made in (True, False):
            with self.subTest(made=made):
                shutil.rmtree(os.path.dirname(self.shared), ignore_errors=True)
                if made:
                    self.make_shared(0o2770, 0, self.GROUP)
                runtime = tempfile.mkdtemp(prefix="zu-run-")
                try:
                    mount = ('mount --bind "$ZU_RT_ROOT" "$ZU_RT_ROOT" && mount -o remount,bind,ro "$ZU_RT_ROOT" '
                             '&& exec "$0" "$@"')
                    doctor = lister("doctor", root=self.root.path, env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                    command=("unshare", "-m", "--propagation", "private", "sh", "-c", mount))
                    if doctor.returncode != SUCCESS and not doctor.stdout:
                        self.skipTest(f"no read-only mount in a private namespace here: {doctor.stderr.decode()}")
                    self.assertEqual(doctor.returncode, SUCCESS, text(doctor))
                    line = self.cache_line(doctor)
                    self.assertTrue(line.startswith(os.path.join(runtime, "zuVarnok") + "/"), line)
                    self.assertIn(f"the shared directory {self.shared} cannot be used: the root is on a read-only "
                                  "file system; to share them, make the root writable", line)
                finally:
                    shutil.rmtree(runtime, ignore_errors=True)

    def test_a_directory_named_by_the_environment(self) -> None:
        named = os.path.join(self.runtime, "numbers")
        doctor = lister("doctor", root=self.root.path, env=dict(os.environ, ZUVARNOK_CACHE_DIR=named))
        self.assertEqual(doctor.returncode, SUCCESS, text(doctor))
        self.assertEqual(self.cache_line(doctor),
                         f"{named}: ok: device cache directory named by ZUVARNOK_CACHE_DIR, writable by this user "
                         "(no group shares it)")
        self.assertFalse(os.path.exists(self.shared))

    def test_settings_the_library_refuses_are_errors_saying_what_to_do(self) -> None:
        for variable, value, words in (
                ("ZUVARNOK_LOCK_WAIT_MS", "1e3", "set it to such a number, or unset it for 5000"),
                ("ZUVARNOK_LOCK_WAIT_MS", "", "set it to such a number"),
                ("ZUVARNOK_CACHE_DIR", "numbers", "set it to an absolute path, or unset it")):
            with self.subTest(variable=variable, value=value):
                doctor = lister("doctor", root=self.root.path, env=dict(os.environ, **{variable: value}))
                self.assertNotEqual(doctor.returncode, SUCCESS, text(doctor))
                lines = [line for line in text(doctor).splitlines() if line.startswith(f"{variable}: error: '{value}'")]
                self.assertEqual(len(lines), 1, text(doctor))
                self.assertIn("sessions fail with -52005", lines[0])
                self.assertIn(words, lines[0])


class ValuesTest(unittest.TestCase):
    def test_driver_version_loses_only_its_line_end(self) -> None:
        for content, shown in (("1.2.3\r\n", "1.2.3"), ("1.2.3\n\n", "1.2.3"), ("2.0 beta\n", "2.0 beta"),
                               ("", None)):
            versioned = TempRoot(version=content)
            try:
                with self.subTest(content=content):
                    self.assertEqual({d["driver_version"] for d in listed("installed", DRIVER, root=versioned)
                                      ["devices"]}, {shown})
                    headers, rows = table(lister("installed", DRIVER, root=versioned))
                    self.assertEqual({row[headers.index("DRIVER_VERSION")] for row in rows}, {shown or "-"})
            finally:
                versioned.cleanup()

    def test_json_is_utf8_where_the_values_are_not(self) -> None:
        latin1 = TempRoot()
        try:
            latin1.write("system/shared/zuVarnok/version/EXAMPLE-DMM.txt", "")
            with open(os.path.join(latin1.path, "system/shared/zuVarnok/version/EXAMPLE-DMM.txt"), "wb") as file:
                file.write(b"1.0-caf\xe9\n")
            result = lister("--json", "installed", DRIVER, root=latin1)
            # json.loads of bytes requires valid UTF-8.
            listing = json.loads(result.stdout)
            self.assertEqual({d["driver_version"] for d in listing["devices"]},
                             {b"1.0-caf\xe9".decode("utf-8", errors="replace")})
            # A driver name that is not UTF-8, registered as such.
            with open(os.path.join(latin1.path, "system/shared/zuVarnok/latin1.mir"), "wb") as file:
                file.write(REGISTRATION.encode().replace(b"(exampleDmm EXAMPLE-DMM)", b"(drv\xff)"))
            unnamed = lister("--json", "supported", b"drv\xff", root=latin1)
            self.assertEqual(json.loads(unnamed.stdout)["driver"], "drv\ufffd")
        finally:
            latin1.cleanup()


def wait_for_line(lines: queue.Queue, change) -> str:
    """Changes the configuration until the watcher reports, within a minute."""
    for _ in range(120):
        change()
        try:
            return lines.get(timeout=0.5)
        except queue.Empty:
            continue
    raise AssertionError("the watcher reported no change")


class WatchTest(unittest.TestCase):
    def watch(self, *options: str) -> tuple[list[str], int]:
        root = TempRoot()
        process = subprocess.Popen([LISTER, "current", "--watch", "--interval", "0.05", "--count", "2", *options,
                                    DRIVER], env=root.environment(), stdout=subprocess.PIPE, text=True)
        lines: queue.Queue = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in process.stdout], daemon=True).start()
        written = [0]

        def add_device() -> None:
            written[0] += 1
            root.write(f"system/zusysapi/devices/extra{written[0]}.ini",
                       PXI_DEVICE.replace(PXI_DEVICE_NAME, f"Extra{written[0]}").replace("4A51", f"{written[0]:04X}"))
        try:
            reported = [wait_for_line(lines, add_device), wait_for_line(lines, add_device)]
            return reported, process.wait(timeout=60)
        finally:
            process.kill()
            root.cleanup()

    def test_one_line_per_change_until_the_count(self) -> None:
        reported, status = self.watch()
        self.assertEqual(status, NO)
        for line in reported:
            # RFC 3339: the offset with a colon.
            self.assertRegex(line, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d changed exampleDmm: \d+ devices?\n$")

    def test_one_json_object_per_change(self) -> None:
        reported, status = self.watch("--json")
        self.assertEqual(status, NO)
        objects = [json.loads(line) for line in reported]
        self.assertEqual([(o["driver"], o["current"]) for o in objects], [(DRIVER, False)] * 2)
        self.assertTrue(all(o["count"] >= 2 for o in objects), objects)
        for stamp in (o["time"] for o in objects):
            self.assertRegex(stamp, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
            self.assertIsNotNone(datetime.datetime.fromisoformat(stamp).utcoffset())

    def test_timeout_without_a_change(self) -> None:
        result = lister("current", "--watch", "--timeout", "0", DRIVER)
        self.assertEqual((result.returncode, result.stdout), (SUCCESS, b""))


def took_its_view(root: TempRoot) -> bool:
    """Whether a lister started on the root has filled its first list: the
    device cache is written then."""
    return any(files for _, _, files in os.walk(os.path.join(root.path, "Shared Memory")))


class InstalledWatchTest(unittest.TestCase):
    """installed --watch over description files: one line per device that
    came, went or changed, a device known by its GUID or, without one, by
    its location, so that one of two devices alike going away is one line."""

    def test_lines_for_a_change_an_arrival_and_one_of_two_alike_going(self) -> None:
        root = TempRoot()
        alike = PXI_DEVICE.replace("guid = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}\n", "").replace(
            PXI_DEVICE_NAME, "Twin").replace("bus_number = 2", "bus_number = 7")
        root.write("system/zusysapi/devices/twin1.ini", alike)
        root.write("system/zusysapi/devices/twin2.ini", alike)

        def write_at_once(name: str, content: str) -> None:
            os.rename(root.write(name + ".part", content), os.path.join(root.path, name))

        process = subprocess.Popen([LISTER, "installed", "--watch", "--interval", "50ms", "--count", "3",
                                    "--timeout", "100", DRIVER], env=root.environment(), stdout=subprocess.PIPE,
                                   text=True)
        lines: queue.Queue = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in process.stdout], daemon=True).start()
        try:
            while not took_its_view(root):
                self.assertIsNone(process.poll(), "the lister ended before it listed anything")
                time.sleep(0.01)
            write_at_once("system/zusysapi/devices/pxi1-slot3.ini", PXI_DEVICE.replace("Model-100", "Model-101"))
            changed = lines.get(timeout=60)
            write_at_once("system/zusysapi/devices/extra.ini", PXI_DEVICE.replace(PXI_DEVICE_NAME, "Extra").replace(
                "4A51", "4A99").replace("socket_number = 13", "socket_number = 14"))
            added = lines.get(timeout=60)
            os.remove(os.path.join(root.path, "system/zusysapi/devices/twin2.ini"))
            removed = lines.get(timeout=60)
            self.assertEqual(process.wait(timeout=60), NO)
            self.assertEqual(process.stdout.read() if process.stdout else "", "")
        finally:
            process.kill()
            root.cleanup()
        stamp = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d"
        self.assertRegex(changed, rf"^{stamp} changed {PXI_DEVICE_NAME} {re.escape(PXI_DEVICE_RESOURCE)} "
                                  r"model: Model-100 -> Model-101\n$")
        self.assertRegex(added, rf"^{stamp} added Extra PXI2::14::INSTR\n$")
        self.assertRegex(removed, rf"^{stamp} removed Twin PXI7::13::INSTR\n$")

    def watch_until_view(self, root: TempRoot, **popen) -> subprocess.Popen:
        process = subprocess.Popen([LISTER, "installed", "--watch", "--interval", "50ms", DRIVER],
                                   env=root.environment(), stderr=subprocess.PIPE, **popen)
        self.addCleanup(process.kill)
        while not took_its_view(root):
            self.assertIsNone(process.poll(), "the lister ended before it listed anything")
            time.sleep(0.01)
        return process

    def test_it_ends_cleanly_on_sigterm_and_on_a_closed_pipe(self) -> None:
        root = TempRoot()
        self.addCleanup(root.cleanup)
        process = self.watch_until_view(root, stdout=subprocess.DEVNULL)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), SUCCESS, "no change seen")
        self.assertEqual(process.stderr.read() if process.stderr else b"", b"")

        # A fresh root, whose device cache tells when this lister took its view.
        root = TempRoot()
        self.addCleanup(root.cleanup)
        read, write = os.pipe()
        os.close(read)
        # SIGPIPE ignored, as a shell's "trap '' PIPE" leaves it: the line's write fails with EPIPE.
        process = self.watch_until_view(root, stdout=write, restore_signals=False)
        os.close(write)
        root.write("system/zusysapi/devices/extra.ini", PXI_DEVICE.replace(PXI_DEVICE_NAME, "Extra").replace(
            "4A51", "4A99"))
        self.assertEqual(process.wait(timeout=60), OUTPUT)
        self.assertIn("Broken pipe", process.stderr.read().decode() if process.stderr else "")

    def test_options_of_a_list_are_refused_with_watch(self) -> None:
        for options in (("-o", "name"), ("-n",), ("--width", "80")):
            with self.subTest(options=options):
                result = lister("installed", "--watch", *options, DRIVER)
                self.assertEqual(result.returncode, USAGE)
                self.assertIn("apply to a list, not to --watch", result.stderr.decode())


class ExplainTest(unittest.TestCase):
    def explained(self, *args: str) -> str:
        result = lister("explain", *args, root=_sample)
        self.assertEqual(result.returncode, SUCCESS, result.stderr)
        return text(result)

    def test_codes_by_number_and_name(self) -> None:
        message = "The requested device was not found in the system."
        for code in ("--", "-250211"), ("DEVICE_NOT_FOUND",), ("0xFFFC2E9D",):
            with self.subTest(code=code):
                self.assertTrue(self.explained(*code).startswith(message))

    def test_french_and_the_english_fallback(self) -> None:
        with open(os.path.join(_sample, "system/errors/French/zuVarnok.txt"), encoding="cp1252") as file:
            french = file.read()
        self.assertIn(self.explained("--lang", "french", "MEMORY_FULL").strip(), french)
        self.assertTrue(self.explained("--lang", "french", "--", "-52005").startswith("A value passed"))


class FailureTest(unittest.TestCase):
    def test_exit_statuses(self) -> None:
        empty = TempRoot(registration=False)
        broken = TempRoot()
        broken.write("system/shared/zuVarnok/broken.mir", "(driverRegistration ((version 1)\n  (products ())))\n")
        cases = [
            (USAGE, (), None),
            (USAGE, ("bogus",), None),
            (USAGE, ("installed",), None),
            (USAGE, ("installed", "a", "b"), "too many operands"),
            (USAGE, ("resource", DRIVER), None),
            (USAGE, ("resource", DRIVER, "a", "b"), "too many operands"),
            (USAGE, ("--frobnicate", "installed", DRIVER), None),
            (USAGE, ("installed", "-o", "name,bogus", DRIVER), "unknown column 'bogus'"),
            (USAGE, ("current", "--timeout", "1", DRIVER), "--watch"),
            (USAGE, ("current", "--watch", "--interval", "x", DRIVER), None),
            # Not finite: a wait of nan would never sleep, a deadline of nan never come.
            (USAGE, ("current", "--watch", "--interval", "nan", DRIVER), "not a duration"),
            (USAGE, ("current", "--watch", "--interval", "inf", DRIVER), "not a duration"),
            (USAGE, ("current", "--watch", "--timeout", "nan", DRIVER), "not a duration"),
            (USAGE, ("current", "--watch", "--timeout", "1e999", DRIVER), "not a duration"),
            # installed --watch takes the same options, checked the same way.
            (USAGE, ("installed", "--timeout", "1", DRIVER), "--watch"),
            (USAGE, ("installed", "--count", "1", DRIVER), "--watch"),
            (USAGE, ("installed", "--watch", "--interval", "inf", DRIVER), "not a duration"),
            (USAGE, ("installed", "--watch", "--timeout", "1x", DRIVER), "not a duration"),
            (USAGE, ("explain", "nonsense"), None),
            (USAGE, ("explain", "--lang", "klingon", "DEVICE_NOT_FOUND"), None),
            (LIBRARY, ("resource", DRIVER, "NoSuchDevice"), "-250211 (DEVICE_NOT_FOUND)"),
            (LIBRARY, ("installed", DRIVER), "-250275", empty),
            (LIBRARY, ("supported", DRIVER), "-250275", empty),
            (LIBRARY, ("current", DRIVER), "-250275", empty),
            (LIBRARY, ("installed", DRIVER), "Line Number: 2", broken),
            (NO, ("explain", "12345"), "no description"),
            (NO, ("doctor",), None, broken),
            (SUCCESS, ("current", DRIVER), None),
            (SUCCESS, ("--version",), None),
            (SUCCESS, ("--help",), None),
        ]
        try:
            for status, args, message, *root in cases:
                with self.subTest(args=args):
                    result = lister(*args, root=root[0] if root else None)
                    self.assertEqual(result.returncode, status, result.stderr)
                    if status in (USAGE, LIBRARY):
                        self.assertEqual(result.stdout, b"")
                        self.assertTrue(result.stderr.startswith(b"zuvarnok: "), result.stderr)
                    if message:
                        self.assertIn(message, result.stderr.decode())
        finally:
            empty.cleanup()
            broken.cleanup()

    def test_a_failed_write_exits_with_its_own_status(self) -> None:
        commands = [("installed", DRIVER), ("--json", "supported", DRIVER), ("drivers",), ("explain", "DEVICE_NOT_FOUND"),
                    ("doctor",), ("resource", DRIVER, PXI_DEVICE_NAME), ("--help",), ("--version",)]
        with open("/dev/full", "wb") as full:
            for args in commands:
                with self.subTest(args=args):
                    result = lister(*args, stdout=full)
                    self.assertEqual(result.returncode, OUTPUT, result.stderr)

    def test_doctor_names_a_broken_registration_file(self) -> None:
        broken = TempRoot()
        broken.write("system/shared/zuVarnok/broken.mir", "(driverRegistration ((version 1)\n  (products ())))\n")
        try:
            result = lister("doctor", DRIVER, root=broken)
            self.assertEqual(result.returncode, NO)
            path = os.path.join(broken.path, "system/shared/zuVarnok/broken.mir")
            self.assertIn(f"{path}:2:4: error: 'products' found where 'namesToMatch' was expected", text(result))
            self.assertIn("exampleDmm.mir: ok: registration file", text(result))
        finally:
            broken.cleanup()

    def test_doctor_checks_the_hardware_settings_files(self) -> None:
        # Each file broken on its own, the other two good: the doctor names
        # the file and the line with the fault the service itself traces
        # when a session reads it (the oracle), and exits 1.
        broken = {
            "hardware.ini": (5, "usb_vendor = 2c3d\n"),
            "chassis.ini": (3, "chassis1_slot3 = bus 4\n"),
            "aliases.ini": (3, "DMM2 = pci 03:00.0\n"),
        }
        for name, (line, fault) in broken.items():
            with self.subTest(file=name), SettingsRoot() as root:
                for good, content in HARDWARE_SETTINGS.items():
                    root.write(f"system/zusysapi/{good}", content)
                root.write(f"system/zusysapi/{name}", HARDWARE_SETTINGS[name] + fault)
                path = os.path.join(root.path, "system/zusysapi", name)
                traced = re.search(f"^zusysapi: {re.escape(path)}:{line}: (.*); (.*)$",
                                   lister("installed", "labDmm", root=root.path).stderr.decode(), re.M)
                self.assertIsNotNone(traced, f"the service traced no fault of {path}:{line}")
                doctor = lister("doctor", root=root.path)
                self.assertEqual(doctor.returncode, NO, text(doctor))
                self.assertIn(f"{path}:{line}: error: {traced[1]}, so {traced[2]}; correct the line", text(doctor))
                self.assertEqual(settings_levels(doctor), {**{other: "ok" for other in broken}, name: "error"})

    def test_doctor_says_how_the_hardware_monitor_learns_of_changes(self) -> None:
        # The oracle: whether udevd runs and whether this is the first user namespace.
        with open("/proc/self/uid_map") as uid_map:
            first_namespace = uid_map.read().split() == ["0", "0", "4294967295"]
        with SettingsRoot() as root:
            self.assertNotIn("the hardware monitor", text(lister("doctor", root=root.path)), "no hardware.ini")
            root.write("system/zusysapi/hardware.ini", HARDWARE_SETTINGS["hardware.ini"])
            doctor = lister("doctor", root=root.path)
        lines = [line for line in text(doctor).splitlines() if "the hardware monitor" in line]
        self.assertEqual(len(lines), 1, text(doctor))
        if not os.path.exists("/run/udev/control"):
            self.assertEqual(lines[0], "/run/udev/control: note: no udev daemon runs, so the hardware monitor looks at "
                             "the configured vendors' devices each time a session asks whether it is current (at "
                             "most once in 2 ms) and every 250 ms for waiting handlers: a device that comes or goes "
                             "makes open sessions not current at the next question")
        elif not first_namespace:
            self.assertTrue(lines[0].startswith("/proc/self/uid_map: note: this process is in a user namespace"))
        else:
            self.assertRegex(lines[0], "^(/run/udev/control: ok: the hardware monitor hears udev's events|netlink: note)")

    def test_doctor_passes_good_missing_and_refuses_unreadable_settings(self) -> None:
        everything = set(HARDWARE_SETTINGS)
        cases = [  # (files written, files made a directory, a FIFO, status, levels)
            # The example's chassis and devices are not on this machine, and the doctor says so.
            (everything, (), (), NO, dict.fromkeys(everything, "ok")),
            ((), (), (), SUCCESS, dict.fromkeys(everything, "note")),
            ({"hardware.ini"}, ("chassis.ini",), ("aliases.ini",), NO,
             {"hardware.ini": "ok", "chassis.ini": "error", "aliases.ini": "error"}),
        ]
        for written, directories, fifos, status, levels in cases:
            with self.subTest(written=sorted(written), directories=directories), SettingsRoot() as root:
                for name in written:
                    root.write(f"system/zusysapi/{name}", HARDWARE_SETTINGS[name])
                for name in directories:
                    os.makedirs(os.path.join(root.path, "system/zusysapi", name))
                for name in fifos:
                    os.mkfifo(os.path.join(root.path, "system/zusysapi", name))
                doctor = lister("doctor", root=root.path)
                self.assertEqual(doctor.returncode, status, text(doctor))
                self.assertEqual(settings_levels(doctor), levels)
                if written == everything:
                    for entry in ("chassis.ini:1", "chassis.ini:2", "aliases.ini:1", "aliases.ini:2"):
                        self.assertIn(f"/system/zusysapi/{entry}: warning: ", text(doctor))
                if fifos:
                    self.assertIn("aliases.ini: error: cannot be read (not a regular file), so no device gets an "
                                  "alias; make it a readable regular file", text(doctor))

    def test_doctor_says_where_the_device_numbers_are_kept(self) -> None:
        # "Shared Memory" is a file: the shared directory cannot be made, so
        # this user's numbers go to a private runtime directory.
        root = TempRoot()
        try:
            root.write("Shared Memory", "not a directory\n")
            runtime = os.path.join(root.path, "run")
            os.mkdir(runtime, 0o700)
            result = lister("doctor", root=root, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
            shared = os.path.join(root.path, "Shared Memory/slid")
            notes = [line for line in text(result).splitlines() if "device numbers of this user alone" in line]
            self.assertEqual(len(notes), 1, text(result))
            self.assertTrue(notes[0].startswith(os.path.join(runtime, "zuVarnok") + "/"), notes[0])
            self.assertIn(f": note: device numbers of this user alone: the shared directory {shared} cannot be used",
                          notes[0])
            installed = lister("installed", DRIVER, root=root, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
            self.assertEqual(installed.returncode, 0, installed.stderr)
        finally:
            root.cleanup()

    def test_a_broken_service_is_reported_with_the_loaders_reason(self) -> None:
        library = os.environ["ZUVARNOK_LIBRARY"]
        with tempfile.TemporaryDirectory() as directory:
            for name in os.listdir(os.path.dirname(library)):
                if name.startswith("libzuVarnok.so") or name == "libzuicfq32.so":
                    shutil.copy(os.path.join(os.path.dirname(library), name), directory)
            with open(os.path.join(directory, "libzusysapi.so"), "w") as file:
                file.write("not a library\n")
            env = dict(os.environ, LD_LIBRARY_PATH=directory)
            doctor = lister("doctor", DRIVER, env=env)
            self.assertEqual(doctor.returncode, NO)
            self.assertRegex(text(doctor), f"{re.escape(directory)}/libzusysapi.so: error: the system configuration "
                                           "service cannot be loaded: .*(invalid ELF header|file too short)")
            listing = lister("installed", DRIVER, env=env)
            self.assertEqual(listing.returncode, LIBRARY)
            self.assertRegex(listing.stderr.decode(), "invalid ELF header|file too short")
            # A driver no registration names is told as such, whatever its session met.
            unknown = lister("installed", DRIVER + "x", env=env)
            self.assertEqual(unknown.returncode, NO, unknown.stderr)
            self.assertEqual(unknown.stdout, b"")
            self.assertIn(f"names the driver '{DRIVER}x'", unknown.stderr.decode())


class OneCoreTest(unittest.TestCase):
    """The lister carries no core of its own: it loads libzuVarnok.so and
    reaches inside only through the library's lister interface, so one
    process holds one session table, one translator and one device cache."""

    def test_the_lister_links_the_library_and_holds_no_copy_of_its_core(self) -> None:
        program = shutil.which(LISTER) or LISTER
        dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
        self.assertRegex(dynamic, r"\(NEEDED\)\s+Shared library: \[libzuVarnok\.so\.0\]")
        defined = subprocess.run(["nm", "-C", "--defined-only", program], check=True, capture_output=True,
                                 text=True).stdout
        # The translator, the registration parser, the session table and
        # the device cache are each in the library only.
        # Only the members a compiler may emit for the plain data the lister
        # interface hands over (the device cache's place) may appear.
        handed = ("zuslid::PlaceProblem", "zuslid::SharedMemPlace")
        names = [line.split(" ", 2)[2] for line in defined.splitlines() if line.count(" ") >= 2]
        for owner in ("zuxlator::", "zuslid::", "atat::", "zuvarnok::api::"):
            inside = [name for name in names if name.startswith(owner) and not name.startswith(handed)]
            self.assertEqual(inside, [], f"{owner} defined in the lister")

    def test_libudev_is_loaded_by_what_reads_the_hardware_only(self) -> None:
        # Not a library the lister needs: a command that reads no hardware
        # never maps it, and the hardware command loads it when it reads.
        program = shutil.which(LISTER) or LISTER
        dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
        self.assertNotIn("libudev", dynamic)
        loading = dict(os.environ, LD_DEBUG="files")
        drivers = lister("drivers", env=loading)
        self.assertEqual(drivers.returncode, 0, drivers.stderr)
        self.assertNotIn(b"libudev.so", drivers.stderr)
        hardware = lister("hardware", "--all", env=loading)
        self.assertEqual(hardware.returncode, 0, hardware.stderr)
        self.assertRegex(hardware.stderr.decode(), r"calling init: \S*libudev\.so\.1")
        self.assertRegex(text(hardware), r"^BUS\s+ADDRESS")

    def test_the_lister_sources_include_no_header_of_a_service_nor_of_the_device_block(self) -> None:
        # What the lister includes resolves against its own folder, the
        # library's sources and public headers, and the services' one
        # internal interface; never a service's own folders.
        tools = os.path.join(SOURCE, "tools", "zuvarnok")
        allowed = [tools, os.path.join(SOURCE, "src"), os.path.join(SOURCE, "include"),
                   os.path.join(SOURCE, "services", "diagnosis", "include")]
        device_block = os.path.join(SOURCE, "src", "zuslid", "DeviceBlock.h")
        include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
        faults = []
        for folder, _, files in os.walk(tools):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                source = os.path.join(folder, name)
                with open(source, encoding="utf-8") as file:
                    for header in include.findall(file.read()):
                        found = [os.path.join(base, header) for base in [folder] + allowed
                                 if os.path.isfile(os.path.join(base, header))]
                        if not found or os.path.samefile(found[0], device_block):
                            faults.append(f"{os.path.relpath(source, SOURCE)}: {header}")
        self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()

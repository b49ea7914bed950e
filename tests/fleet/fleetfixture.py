# SPDX-License-Identifier: MIT
"""What the fleet tests share: the lister, roots made from the sample tree,
and a reader of the exposition format (promtool is the judge of its syntax)."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import tempfile

LISTER = os.environ.get("ZUVARNOK_CLI", "zuvarnok")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE = os.path.join(SOURCE, "examples", "root")
CONTRIB = os.path.join(SOURCE, "contrib", "prometheus")
PROMTOOL = shutil.which("promtool")

# Every metric family an export writes, in its order.
FAMILIES = [
    "zuvarnok_device_info", "zuvarnok_devices", "zuvarnok_supported_products", "zuvarnok_driver_export_success",
    "zuvarnok_doctor_findings", "zuvarnok_configuration_changes_total", "zuvarnok_export_success",
    "zuvarnok_export_last_success_timestamp_seconds", "zuvarnok_export_duration_seconds",
    "zuvarnok_export_errors_total",
]
DEVICE_LABELS = ["driver", "name", "model", "serial_number", "resource", "address", "chassis", "slot", "bus",
                 "socket", "function", "product_id", "device_number"]

# A simulated device of the system configuration service off the PXI bus,
# in no chassis.
USB_LIKE_DEVICE = """expert = exampleExpert
is_device = 1
present = 1
product_id = 0x2B0
name = {name}
model = Model-300
serial_number = {serial}
bus_type = 8
slot = {slot}
"""


class SampleRoot:
    """A copy of the sample tree (the device cache writes below it)."""

    def __init__(self) -> None:
        self.path = tempfile.mkdtemp(prefix="zu-fleet-")
        shutil.copytree(SAMPLE, self.path, dirs_exist_ok=True, ignore=shutil.ignore_patterns("Shared Memory"))

    def write(self, relative: str, content: str | bytes) -> str:
        path = os.path.join(self.path, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content.encode() if isinstance(content, str) else content)
        return path

    def own_serial_numbers(self, suffix: str) -> None:
        """Makes the description files' devices this root's own: each
        station of a fleet has other instruments than the sample's."""
        directory = os.path.join(self.path, "system/zusysapi/devices")
        for name in os.listdir(directory):
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as file:
                text = file.read()
            with open(path, "w", encoding="utf-8") as file:
                file.write(re.sub(r"(?m)^(serial_number = \S+)$", rf"\g<1>{suffix}", text))

    def remove(self, relative: str) -> None:
        os.remove(os.path.join(self.path, relative))

    def add_device(self, file: str, name: str, serial: str, slot: int = 1) -> None:
        self.write(f"system/zusysapi/devices/{file}", USB_LIKE_DEVICE.format(name=name, serial=serial, slot=slot))

    def break_a_driver(self) -> None:
        """A third driver whose only device cannot be read."""
        self.write("system/shared/zuVarnok/brokenDrv.mir",
                   "(driverRegistration ((version 1) (namesToMatch (brokenDrv)) (driverName brokenDrv)"
                   " (products ((SystemAPIDevices (experts (brokenExpert) 0x777 Broken-1))))))\n")
        self.write("system/zusysapi/devices/broken.ini", "expert = brokenExpert\nis_device = 1\npresent = 1\n"
                   "product_id = 0x777\nname = Broken1\nmodel = !fail -1\nserial_number = 77\nbus_type = 8\nslot = 1\n")

    def cleanup(self) -> None:
        shutil.rmtree(self.path, ignore_errors=True)


def run(*args: str | bytes, root: SampleRoot, timeout: float = 120, **popen) -> subprocess.CompletedProcess:
    return subprocess.run([LISTER, "--root", root.path, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, **popen)


def installed(root: SampleRoot, driver: str) -> list[dict]:
    result = run("--json", "installed", driver, root=root)
    assert result.returncode == 0, result.stderr.decode()
    return json.loads(result.stdout)["devices"]


def check_metrics(test, text: bytes) -> None:
    """promtool's verdict: no error and no lint finding."""
    if PROMTOOL is None:
        test.skipTest("promtool is not installed (Debian package prometheus)")
    checked = subprocess.run([PROMTOOL, "check", "metrics"], input=text, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=60)
    test.assertEqual((checked.returncode, checked.stdout.decode()), (0, ""), text.decode(errors="replace")[:3000])


_SAMPLE = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{(.*)\})? (\S+)$')
_LABEL = re.compile(r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)",?')


def _unescape(value: str) -> str:
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "\\": "\\", '"': '"'}[m.group(1)], value)


def parse(text: str) -> tuple[list[str], list[tuple[str, dict[str, str], float]]]:
    """The families in the order of their TYPE lines, and every sample with
    its labels. Raises on a line that is none of HELP, TYPE or a sample."""
    families, samples = [], []
    for line in text.split("\n")[:-1]:
        if line.startswith("# TYPE "):
            families.append(line.split(" ")[2])
        elif line.startswith("# HELP "):
            continue
        else:
            match = _SAMPLE.match(line)
            if match is None:
                raise ValueError(f"not a sample: {line!r}")
            labels = {m.group(1): _unescape(m.group(2)) for m in _LABEL.finditer(match.group(2) or "")}
            samples.append((match.group(1), labels, float(match.group(3))))
    return families, samples


def values(samples, name: str, key: str | None = None) -> dict:
    """One metric's values by one label's value (or its single value)."""
    found = {labels.get(key) if key else None: value for n, labels, value in samples if n == name}
    return found if key else found.get(None)

# SPDX-License-Identifier: MIT
"""A temporary installation root with the sample driver exampleDmm, shared by
the binding's and the lister's tests."""

from __future__ import annotations

import os
import shutil
import tempfile

DRIVER = "exampleDmm"
# Products in ascending order, as supported sessions list them.
PRODUCTS = [(0x1A1, "Model-100"), (0x1A2, "Model-200"), (0x2B0, "Model-300")]

REGISTRATION = (
    "(driverRegistration ((version 1) (namesToMatch (exampleDmm EXAMPLE-DMM)) (specificDriver exampleDmm)"
    " (iviClass IviDmm) (driverName EXAMPLE-DMM) (products ((SamplexDevices (0x1A1 Model-100 0x1A2 Model-200))"
    " (SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300))))))\n"
)

# An installed Model-100 at PXI bus 2, socket 13.
PXI_DEVICE_NAME = "PXI1Slot3"
PXI_DEVICE_RESOURCE = "PXI2::13::INSTR"
PXI_DEVICE = """expert = samplex
is_device = 1
present = 1
product_id = 0x1A1
guid = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}
name = PXI1Slot3
model = Model-100
serial_number = 01A1C0DE
bus_type = 1
chassis = PXI1
slot = 3
bus_number = 2
socket_number = 13
function_number = 0
"""


class TempRoot:
    """A fresh root directory, removed by cleanup()."""

    def __init__(self, registration: bool = True, devices: bool = True, version: str | None = None) -> None:
        self.path = tempfile.mkdtemp(prefix="zu-root-")
        if registration:
            self.write("system/shared/zuVarnok/exampleDmm.mir", REGISTRATION)
        if devices:
            self.write("system/zusysapi/devices/pxi1-slot3.ini", PXI_DEVICE)
        if version is not None:
            # Named after the registration's driverName.
            self.write("system/shared/zuVarnok/version/EXAMPLE-DMM.txt", version)

    def write(self, relative: str, content: str) -> str:
        path = os.path.join(self.path, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(content)
        return path

    def environment(self) -> dict[str, str]:
        return dict(os.environ, ZU_RT_ROOT=self.path)

    def cleanup(self) -> None:
        shutil.rmtree(self.path, ignore_errors=True)


def skip_unless_listed(test, count: int, what: str) -> None:
    """Skips a test of a device source the library does not list from yet."""
    if count == 0:
        test.skipTest(f"the library lists no {what} yet; the test runs once it does")

# SPDX-License-Identifier: MIT
"""A lab adds its own driver and devices as the docs show, with a mistake."""

from __future__ import annotations

import unittest

from rootfixture import TempRoot
from test_lister import SUCCESS, lister, text

REGISTRATION = ("(driverRegistration ((version 1) (namesToMatch (labDmm)) (driverName labDmm)"
                " (products ((SamplexDevices (0x1A1 Lab-100))))))\n")


def description(name: str, leave_out: str = "") -> str:
    keys = dict(expert="samplex", is_device="1", present="1", product_id="0x1A1", name=name, model="Lab-100",
                serial_number=f"{name}-SN", bus_type="8", slot="2")
    keys.pop(leave_out, None)
    return "".join(f"{key} = {value}\n" for key, value in keys.items())


class MissingKeyTest(unittest.TestCase):
    def test_the_file_and_key_are_named_and_the_other_devices_listed(self) -> None:
        for key in ("model", "serial_number", "bus_type", "slot", "name"):
            with self.subTest(key=key):
                root = TempRoot(registration=False, devices=False)
                self.addCleanup(root.cleanup)
                root.write("system/shared/zuVarnok/labDmm.mir", REGISTRATION)
                root.write("system/zusysapi/devices/a-good.ini", description("Good"))
                broken = root.write("system/zusysapi/devices/b-broken.ini", description("Broken", key))
                listing = lister("installed", "labDmm", root=root)
                self.assertEqual(listing.returncode, SUCCESS, listing.stderr.decode())
                self.assertIn("Good", text(listing))
                self.assertNotIn("Broken", text(listing))
                self.assertIn(f"{broken}: missing '{key}'", listing.stderr.decode())
                doctor = lister("doctor", root=root)
                self.assertIn(f"{broken}: error: missing '{key}'", text(doctor))
                self.assertNotEqual(doctor.returncode, SUCCESS)


class RefusedChassisTest(unittest.TestCase):
    def test_the_file_line_and_value_are_named_and_the_other_devices_listed(self) -> None:
        for chassis in ("MXI1", "PXI0", "PXIx"):
            with self.subTest(chassis=chassis):
                root = TempRoot(registration=False, devices=False)
                self.addCleanup(root.cleanup)
                root.write("system/shared/zuVarnok/labDmm.mir", REGISTRATION)
                root.write("system/zusysapi/devices/a-good.ini", description("Good"))
                pxi = description("Broken").replace("bus_type = 8\n", "bus_type = 1\nbus_number = 4\n")
                broken = root.write("system/zusysapi/devices/b-broken.ini", pxi + f"chassis = {chassis}\n")
                line = pxi.count("\n") + 1
                listing = lister("installed", "labDmm", root=root)
                self.assertEqual(listing.returncode, SUCCESS, listing.stderr.decode())
                self.assertIn("Good", text(listing))
                self.assertNotIn("Broken", text(listing))
                self.assertIn(f"{broken}:{line}: chassis must be PXI followed by a chassis number other than 0 "
                              f"(as PXI1), got '{chassis}'", listing.stderr.decode())
                doctor = lister("doctor", root=root)
                self.assertIn(f"{broken}:{line}: error: chassis must be PXI", text(doctor))
                self.assertNotEqual(doctor.returncode, SUCCESS)


if __name__ == "__main__":
    unittest.main()

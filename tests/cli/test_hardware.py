# SPDX-License-Identifier: MIT
"""zuvarnok hardware on this machine's own PCI functions, nothing mocked,
against lspci -D -nn -vmm (the oracle): every function, its ids, class and
model; a registration naming a function's product shows its driver, and
installed sessions list that function."""

from __future__ import annotations

import json
import re
import subprocess
import unittest

from rootfixture import TempRoot
from test_lister import LISTER, SUCCESS


def lspci() -> dict[str, dict[str, tuple[str, int]]]:
    """Each function by address: each field's name and id as lspci prints them."""
    printed = subprocess.run(["lspci", "-D", "-nn", "-vmm"], check=True, capture_output=True, text=True).stdout
    functions = {}
    for record in printed.strip().split("\n\n"):
        fields = dict(line.split(":\t", 1) for line in record.splitlines())
        parsed = {}
        for key in ("Class", "Vendor", "Device", "SVendor", "SDevice"):
            if key in fields:
                match = re.fullmatch(r"(.*) \[([0-9a-f]{4})\]", fields[key])
                assert match, fields[key]
                parsed[key] = (match.group(1), int(match.group(2), 16))
        functions[fields["Slot"]] = parsed
    return functions


def hardware(root: TempRoot, *options: str) -> dict:
    result = subprocess.run([LISTER, "hardware", "-J", *options], env=root.environment(), capture_output=True,
                            timeout=120)
    assert result.returncode == SUCCESS, result.stderr.decode()
    return json.loads(result.stdout)


class MachineHardwareTest(unittest.TestCase):
    def setUp(self) -> None:
        self.root = TempRoot(devices=False)
        self.addCleanup(self.root.cleanup)
        self.functions = lspci()
        if not self.functions:
            self.skipTest("this machine shows no PCI function")

    def test_every_function_as_lspci_shows_it(self) -> None:
        listed = [d for d in hardware(self.root, "--all")["devices"] if d["bus"] == "pci"]
        self.assertEqual([d["address"] for d in listed], sorted(self.functions))
        for device in listed:
            shown = self.functions[device["address"]]
            with self.subTest(address=device["address"]):
                self.assertEqual((device["vendor_id"], device["device_id"], device["class"]),
                                 (shown["Vendor"][1], shown["Device"][1], shown["Class"][1]))
                # lspci leaves out a subsystem of 0000.
                self.assertEqual((device["subsystem_vendor_id"], device["subsystem_device_id"]),
                                 (shown.get("SVendor", ("", 0))[1], shown.get("SDevice", ("", 0))[1]))
                # lspci writes "Device" where no database names it.
                self.assertEqual(device["model"] or "Device", shown["Device"][0])
                self.assertFalse(device["listed"], "no vendor is configured")

    def test_without_a_configured_vendor_it_says_so_and_what_to_do(self) -> None:
        result = subprocess.run([LISTER, "hardware", "-J"], env=self.root.environment(), capture_output=True,
                                timeout=120)
        self.assertEqual(result.returncode, SUCCESS, result.stderr)
        self.assertEqual(json.loads(result.stdout)["devices"], [])
        for words in ("no vendor is configured", "hardware.ini", self.root.path, "--all"):
            self.assertIn(words, result.stderr.decode())

    def test_a_registered_function_of_a_configured_vendor_names_its_driver(self) -> None:
        address, shown = next((a, f) for a, f in sorted(self.functions.items()) if f["Class"][1] != 0x0604)
        vendor = shown["Vendor"][1]
        # The automatic rule: the subsystem device id when the subsystem vendor is configured.
        product = shown["SDevice"][1] if shown.get("SVendor", ("", 0))[1] == vendor else shown["Device"][1]
        self.root.write("system/zusysapi/hardware.ini", f"pci_vendors = {vendor:04x}\n")
        self.root.write("system/shared/zuVarnok/lab.mir",
                        "(driverRegistration ((version 1) (namesToMatch (labDrv)) (specificDriver labDrv)"
                        f" (products ((SystemAPIDevices (experts (zu-hardware) 0x{product:X} Lab-Card))))))\n")
        listed = hardware(self.root)["devices"]
        self.assertEqual({d["address"] for d in listed},
                         {a for a, f in self.functions.items() if vendor in (f["Vendor"][1], f.get("SVendor", ("", 0))[1])})
        device = next(d for d in listed if d["address"] == address)
        self.assertEqual((device["listed"], device["product_id"], device["registration"], device["driver"]),
                         (True, product, "lab.mir", "labDrv"))
        installed = subprocess.run([LISTER, "installed", "-J", "-o", "name,address,product_id", "labDrv"],
                                   env=self.root.environment(), capture_output=True, timeout=120)
        self.assertEqual(installed.returncode, SUCCESS, installed.stderr)
        self.assertIn({"name": f"PCI{address}", "address": address, "product_id": product},
                      json.loads(installed.stdout)["devices"])


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""The lister's output conventions: unknown written one way (null, "-"),
column names equal to the JSON keys, a table that fits the terminal, numbers
that are ids in hexadecimal, and an ADDRESS column."""

from __future__ import annotations

import json
import os
import shutil
import tempfile
import unittest

from test_lister import SOURCE, lister, table, text

DRIVER = "exampleDmm"
COLUMNS = ["index", "name", "model", "serial_number", "ivi_class", "specific_driver", "guid", "driver_version",
           "slot", "chassis", "bus", "socket", "product_id", "device_number", "function", "address",
           "service_value_1", "service_value_2", "resource"]
ALIASES = {"SERIAL": "SERIAL_NUMBER", "IVICLASS": "IVI_CLASS", "DRIVER": "SPECIFIC_DRIVER",
           "VERSION": "DRIVER_VERSION", "PRODUCT": "PRODUCT_ID", "NUMBER": "DEVICE_NUMBER",
           "VALUE1": "SERVICE_VALUE_1", "VALUE2": "SERVICE_VALUE_2"}


class ConventionsTest(unittest.TestCase):
    def setUp(self) -> None:
        self.root = tempfile.mkdtemp(prefix="zu-conventions-")
        self.addCleanup(shutil.rmtree, self.root, True)
        shutil.copytree(os.path.join(SOURCE, "examples", "root"), self.root, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("Shared Memory"))
        # A service value with the high bit set, and a long model to cut.
        path = os.path.join(self.root, "system/zusysapi/devices/dmm-pxi1-slot3.ini")
        with open(path, encoding="utf-8") as description:
            content = description.read()
        for old, new in (("model = Model-100", "model = Model-100 " + "long " * 12),
                         ("extra_value_1 = 0\n", "extra_value_1 = 0x80004005\n")):
            self.assertIn(old, content)
            content = content.replace(old, new)
        with open(path, "w", encoding="utf-8") as description:
            description.write(content)

    def json_of(self, *args: str) -> dict:
        result = lister("--json", *args, root=self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_unknown_is_null_in_json_and_a_dash_in_the_table(self) -> None:
        every = ",".join(COLUMNS)
        for command in ("installed", "supported"):
            with self.subTest(command):
                devices = self.json_of(command, "-o", every, DRIVER)["devices"]
                values = [value for device in devices for value in device.values()]
                for other in ("", "N/A", "{00000000-0000-0000-0000-000000000000}", -1):
                    self.assertNotIn(other, values)
                self.assertIn(None, values)
                headers, rows = table(lister(command, "-o", every, DRIVER, root=self.root))
                for device, row in zip(devices, rows):
                    for key, cell in zip(COLUMNS, row):
                        self.assertEqual(cell == "-", device[key] is None, (key, cell, device[key]))

    def test_column_names_are_the_json_keys_and_old_headings_still_choose(self) -> None:
        for key in COLUMNS:
            with self.subTest(key=key):
                self.assertEqual(list(self.json_of("installed", "-o", key, DRIVER)["devices"][0]), [key])
                headers, _ = table(lister("installed", "-o", key, DRIVER, root=self.root))
                self.assertEqual(headers, [key.upper()])
        for alias, header in ALIASES.items():
            with self.subTest(alias=alias):
                headers, _ = table(lister("installed", "-o", alias.lower(), DRIVER, root=self.root))
                self.assertEqual(headers, [header])

    def test_the_table_fits_the_width_and_is_not_cut_when_piped(self) -> None:
        piped = text(lister("installed", DRIVER, root=self.root))
        self.assertNotIn("\u2026", piped)
        self.assertIn("long " * 12, piped)
        for width in (60, 80, 132):
            with self.subTest(width=width):
                fitted = lister("installed", "--width", str(width), DRIVER, root=self.root)
                lines = text(fitted).splitlines()
                self.assertTrue(all(len(line) <= width for line in lines[:-1]), lines)
                self.assertIn("\u2026", text(fitted))  # the long model is cut
                self.assertTrue(lines[0].startswith("INDEX  NAME"), lines[0])
        # Chosen columns are cut, never left out.
        chosen = text(lister("installed", "--width", "40", "-o", "name,model,guid", DRIVER, root=self.root))
        self.assertEqual(chosen.splitlines()[0].split(), ["NAME", "MODEL", "GUID"])

    def test_ids_and_service_values_are_hexadecimal_and_the_address_is_pci(self) -> None:
        device = self.json_of("installed", "-o", "name,product_id,service_value_1,bus,socket,function,address",
                              DRIVER)["devices"][1]
        self.assertEqual((device["name"], device["service_value_1"]), ("DMM1", 0x80004005))
        self.assertEqual(device["address"], f"0000:{device['bus']:02x}:{device['socket']:02x}.{device['function']}")
        self.assertEqual(device["address"], "0000:02:0d.0")
        _, rows = table(lister("installed", "-o", "name,product_id,value1,address", DRIVER, root=self.root))
        self.assertEqual(rows[1], ["DMM1", "0x1A1", "0x80004005", "0000:02:0d.0"])
        self.assertEqual(rows[0][3], "-", "a device without a bus location has no address")


if __name__ == "__main__":
    unittest.main()

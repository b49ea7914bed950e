"""The zuvarnok program against temporary roots."""

from __future__ import annotations

import ctypes
import json
import os
import subprocess
import unittest

from rootfixture import DRIVER, PRODUCTS, PXI_DEVICE_NAME, PXI_DEVICE_RESOURCE, TempRoot, skip_unless_listed

LISTER = os.environ.get("ZUVARNOK_CLI", "zuvarnok")
USAGE, FAILURE = 1, 2

_root: TempRoot


def setUpModule() -> None:
    global _root
    _root = TempRoot()


def tearDownModule() -> None:
    _root.cleanup()


def lister(*args: str, root: TempRoot | None = None) -> subprocess.CompletedProcess:
    return subprocess.run([LISTER, *args], env=(root or _root).environment(), capture_output=True, text=True,
                          timeout=120)


def library_exports(name: str) -> bool:
    return hasattr(ctypes.CDLL(os.environ["ZUVARNOK_LIBRARY"]), name)


class ListingTest(unittest.TestCase):
    def listed(self, *args: str) -> dict:
        result = lister("--json", *args)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return json.loads(result.stdout)

    def test_supported_json_has_every_product_with_every_attribute(self) -> None:
        listing = self.listed("supported", DRIVER)
        self.assertEqual((listing["driver"], listing["session"]), (DRIVER, "supported"))
        self.assertEqual(listing["count"], len(listing["devices"]))
        skip_unless_listed(self, listing["count"], "supported devices")
        self.assertEqual([(d["product_id"], d["model"]) for d in listing["devices"]], PRODUCTS)
        first = listing["devices"][0]
        self.assertEqual(first, dict(
            index=0, name="N/A", model="Model-100", serial_number="N/A", ivi_class="IviDmm",
            specific_driver=DRIVER, guid="", driver_version="", slot=-1, chassis=-1, bus=-1, socket=-1,
            product_id=0x1A1, device_number=-1, function=-1, service_value_1=-1, service_value_2=-1))

    def test_supported_table_is_aligned_with_hex_products(self) -> None:
        result = lister("supported", DRIVER)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        skip_unless_listed(self, len(lines) - 1, "supported devices")
        header, rows, total = lines[0], lines[1:-1], lines[-1]
        self.assertEqual(total, "3 devices")
        self.assertEqual(header.split()[:3], ["INDEX", "NAME", "MODEL"])
        # Every cell of a column starts where its heading does.
        product_column = header.index("PRODUCT")
        self.assertEqual([row[product_column:].split()[0] for row in rows], ["0x1A1", "0x1A2", "0x2B0"])
        model_column = header.index("MODEL")
        self.assertEqual([row[model_column:].split()[0] for row in rows], [model for _, model in PRODUCTS])

    def test_unknown_driver_lists_no_devices(self) -> None:
        for command in ("installed", "supported"):
            with self.subTest(command):
                self.assertEqual(lister(command, "noSuchDriver").stdout, "0 devices\n")
                self.assertEqual(self.listed(command, "noSuchDriver")["devices"], [])

    def test_installed_device_and_its_resource_name(self) -> None:
        listing = self.listed("installed", DRIVER)
        skip_unless_listed(self, listing["count"], "installed devices")
        device = next(d for d in listing["devices"] if d["name"] == PXI_DEVICE_NAME)
        self.assertEqual((device["model"], device["bus"], device["socket"]), ("Model-100", 2, 13))
        result = lister("resource", DRIVER, PXI_DEVICE_NAME)
        self.assertEqual((result.returncode, result.stdout), (0, PXI_DEVICE_RESOURCE + "\n"))

    def test_driver_version_is_null_unless_a_version_file_gives_it(self) -> None:
        versioned = TempRoot(version="1.2.3\n")
        try:
            for root, version, cell in ((_root, None, "N/A"), (versioned, "1.2.3\n", "1.2.3")):
                with self.subTest(version=version):
                    listing = json.loads(lister("--json", "installed", DRIVER, root=root).stdout)
                    skip_unless_listed(self, listing["count"], "installed devices")
                    self.assertEqual({d["driver_version"] for d in listing["devices"]}, {version})
                    # One line per device, the line end left out of the cell.
                    table = lister("installed", DRIVER, root=root).stdout.splitlines()
                    self.assertEqual(len(table), listing["count"] + 2)
                    column = table[0].index("VERSION")
                    self.assertEqual({row[column:].split()[0] for row in table[1:-1]}, {cell})
        finally:
            versioned.cleanup()

    def test_current(self) -> None:
        cases = [(("current", DRIVER), "current\n"),
                 (("--watch", "0", "current", DRIVER), "current\n"),
                 (("--json", "current", DRIVER), '{"driver": "exampleDmm", "current": true}\n')]
        for args, output in cases:
            with self.subTest(args=args):
                result = lister(*args)
                self.assertEqual((result.returncode, result.stdout), (0, output), result.stderr)


class FailureTest(unittest.TestCase):
    def assertLibraryFailure(self, result: subprocess.CompletedProcess, code: int) -> None:
        self.assertEqual((result.returncode, result.stdout), (FAILURE, ""))
        self.assertIn(f"failed with status {code}", result.stderr)

    def test_library_failures_report_the_status(self) -> None:
        self.assertLibraryFailure(lister("resource", DRIVER, "NoSuchDevice"), -250211)
        empty = TempRoot(registration=False)
        try:
            for command in ("installed", "supported", "current"):
                with self.subTest(command):
                    self.assertLibraryFailure(lister(command, DRIVER, root=empty), -250275)
        finally:
            empty.cleanup()

    def test_extended_text_follows_the_status_when_the_library_has_it(self) -> None:
        result = lister("resource", DRIVER, "NoSuchDevice")
        described = len(result.stderr.splitlines()) > 1
        self.assertEqual(described, library_exports("zuVarnok_GetExtendedErrorInfo"), result.stderr)

    def test_usage_errors(self) -> None:
        cases = [(), ("bogus",), ("installed",), ("installed", "a", "b"), ("resource", DRIVER),
                 ("--frobnicate", "installed", DRIVER), ("--watch", "x", "current", DRIVER),
                 ("--watch", "-1", "current", DRIVER), ("--watch", "99999999", "current", DRIVER),
                 ("current", DRIVER, "--watch"), ("--watch", "1", "installed", DRIVER),
                 ("--json", "resource", DRIVER, PXI_DEVICE_NAME)]
        for args in cases:
            with self.subTest(args=args):
                result = lister(*args)
                self.assertEqual((result.returncode, result.stdout), (USAGE, ""))
                self.assertTrue(result.stderr.startswith("zuvarnok: "), result.stderr)

    def test_help(self) -> None:
        result = lister("--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        for word in ("usage:", "installed", "supported", "resource", "current", "--json", "--watch"):
            self.assertIn(word, result.stdout)


if __name__ == "__main__":
    unittest.main()

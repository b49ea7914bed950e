# SPDX-License-Identifier: MIT
"""zuvarnok export's text against promtool and against the lister's own
listing of the same root."""

from __future__ import annotations

import os
import stat
import subprocess
import tempfile
import unittest

from fleetfixture import (DEVICE_LABELS, FAMILIES, SampleRoot, check_metrics, installed, parse, run, values)

SUCCESS, LIBRARY, USAGE = 0, 3, 2


def expected_label(device: dict, key: str) -> str:
    value = device.get(key)
    if value is None or value == "N/A":
        return ""
    if key == "product_id":
        return f"0x{value:X}"
    return str(value)


class ExportTest(unittest.TestCase):
    def exported(self, root: SampleRoot, *args: str | bytes, status: int = SUCCESS):
        result = run("export", *args, root=root)
        self.assertEqual(result.returncode, status, result.stderr.decode(errors="replace"))
        check_metrics(self, result.stdout)
        families, samples = parse(result.stdout.decode("utf-8"))
        self.assertEqual(families, FAMILIES)
        self.assertNotIn("instance", {key for _, labels, _ in samples for key in labels})
        return samples

    def assert_devices_match_listing(self, root: SampleRoot, samples, drivers: list[str]) -> None:
        info = [labels for name, labels, value in samples if name == "zuvarnok_device_info"]
        self.assertTrue(all(list(labels) == DEVICE_LABELS for labels in info), info)
        for driver in drivers:
            listed = installed(root, driver)
            exported = [labels for labels in info if labels["driver"] == driver]
            with self.subTest(driver=driver):
                self.assertEqual(values(samples, "zuvarnok_devices", "driver")[driver], len(listed))
                self.assertEqual(len(exported), len(listed))
                for device, labels in zip(listed, exported):
                    for key in DEVICE_LABELS[1:]:
                        # Device numbers last only while some process holds the cache.
                        if key in ("resource", "address", "device_number"):
                            continue
                        self.assertEqual(labels[key], expected_label(device, key), (key, device, labels))
                    resource = run("resource", driver, device["name"], root=root)
                    self.assertEqual(labels["resource"], resource.stdout.decode().strip() if resource.returncode == 0
                                     else "")

    def test_sample_root(self) -> None:
        root = SampleRoot()
        try:
            samples = self.exported(root)
            self.assert_devices_match_listing(root, samples, ["exampleDaq", "exampleDmm"])
            self.assertEqual(values(samples, "zuvarnok_supported_products", "driver"), {"exampleDaq": 3, "exampleDmm": 3})
            self.assertEqual(values(samples, "zuvarnok_driver_export_success", "driver"), {"exampleDaq": 1, "exampleDmm": 1})
            self.assertEqual(values(samples, "zuvarnok_doctor_findings", "severity").keys(), {"error", "warning", "note"})
            self.assertEqual(values(samples, "zuvarnok_doctor_findings", "severity")["error"], 0)
            self.assertEqual(values(samples, "zuvarnok_export_success"), 1)
            self.assertGreater(values(samples, "zuvarnok_export_last_success_timestamp_seconds"), 1.6e9)
            self.assertEqual(values(samples, "zuvarnok_configuration_changes_total"), 0)
            self.assertNotIn(b"N/A", run("export", root=root).stdout)
            # --driver narrows the export to the drivers named.
            only = self.exported(root, "--driver", "exampleDmm")
            self.assertEqual(values(only, "zuvarnok_devices", "driver"), {"exampleDmm": 3})
        finally:
            root.cleanup()

    def test_every_kind_of_device(self) -> None:
        """Samplex PXI devices, a device of a named expert, traditional DAQ
        boards, and devices off the PXI bus with no place on it."""
        root = SampleRoot()
        try:
            root.add_device("usb-like.ini", "USBDMM", "0C0FFEE0")
            samples = self.exported(root)
            self.assert_devices_match_listing(root, samples, ["exampleDaq", "exampleDmm"])
            info = [labels for name, labels, _ in samples if name == "zuvarnok_device_info"]
            usb = [labels for labels in info if labels["name"] == "USBDMM"]
            self.assertEqual([usb[0][key] for key in ("slot", "resource")], ["1", "PXI0::0::INSTR"])
            # Two devices without a GUID at one PXI place share a number; every one has one.
            self.assertTrue(all(int(labels["device_number"]) >= 1 for labels in info), info)
        finally:
            root.cleanup()

    def test_devices_alike_in_every_label_are_one_series(self) -> None:
        """A series twice makes a scrape fail whole; the devices are still counted."""
        root = SampleRoot()
        try:
            devices = os.path.join(root.path, "system/zusysapi/devices")
            with open(os.path.join(devices, "dmm-pxi1-slot5.ini"), "rb") as original:
                root.write("system/zusysapi/devices/dmm-pxi1-slot5-copy.ini", original.read())
            samples = self.exported(root)
            info = [labels for name, labels, _ in samples if name == "zuvarnok_device_info"]
            self.assertEqual(len([labels for labels in info if labels["name"] == "PXI1Slot5"]), 1, info)
            self.assertEqual(len(info), 5, info)
            self.assertEqual(values(samples, "zuvarnok_devices", "driver"), {"exampleDaq": 2, "exampleDmm": 4})
        finally:
            root.cleanup()

    def test_hostile_label_values(self) -> None:
        """Quotes, backslashes and 4 KiB in a device's values; a line feed
        and bytes that are not UTF-8 in a driver's name (the service refuses
        them in a description file)."""
        root = SampleRoot()
        try:
            long_serial = "S" * 4096
            root.write("system/zusysapi/devices/hostile.ini",
                       'expert = exampleExpert\nis_device = 1\npresent = 1\nproduct_id = 0x2B0\n'
                       'name = Q"uo\\te\\\\n\nmodel = caf\u00e9 \u2603 \\"\nserial_number = ' + long_serial +
                       '\nbus_type = 8\nslot = 4\n')
            hostile_driver = b'dr"iv\\er\nn\xffe\xe9xt'
            samples = self.exported(root, "--driver", "exampleDmm", "--driver", hostile_driver)
            info = [labels for name, labels, _ in samples if name == "zuvarnok_device_info"]
            hostile = [labels for labels in info if labels["serial_number"] == long_serial]
            self.assertEqual(len(hostile), 1, info)
            self.assertEqual((hostile[0]["name"], hostile[0]["model"]), ('Q"uo\\te\\\\n', 'caf\u00e9 \u2603 \\"'))
            # A driver no registration names has no devices, which is no failure.
            self.assertEqual(values(samples, "zuvarnok_devices", "driver"),
                             {"exampleDmm": 4, hostile_driver.decode("utf-8", errors="replace"): 0})
        finally:
            root.cleanup()

    def test_a_failing_driver_is_reported_in_its_own_series(self) -> None:
        root = SampleRoot()
        try:
            root.break_a_driver()
            samples = self.exported(root, status=LIBRARY)
            self.assertEqual(values(samples, "zuvarnok_driver_export_success", "driver"),
                             {"brokenDrv": 0, "exampleDaq": 1, "exampleDmm": 1})
            self.assertEqual(values(samples, "zuvarnok_devices", "driver"), {"exampleDaq": 2, "exampleDmm": 3})
            self.assertEqual(values(samples, "zuvarnok_export_success"), 0)
            self.assertEqual(values(samples, "zuvarnok_export_last_success_timestamp_seconds"), 0)
            errors = values(samples, "zuvarnok_export_errors_total", "code")
            self.assertIn("-52003", errors)
            self.assertGreaterEqual(values(samples, "zuvarnok_doctor_findings", "severity")["warning"]
                                    + values(samples, "zuvarnok_doctor_findings", "severity")["error"], 1)
        finally:
            root.cleanup()

    def test_textfile(self) -> None:
        root = SampleRoot()
        directory = tempfile.mkdtemp(prefix="zu-textfile-")
        try:
            old_umask = os.umask(0o077)
            try:
                result = run("export", "--textfile", directory, root=root)
            finally:
                os.umask(old_umask)
            self.assertEqual((result.returncode, result.stdout), (SUCCESS, b""), result.stderr.decode())
            self.assertEqual(os.listdir(directory), ["zuvarnok.prom"])
            path = os.path.join(directory, "zuvarnok.prom")
            # node_exporter runs as another user.
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o644)
            with open(path, "rb") as file:
                check_metrics(self, file.read())
            missing = run("export", "--textfile", os.path.join(directory, "missing"), root=root)
            self.assertEqual(missing.returncode, USAGE)
            self.assertEqual(run("export", "--watch", root=root).returncode, USAGE)
            self.assertEqual(run("export", "--count", "3", root=root).returncode, USAGE)
        finally:
            root.cleanup()
            subprocess.run(["rm", "-rf", directory])


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""zuvarnok export --watch: rewritten on a change, at most and at least as
often as asked, whole for every reader, ended cleanly by SIGTERM."""

from __future__ import annotations

import os
import time
import unittest

from fleetfixture import check_metrics, installed, parse, values
from watchfixture import WatchCase


def device_names(samples) -> set[str]:
    return {labels["name"] for name, labels, _ in samples if name == "zuvarnok_device_info"}


class WatchTest(WatchCase):
    def test_a_change_is_written_and_counted(self) -> None:
        watcher = self.watch("--min-interval", "0.2")
        first = watcher.wait_for(lambda s: "DMM1" in device_names(s))
        self.assertEqual(values(first, "zuvarnok_configuration_changes_total"), 0)
        self.root.add_device("added.ini", "Added", "0ADDED00")
        added = watcher.wait_for(lambda s: "Added" in device_names(s))
        self.assertGreaterEqual(values(added, "zuvarnok_configuration_changes_total"), 1)
        self.root.remove("system/zusysapi/devices/dmm-pxi1-slot3.ini")
        removed = watcher.wait_for(lambda s: "DMM1" not in device_names(s))
        self.assertGreater(values(removed, "zuvarnok_configuration_changes_total"),
                           values(added, "zuvarnok_configuration_changes_total"))
        self.assertEqual(values(removed, "zuvarnok_devices", "driver")["exampleDmm"], 3)
        # The exporter shares the station's numbering: another process sees
        # every device under the number the file gives it.
        exported = {labels["name"]: int(labels["device_number"]) for name, labels, _ in watcher.samples()
                    if name == "zuvarnok_device_info"}
        self.assertEqual({d["name"]: d["device_number"] for d in installed(self.root, "")}, exported)
        self.assertEqual(watcher.stop(), 0)
        # The last file is whole and alone: no temporary file is left.
        check_metrics(self, watcher.read())
        self.assertEqual(os.listdir(watcher.directory), ["zuvarnok.prom"])

    def test_rewritten_at_least_every_interval(self) -> None:
        watcher = self.watch("--interval", "0.3")
        first = values(watcher.wait_for(lambda s: True), "zuvarnok_export_last_success_timestamp_seconds")
        later = watcher.wait_for(
            lambda s: values(s, "zuvarnok_export_last_success_timestamp_seconds") > first + 0.25, seconds=10)
        self.assertEqual(values(later, "zuvarnok_configuration_changes_total"), 0)
        self.assertEqual(watcher.stop(), 0)

    def test_rewritten_at_most_once_per_min_interval(self) -> None:
        """A device added and removed in turn every 50 ms: the exports start
        at least a --min-interval apart (each file's time less its duration)."""
        watcher = self.watch("--min-interval", "1")
        watcher.wait_for(lambda s: True)
        starts = set()
        deadline = time.monotonic() + 60
        present = False
        while len(starts) < 4 and time.monotonic() < deadline:
            if present:
                self.root.remove("system/zusysapi/devices/burst.ini")
            else:
                self.root.add_device("burst.ini", "Burst", "B0000001")
            present = not present
            text = watcher.read()
            if text is not None:
                samples = parse(text.decode())[1]
                starts.add(values(samples, "zuvarnok_export_last_success_timestamp_seconds")
                           - values(samples, "zuvarnok_export_duration_seconds"))
            time.sleep(0.05)
        gaps = [b - a for a, b in zip(sorted(starts), sorted(starts)[1:])]
        self.assertGreaterEqual(len(gaps), 3, "the changes were not written")
        self.assertGreaterEqual(min(gaps), 0.98, gaps)
        self.assertEqual(watcher.stop(), 0)


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""Three simulated stations, each a root with its `export --watch`
writing into the textfile directory of its own node_exporter (only the
textfile collector), and one Prometheus scraping them every second, all on
127.0.0.1: what Prometheus holds is what each station's lister lists, a
change shows within seconds, the removed device's alert fires, and every
dashboard panel's query returns data."""

from __future__ import annotations

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from fleetfixture import CONTRIB, LISTER, SampleRoot

PROMETHEUS = shutil.which("prometheus")
NODE_EXPORTER = shutil.which("prometheus-node-exporter") or shutil.which("node_exporter")
# The disappeared-device alert looks back an hour; here a shorter past does.
LOOKBACK = "8s"


def free_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, seconds: float, what: str):
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = condition()
        except OSError as error:  # not listening yet
            last = error
        else:
            if last:
                return last
        time.sleep(0.25)
    raise AssertionError(f"{what}: not within {seconds} s (last: {last!r})")


@unittest.skipIf(PROMETHEUS is None or NODE_EXPORTER is None,
                 "prometheus and prometheus-node-exporter are not installed (Debian packages of those names)")
class FleetTest(unittest.TestCase):
    processes: list[subprocess.Popen]

    @classmethod
    def setUpClass(cls) -> None:
        cls.processes = []
        cls.scratch = tempfile.mkdtemp(prefix="zu-fleet-e2e-")
        cls.stations = {}
        try:
            cls.start()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def spawn(cls, *command: str) -> None:
        log = open(os.path.join(cls.scratch, f"{len(cls.processes)}.log"), "wb")
        cls.processes.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT))
        log.close()

    @classmethod
    def start(cls) -> None:
        for index in range(3):
            root = SampleRoot()
            root.own_serial_numbers(f"-{index}")
            # Three stations, three inventories.
            if index == 1:
                root.add_device("extra.ini", "StationB", "0B0B0B0B")
            if index == 2:
                root.remove("system/zusysapi/devices/dmm-pxi1-slot3.ini")
            textfiles = os.path.join(cls.scratch, f"textfile{index}")
            os.makedirs(textfiles)
            port = free_port()
            cls.stations[f"127.0.0.1:{port}"] = root
            cls.spawn(LISTER, "--root", root.path, "export", "--watch", "--textfile", textfiles,
                      "--min-interval", "0.2", "--interval", "5")
            cls.spawn(NODE_EXPORTER, f"--web.listen-address=127.0.0.1:{port}", "--collector.disable-defaults",
                      "--collector.textfile", f"--collector.textfile.directory={textfiles}")
        with open(os.path.join(CONTRIB, "zuvarnok-rules.yml"), encoding="utf-8") as file:
            rules = file.read().replace("offset 1h", f"offset {LOOKBACK}")
        rules_path = os.path.join(cls.scratch, "rules.yml")
        with open(rules_path, "w", encoding="utf-8") as file:
            file.write(rules)
        config = {
            "global": {"scrape_interval": "1s", "evaluation_interval": "1s"},
            "rule_files": [rules_path],
            "scrape_configs": [{"job_name": "node", "static_configs": [{"targets": list(cls.stations)}]}],
        }
        config_path = os.path.join(cls.scratch, "prometheus.yml")
        with open(config_path, "w", encoding="utf-8") as file:
            json.dump(config, file)  # YAML reads JSON
        cls.prometheus = f"http://127.0.0.1:{free_port()}"
        cls.spawn(PROMETHEUS, f"--config.file={config_path}", f"--storage.tsdb.path={cls.scratch}/data",
                  f"--web.listen-address={cls.prometheus[len('http://'):]}")
        wait_until(lambda: len(cls.query('up == 1')) == 3, 30, "Prometheus scraping the three node_exporters")

    @classmethod
    def tearDownClass(cls) -> None:
        for process in cls.processes:
            process.send_signal(signal.SIGTERM)
        for process in cls.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for root in cls.stations.values():
            root.cleanup()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def query(cls, expression: str) -> list[dict]:
        url = f"{cls.prometheus}/api/v1/query?" + urllib.parse.urlencode({"query": expression})
        with urllib.request.urlopen(url, timeout=5) as response:
            answer = json.load(response)
        assert answer["status"] == "success", answer
        return answer["data"]["result"]

    @classmethod
    def by_instance(cls, expression: str) -> dict[str, float]:
        return {r["metric"].get("instance", ""): float(r["value"][1]) for r in cls.query(expression)}

    @staticmethod
    def listed_count(root: SampleRoot) -> int:
        result = subprocess.run([LISTER, "--root", root.path, "--json", "installed", ""], stdout=subprocess.PIPE,
                                timeout=60, check=True)
        return json.loads(result.stdout)["count"]

    def test_fleet(self) -> None:
        expected = {instance: self.listed_count(root) for instance, root in self.stations.items()}
        self.assertEqual(len(set(expected.values())), 3, expected)
        wait_until(lambda: self.by_instance("count by (instance) (zuvarnok_device_info)") == expected, 20,
                   f"count by (instance) (zuvarnok_device_info) == {expected}")

        # node_exporter took every station's file as it is.
        self.assertEqual(self.by_instance("node_textfile_scrape_error"), {instance: 0 for instance in expected})

        # Every dashboard panel's query returns data.
        with open(os.path.join(CONTRIB, "zuvarnok-dashboard.json"), encoding="utf-8") as file:
            panels = json.load(file)["panels"]
        for panel in panels:
            for target in panel["targets"]:
                expression = target["expr"].replace("$__rate_interval", "10s")
                with self.subTest(panel=panel["title"]):
                    wait_until(lambda: self.query(expression), 15, f"data for {expression}")

        # One station gains a device and loses one.
        station = next(instance for instance in self.stations if expected[instance] == max(expected.values()))
        root = self.stations[station]
        selector = f'zuvarnok_device_info{{instance="{station}"'
        # Prometheus holds the device's past the alert looks back to.
        wait_until(lambda: self.query(f'{selector},name="PXI1Slot5"}} offset {LOOKBACK}'), 20,
                   f"the station's devices {LOOKBACK} ago")
        root.add_device("arrived.ini", "Arrived", "0A0A0A0A")
        root.remove("system/zusysapi/devices/dmm-pxi1-slot5.ini")
        changed = time.monotonic()
        wait_until(lambda: self.query(selector + ',name="Arrived"}') and not self.query(selector + ',name="PXI1Slot5"}'),
                   15, "the change in Prometheus")
        seen = time.monotonic() - changed
        self.assertEqual(self.by_instance("count by (instance) (zuvarnok_device_info)")[station], self.listed_count(root))
        self.assertGreaterEqual(self.by_instance("zuvarnok_configuration_changes_total")[station], 1)

        def removed_alert():
            with urllib.request.urlopen(f"{self.prometheus}/api/v1/alerts", timeout=5) as response:
                alerts = json.load(response)["data"]["alerts"]
            return [a for a in alerts if a["labels"]["alertname"] == "ZuvarnokDeviceDisappeared"
                    and a["state"] == "firing"]
        alerts = wait_until(removed_alert, 20, "ZuvarnokDeviceDisappeared firing")
        self.assertEqual([(a["labels"]["instance"], a["labels"]["name"], a["labels"]["serial_number"]) for a in alerts],
                         [(station, "PXI1Slot5", f"01A2C0DE-{list(self.stations).index(station)}")])
        print(f"\nthe change reached Prometheus in {seen:.1f} s", flush=True)


if __name__ == "__main__":
    unittest.main()

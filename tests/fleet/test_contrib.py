# SPDX-License-Identifier: MIT
"""The alert rules (promtool), the dashboard's shape, and the service unit
with the user and directory rights it comes with (systemd's own tools)."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from fleetfixture import CONTRIB, LISTER, PROMTOOL, SOURCE

UNIT = os.environ.get("ZUVARNOK_EXPORT_UNIT", "")
RULES = os.path.join(CONTRIB, "zuvarnok-rules.yml")
DASHBOARD = os.path.join(CONTRIB, "zuvarnok-dashboard.json")


def dashboard_queries() -> list[str]:
    with open(DASHBOARD, encoding="utf-8") as file:
        return [target["expr"] for panel in json.load(file)["panels"] for target in panel.get("targets", [])]


class RulesTest(unittest.TestCase):
    def setUp(self) -> None:
        if PROMTOOL is None:
            self.skipTest("promtool is not installed (Debian package prometheus)")

    def promtool(self, *args: str) -> subprocess.CompletedProcess:
        return subprocess.run([PROMTOOL, *args], cwd=CONTRIB, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120)

    def test_rules_are_valid_and_pass_their_tests(self) -> None:
        checked = self.promtool("check", "rules", RULES)
        self.assertEqual(checked.returncode, 0, checked.stdout.decode())
        tested = self.promtool("test", "rules", "tests/zuvarnok-rules.test.yml")
        self.assertEqual(tested.returncode, 0, tested.stdout.decode())

    def test_every_alert_has_a_test(self) -> None:
        with open(RULES, encoding="utf-8") as file:
            alerts = set(re.findall(r"^\s*- alert: (\S+)", file.read(), re.MULTILINE))
        with open(os.path.join(CONTRIB, "tests", "zuvarnok-rules.test.yml"), encoding="utf-8") as file:
            tested = set(re.findall(r"alertname: (\S+)", file.read()))
        self.assertEqual(alerts - tested, set())

    def test_dashboard_queries_parse(self) -> None:
        """Each panel's query as PromQL (the end-to-end test runs them)."""
        queries = dashboard_queries()
        self.assertGreaterEqual(len(queries), 5)
        # promtool parses an expression inside a rule file.
        directory = tempfile.mkdtemp(prefix="zu-dashboard-")
        try:
            path = os.path.join(directory, "queries.yml")
            with open(path, "w", encoding="utf-8") as file:
                rules = [{"record": f"dashboard:query{i}", "expr": q.replace("$__rate_interval", "5m")}
                         for i, q in enumerate(queries)]
                json.dump({"groups": [{"name": "dashboard", "rules": rules}]}, file)
            checked = self.promtool("check", "rules", path)
            self.assertEqual(checked.returncode, 0, checked.stdout.decode())
        finally:
            shutil.rmtree(directory)


class UnitTest(unittest.TestCase):
    def test_unit_verifies(self) -> None:
        analyze = shutil.which("systemd-analyze")
        if analyze is None or not os.path.exists(UNIT):
            self.skipTest("systemd-analyze is not installed (Debian package systemd)")
        directory = tempfile.mkdtemp(prefix="zu-unit-")
        try:
            with open(UNIT, encoding="utf-8") as file:
                unit = file.read()
            self.assertIn("ProtectSystem=strict", unit)
            self.assertIn("NoNewPrivileges=yes", unit)
            self.assertRegex(unit, r"(?m)^ExecStart=\S+/zuvarnok export --watch --textfile /var/lib/prometheus/node-exporter$")
            # Verified against the lister just built, where the install will put it.
            unit = re.sub(r"(?m)^ExecStart=\S+", f"ExecStart={LISTER}", unit)
            path = os.path.join(directory, "zuvarnok-export.service")
            with open(path, "w", encoding="utf-8") as file:
                file.write(unit)
            verified = subprocess.run([analyze, "verify", "--man=no", path], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, timeout=60)
            self.assertEqual((verified.returncode, verified.stdout.decode()), (0, ""))
        finally:
            shutil.rmtree(directory)

    def test_user_and_textfile_rights_apply(self) -> None:
        """The sysusers and tmpfiles fragments, applied to an empty root."""
        sysusers, tmpfiles = shutil.which("systemd-sysusers"), shutil.which("systemd-tmpfiles")
        if sysusers is None or tmpfiles is None:
            self.skipTest("systemd-sysusers or systemd-tmpfiles is missing (Debian package systemd)")
        directory = tempfile.mkdtemp(prefix="zu-sysroot-")
        try:
            os.makedirs(os.path.join(directory, "etc"))
            textfiles = os.path.join(directory, "var/lib/prometheus/node-exporter")
            os.makedirs(textfiles)
            made = subprocess.run([sysusers, f"--root={directory}",
                                   os.path.join(SOURCE, "tools/zuvarnok/zuvarnok-export.sysusers")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            self.assertEqual(made.returncode, 0, made.stdout.decode())
            with open(os.path.join(directory, "etc/group"), encoding="utf-8") as file:
                self.assertRegex(file.read(), r"(?m)^zuvarnok:x:\d+:zuvarnok-export$")
            with open(os.path.join(SOURCE, "tools/zuvarnok/zuvarnok-export.tmpfiles"), encoding="utf-8") as file:
                rule = file.read()
            # The user exists in that root only; the ACL names one this machine has.
            path = os.path.join(directory, "acl.conf")
            with open(path, "w", encoding="utf-8") as file:
                file.write(rule.replace("u:zuvarnok-export:", "u:nobody:"))
            applied = subprocess.run([tmpfiles, "--create", f"--root={directory}", path], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, timeout=60)
            if b"not supported" in applied.stdout:
                self.skipTest(f"this file system keeps no ACL: {applied.stdout.decode()}")
            self.assertEqual((applied.returncode, applied.stdout.decode()), (0, ""))
            try:
                acl = os.getxattr(textfiles, "system.posix_acl_access")
            except OSError as error:
                self.skipTest(f"this file system keeps no ACL: {error}")
            # Entry tag 2 (a named user) for nobody, rwx (7).
            entries = [acl[i:i + 8] for i in range(4, len(acl), 8)]
            named = [(int.from_bytes(e[0:2], "little"), int.from_bytes(e[2:4], "little"),
                      int.from_bytes(e[4:8], "little")) for e in entries]
            self.assertIn((2, 7, 65534), named)
        finally:
            shutil.rmtree(directory)


if __name__ == "__main__":
    unittest.main()

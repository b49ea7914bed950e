# SPDX-License-Identifier: MIT
"""One list of status names: the library's table (as `zuvarnok explain --list`
prints it) is what the C header defines, what the Python binding's Status
holds, what explain accepts and what the bash completion offers."""

from __future__ import annotations

import os
import re
import subprocess
import unittest

import zuvarnok
from test_lister import LISTER, SOURCE, SUCCESS, lister, text
from rootfixture import TempRoot

COMPLETION = os.path.join(SOURCE, "tools", "zuvarnok", "zuvarnok.bash-completion")


def complete(*words: str, env: dict[str, str] | None = None) -> list[str]:
    """What the completion offers for the last of words, as bash would ask."""
    script = ('source "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _zuvarnok; '
              'printf "%s\\n" "${COMPREPLY[@]}"')
    # bash itself without a sanitizer runtime that a sanitizer build preloads.
    environment = {key: value for key, value in (env or os.environ).items() if key != "LD_PRELOAD"}
    environment["PATH"] = os.path.dirname(LISTER) + os.pathsep + environment.get("PATH", "")
    result = subprocess.run(["bash", "-c", script, COMPLETION, "zuvarnok", *words], env=environment,
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    return [line for line in result.stdout.splitlines() if line]


def listed_names() -> dict[str, int]:
    result = lister("explain", "--list", root=TempRoot(registration=False, devices=False).path)
    assert result.returncode == SUCCESS, result.stderr
    return {name: int(code) for name, code in (line.split() for line in text(result).splitlines())}


class StatusNamesTest(unittest.TestCase):
    def test_header_python_explain_and_completion_agree(self) -> None:
        names = listed_names()
        with open(os.path.join(SOURCE, "include", "zuVarnok.h"), encoding="utf-8") as header:
            defined = {name: int(code) for name, code in
                       re.findall(r"#define ZUVARNOK_(?:ERROR|WARNING)_(\w+) \(\(ViStatus\)(-?\d+)\)", header.read())}
        self.assertEqual(names, defined)
        self.assertEqual(names, {s.name: int(s) for s in zuvarnok.Status if s.name != "SUCCESS"})
        self.assertEqual(sorted(complete("explain", "")), sorted(names))
        for name, code in names.items():
            with self.subTest(name=name):
                for spelled in (name, name.lower()):
                    explained = lister("explain", spelled)
                    number = lister("explain", "--", str(code))
                    self.assertEqual((explained.returncode, explained.stdout), (number.returncode, number.stdout))


class CompletionTest(unittest.TestCase):
    def setUp(self) -> None:
        self.root = TempRoot()
        self.addCleanup(self.root.cleanup)
        # ZU_RT_ROOT names a root without drivers: only --root gives them.
        self.empty = TempRoot(registration=False, devices=False)
        self.addCleanup(self.empty.cleanup)
        self.env = dict(os.environ, ZU_RT_ROOT=self.empty.path)

    def test_drivers_and_devices_come_from_the_root_on_the_line(self) -> None:
        self.assertEqual(complete("installed", "", env=self.env), [])
        for root in (["--root", self.root.path], [f"--root={self.root.path}"]):
            with self.subTest(root=root[0]):
                self.assertEqual(sorted(complete(*root, "installed", "", env=self.env)), ["EXAMPLE-DMM", "exampleDmm"])
                self.assertEqual(complete(*root, "installed", "exampleD", env=self.env), ["exampleDmm"])
                self.assertEqual(complete(*root, "resource", "exampleDmm", "PXI", env=self.env), ["PXI1Slot3"])

    def test_columns_item_by_item_in_any_case(self) -> None:
        for typed, offered in (("NAME,MO", ["NAME,model"]), ("name,serial_n", ["name,serial_number"]),
                               ("Ad", ["address"]), ("name,model,", None)):
            with self.subTest(typed=typed):
                got = complete("installed", "-o", typed)
                if offered is None:
                    self.assertTrue(got and all(word.startswith("name,model,") for word in got), got)
                    self.assertIn("name,model,resource", got)
                else:
                    self.assertEqual(got, offered)

    def test_options_of_each_command(self) -> None:
        self.assertIn("--width", complete("installed", "--"))
        self.assertIn("--list", complete("explain", "--"))
        self.assertIn("-J", complete("doctor", "-"))


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""The man page names every environment variable the code reads, every file
below the root that README.md's tree shows, and the tools it sits beside;
and man renders it without a warning."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import unittest

from test_lister import SOURCE

MAN_SOURCE = os.path.join(SOURCE, "tools", "zuvarnok", "zuvarnok.1.in")


def section(page: str, name: str) -> str:
    match = re.search(rf"^\.SH {name}\n(.*?)(?=^\.SH |\Z)", page, re.M | re.S)
    assert match, name
    return match.group(1)


def variables_read() -> set[str]:
    """Every environment variable that the library, the services, the lister
    and the Python binding read."""
    pattern = re.compile(r'getenv\("([A-Z_]+)"\)|environ\.get\("([A-Z_]+)"')
    found: set[str] = set()
    for top in ("src", "services", "tools", "include", os.path.join("python", "zuvarnok")):
        for directory, _, files in os.walk(os.path.join(SOURCE, top)):
            for name in files:
                if name.endswith((".cpp", ".h", ".hpp", ".py")):
                    with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                        for pair in pattern.findall(source.read()):
                            found.update(v for v in pair if v)
    return found


def readme_tree() -> list[str]:
    """The paths of README.md's installation tree."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    block = text[text.index("Below the root (`examples/root` is a complete sample):"):]
    block = block[block.index("\n\n") + 2:]
    block = block[:block.index("\n\n")]
    paths = []
    for line in block.splitlines():
        if not line.startswith("    ") or line.startswith("     "):
            continue  # a description's second line
        # A path has no blank, but for the folder "Shared Memory".
        path = re.match(r"Shared Memory/\S*|\S+", line.strip()).group(0).split(",")[0].rstrip("/")
        paths.append(path.replace("/English", "/LANGUAGE"))
    return paths


class ManPageTest(unittest.TestCase):
    def setUp(self) -> None:
        with open(MAN_SOURCE, encoding="utf-8") as page:
            self.page = page.read()

    @staticmethod
    def plain_environment() -> dict[str, str]:
        """For man and troff: without the sanitizer runtime a sanitizer build preloads."""
        environment = {key: value for key, value in os.environ.items() if key not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        return dict(environment, MANWIDTH="80", MANPAGER="cat", PAGER="cat")

    def test_every_variable_the_code_reads(self) -> None:
        environment = section(self.page, "ENVIRONMENT")
        variables = variables_read()
        self.assertGreaterEqual(variables, {"ZU_RT_ROOT", "ZUVARNOK_CACHE_DIR", "ZUVARNOK_LOCK_WAIT_MS"})
        for variable in sorted(variables):
            with self.subTest(variable=variable):
                self.assertIn(f".B {variable}\n", environment)

    def test_every_file_below_the_root(self) -> None:
        files = section(self.page, "FILES")
        paths = readme_tree()
        self.assertGreaterEqual(len(paths), 10, paths)
        for path in paths:
            with self.subTest(path=path):
                self.assertIn(path, files)

    def test_see_also_and_rendering(self) -> None:
        see_also = section(self.page, "SEE ALSO")
        for tool in ("lspci", "lsusb", "udevadm"):
            self.assertIn(f".BR {tool} (8)", see_also)
        if shutil.which("man") is None:
            self.skipTest("man is not installed (scripts/bootstrap.sh installs man-db)")
        page = self.page.replace("@PROJECT_VERSION@", "0")
        rendered = subprocess.run(["man", "--warnings", "-l", "-"], input=page, capture_output=True, text=True,
                                  env=self.plain_environment(), timeout=60)
        self.assertEqual(rendered.returncode, 0, rendered.stderr)
        self.assertEqual(rendered.stderr, "")


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""The README's examples, as a reader copies them: the C++ one compiled with
the header and run, the Python one run, both on a copy of the sample tree;
and a session used as a temporary, which the header refuses to compile."""

from __future__ import annotations

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

README = os.environ["ZU_README"]


def example(first_line: str) -> str:
    """The indented block of README.md that starts with first_line."""
    with open(README, encoding="utf-8") as file:
        lines = file.read().splitlines()
    start = lines.index("    " + first_line)
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line)
    return textwrap.dedent("\n".join(block)).strip() + "\n"


def compile_cxx(source: str, directory: str) -> subprocess.CompletedProcess[str]:
    path = os.path.join(directory, "example.cpp")
    with open(path, "w", encoding="utf-8") as file:
        file.write(source)
    library = os.path.dirname(os.environ["ZUVARNOK_LIBRARY"])
    command = [os.environ["ZU_CXX"], *shlex.split(os.environ.get("ZU_CXX_FLAGS", "")), "-std=c++17", "-Wall",
               "-Werror", "-I", os.environ["ZU_INCLUDE"], path, "-o", os.path.join(directory, "example"),
               "-L", library, "-lzuVarnok", f"-Wl,-rpath,{library}"]
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


class ReadmeExamplesTest(unittest.TestCase):
    def setUp(self) -> None:
        self.directory = tempfile.mkdtemp(prefix="zu-readme-")
        self.addCleanup(shutil.rmtree, self.directory, True)
        self.root = os.path.join(self.directory, "root")
        shutil.copytree(os.environ["ZU_SAMPLE_ROOT"], self.root, ignore=shutil.ignore_patterns("Shared Memory"))
        self.env = dict(os.environ, ZU_RT_ROOT=self.root)

    def test_the_cxx_example_lists_the_sample_devices(self) -> None:
        code = example('#include "zuvarnok/zuvarnok.hpp"')
        include, _, body = code.partition("\n")
        source = f"#include <iostream>\n{include}\n\nint main() {{\n{textwrap.indent(body, '  ')}}}\n"
        built = compile_cxx(source, self.directory)
        self.assertEqual(built.returncode, 0, built.stderr + source)
        run = subprocess.run([os.path.join(self.directory, "example")], env=self.env, capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("DMM1 PXI2::13::INSTR\n", run.stdout)
        self.assertEqual(len(run.stdout.splitlines()), 3, run.stdout)

    def test_the_python_example_lists_the_sample_devices(self) -> None:
        code = example("import zuvarnok")
        run = subprocess.run([sys.executable, "-c", code], env=self.env, capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stdout, r"(?m)^DMM1 Model-100 1\.0\.0 PXI2::13::INSTR$")

    def test_the_python_example_is_clean_under_mypy_strict(self) -> None:
        if shutil.which("mypy") is None:
            self.skipTest("mypy is not installed (scripts/bootstrap.sh installs it)")
        path = os.path.join(self.directory, "example.py")
        with open(path, "w", encoding="utf-8") as file:
            file.write(example("import zuvarnok"))
        package = os.path.join(os.path.dirname(README), "python")
        checked = subprocess.run(["mypy", "--strict", "--cache-dir=/dev/null", os.path.join(package, "zuvarnok"), path],
                                 capture_output=True, text=True, timeout=300, env=dict(os.environ, MYPYPATH=package))
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_a_temporary_sessions_devices_do_not_compile(self) -> None:
        for use in ('zuvarnok::Session::installed("exampleDmm").devices()',
                    'zuvarnok::Session::supported("exampleDmm").device(0)'):
            with self.subTest(use=use):
                source = f'#include "zuvarnok/zuvarnok.hpp"\n\nint main() {{\n  (void){use};\n}}\n'
                built = compile_cxx(source, self.directory)
                self.assertNotEqual(built.returncode, 0, "compiled: " + use)
                self.assertRegex(built.stderr, r"deleted")
        # The same use through a named session compiles.
        named = compile_cxx('#include "zuvarnok/zuvarnok.hpp"\n\nint main() {\n'
                            '  const auto session = zuvarnok::Session::supported("exampleDmm");\n'
                            '  return static_cast<int>(session.devices().size());\n}\n', self.directory)
        self.assertEqual(named.returncode, 0, named.stderr)


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""Mistakes a new user makes on the lister's command line, each with the exit
status and the words its message must contain to say what to do."""

from __future__ import annotations

import json
import os
import tempfile
import unittest

from rootfixture import DRIVER, PXI_DEVICE_NAME, TempRoot
from test_lister import LIBRARY, NO, SUCCESS, USAGE, lister

MISSING = "/nonexistent/zu-rt"


class MistakeTest(unittest.TestCase):
    def setUp(self) -> None:
        self.root = TempRoot()
        self.addCleanup(self.root.cleanup)

    def test_each_mistake_says_what_to_do(self) -> None:
        deep = os.path.join(self.root.path, "system")
        cases = [
            (USAGE, ("instaled", DRIVER), ["unknown command 'instaled'", "did you mean 'installed'?"]),
            (USAGE, ("--bogus",), ["unknown option '--bogus'"]),
            (USAGE, ("installed", DRIVER, "--jsn"), ["unknown option '--jsn' for 'installed'", "'--json'"]),
            (USAGE, ("installed", DRIVER, "extra"), ["too many operands for 'installed': extra"]),
            (USAGE, ("installed", "-o", "nme", DRIVER), ["unknown column 'nme'", "did you mean 'NAME'?"]),
            (USAGE, ("current", DRIVER, "--watch", "--timeout", "1x"), ["'1x' is not a duration", "500ms", "1s"]),
            (USAGE, ("current", DRIVER, "--watch", "--interval", "0"), ["--interval", "out of range"]),
            (USAGE, ("current", DRIVER, "--watch", "--timeout", "nan"), ["not a duration"]),
            (NO, ("installed", "exampleDm"), ["names the driver 'exampleDm'", "did you mean 'exampleDmm'",
                                              "zuvarnok drivers"]),
            (NO, ("current", "exampleDm"), ["names the driver 'exampleDm'"]),
            (NO, ("supported", "exampleDm"), ["names the driver 'exampleDm'", "did you mean 'exampleDmm'"]),
            (NO, ("-J", "installed", "-o", "name", "exampleDm"), ["names the driver 'exampleDm'"]),
            (LIBRARY, ("resource", DRIVER, PXI_DEVICE_NAME.lower()),
             ["DEVICE_NOT_FOUND", f"did you mean '{PXI_DEVICE_NAME}'?", "compared exactly", "every driver"]),
            (LIBRARY, ("--root", MISSING, "installed", DRIVER),
             [f"root {MISSING} (from --root) does not exist", "zuvarnok doctor", "--debug"]),
            (LIBRARY, ("--root", deep, "installed", DRIVER),
             ["has no system/shared/zuVarnok folder", f"did you mean {self.root.path}?"]),
        ]
        for status, args, words in cases:
            with self.subTest(args=args):
                result = lister(*args, root=self.root)
                message = result.stderr.decode()
                self.assertEqual(result.returncode, status, message)
                self.assertEqual(result.stdout, b"")
                for word in words:
                    self.assertIn(word, message)
                self.assertNotIn("Component:", message, "the debug block needs --debug")

    def test_a_command_line_reads_the_same_whatever_follows_the_command(self) -> None:
        # The lister parses a line with the command it names alone and with
        # every command for help and mistakes: another command's name
        # after the first is an operand, help lists the command's columns.
        cases = [
            (USAGE, ("installed", DRIVER, "supported"), "too many operands for 'installed': supported"),
            (USAGE, ("--root", self.root.path, "supported", DRIVER, "doctor"), "too many operands for 'supported'"),
            (USAGE, ("-J", "--debug", "installed", DRIVER, "--all"), "unknown option '--all' for 'installed'"),
            (USAGE, ("--debug", "installd", DRIVER), "did you mean 'installed'?"),
        ]
        for status, args, words in cases:
            with self.subTest(args=args):
                result = lister(*args, root=self.root)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(words, result.stderr.decode())
        for args in (("installed", "--help"), ("--root", self.root.path, "supported", DRIVER, "-h")):
            with self.subTest(args=args):
                result = lister(*args, root=self.root)
                self.assertEqual(result.returncode, SUCCESS, result.stderr)
                self.assertIn("Columns (-o, any case):", result.stdout.decode())
        # A driver named like a command is a driver.
        named = lister("installed", "doctor", root=self.root)
        self.assertEqual(named.returncode, NO, named.stderr)
        self.assertIn("names the driver 'doctor'", named.stderr.decode())

    def test_the_root_is_named_with_its_source(self) -> None:
        for environment, source in ((MISSING, "(from ZU_RT_ROOT)"), ("", "(from the built-in default")):
            with self.subTest(ZU_RT_ROOT=environment):
                result = lister("installed", DRIVER, root=environment)
                self.assertEqual(result.returncode, LIBRARY)
                self.assertIn(source, result.stderr.decode())

    def test_the_debug_block_comes_with_debug(self) -> None:
        result = lister("--debug", "--root", MISSING, "installed", DRIVER, root=self.root)
        self.assertEqual(result.returncode, LIBRARY)
        for line in ("No driver registration files were found.", "Component: zuVarnok", "File: ", "Line: "):
            self.assertIn(line, result.stderr.decode())

    def test_short_json_and_durations_with_units(self) -> None:
        listing = lister("-J", "installed", DRIVER, root=self.root)
        self.assertEqual(listing.returncode, SUCCESS, listing.stderr)
        self.assertEqual(json.loads(listing.stdout)["count"], 1)
        for duration in ("200ms", "0.2s", "0.2"):
            with self.subTest(duration=duration):
                watched = lister("current", DRIVER, "--watch", "--interval", "50ms", "--timeout", duration,
                                 root=self.root)
                self.assertEqual(watched.returncode, SUCCESS, watched.stderr)

    def test_write_errors_name_their_cause(self) -> None:
        with open("/dev/full", "wb") as full:
            result = lister("installed", DRIVER, root=self.root, stdout=full)
        self.assertIn("No space left on device", result.stderr.decode())
        read, write = os.pipe()
        os.close(read)
        # SIGPIPE ignored, as a shell's "trap '' PIPE" leaves it: the write fails with EPIPE.
        result = lister("installed", DRIVER, root=self.root, stdout=write, restore_signals=False)
        os.close(write)
        self.assertIn("Broken pipe", result.stderr.decode())


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""An export --watch into a textfile directory of its own, and the test
case that starts one on a fresh sample root."""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from fleetfixture import LISTER, SampleRoot, parse


class Watcher:
    """An export --watch into a textfile directory of its own."""

    def __init__(self, root: SampleRoot, *options: str) -> None:
        self.directory = tempfile.mkdtemp(prefix="zu-textfile-")
        self.path = os.path.join(self.directory, "zuvarnok.prom")
        self.process = subprocess.Popen([LISTER, "--root", root.path, "export", "--watch", "--textfile",
                                         self.directory, *options])

    def read(self) -> bytes | None:
        try:
            with open(self.path, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return None

    def samples(self):
        return parse(self.read().decode())[1]

    def wait_for(self, condition, seconds: float = 20):
        """The first samples that meet the condition, within the time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            text = self.read()
            if text is not None and condition(parse(text.decode())[1]):
                return parse(text.decode())[1]
            time.sleep(0.02)
        raise AssertionError(f"not seen within {seconds} s: {self.read()!r}")

    def stop(self) -> int:
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=10)
        finally:
            self.process.kill()

    def cleanup(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)


class WatchCase(unittest.TestCase):
    """Each test gets a fresh sample root and watchers that end with it."""

    def setUp(self) -> None:
        self.root = SampleRoot()
        self.addCleanup(self.root.cleanup)

    def watch(self, *options: str) -> Watcher:
        watcher = Watcher(self.root, *options)
        self.addCleanup(watcher.cleanup)
        return watcher

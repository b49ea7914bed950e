# SPDX-License-Identifier: MIT
"""zuvarnok export --watch against a reader: 1,000 rewrites of the
textfile, and the reader never sees a partial one."""

from __future__ import annotations

import os
import threading
import unittest

from fleetfixture import FAMILIES, parse
from watchfixture import WatchCase


class AtomicRewriteTest(WatchCase):
    def test_a_reader_never_sees_a_partial_file(self) -> None:
        """1,000 rewrites against a reader that reads the file in a loop."""
        rewrites = 1000
        watcher = self.watch("--driver", "exampleDmm", "--interval", "0.001", "--min-interval", "0",
                             "--count", str(rewrites))
        seen: set[bytes] = set()
        faults: list[str] = []
        done = threading.Event()

        def reader() -> None:
            while not done.is_set() and len(faults) < 5:
                text = watcher.read()
                if text is None:
                    continue
                try:
                    families, _ = parse(text.decode())
                    if families != FAMILIES:
                        faults.append(f"families {families}")
                except (ValueError, UnicodeDecodeError) as error:
                    faults.append(f"{error}: {text[-200:]!r}")
                seen.add(text)

        thread = threading.Thread(target=reader)
        thread.start()
        try:
            self.assertEqual(watcher.process.wait(timeout=240), 0)
        finally:
            done.set()
            thread.join()
        self.assertEqual(faults, [])
        # The reader overlapped the rewrites, not only the last file.
        self.assertGreater(len(seen), 20)
        self.assertEqual(os.listdir(watcher.directory), ["zuvarnok.prom"])


if __name__ == "__main__":
    unittest.main()

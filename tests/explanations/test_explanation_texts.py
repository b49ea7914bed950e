# SPDX-License-Identifier: MIT
"""Every code the sources raise has a plain-English explanation text."""

from __future__ import annotations

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("ZUVARNOK_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
LISTER = os.environ.get("ZUVARNOK_CLI", "zuvarnok")
ERRORS = os.path.join(SOURCE, "examples", "root", "system", "errors")


def read(path: str) -> str:
    with open(path, encoding="utf-8") as file:
        return file.read()


def signed(value: int) -> int:
    return value - (1 << 32) if value >= 1 << 31 else value


def raised_codes() -> dict[int, str]:
    """Each code a raising site names, with one place that raises it."""
    sources = [path for pattern in ("src/**/*.cpp", "src/**/*.h", "src/**/*.lua")
               for path in glob.glob(os.path.join(SOURCE, pattern), recursive=True)]
    named = dict((name, int(value)) for name, value in re.findall(
        r"constexpr int32_t (k\w+) = (-?\d+);", read(os.path.join(SOURCE, "src/zuerr/Codes.h"))))
    codes: dict[int, str] = {}
    for path in sources:
        text = read(path)
        where = os.path.relpath(path, SOURCE)
        for name in re.findall(r"codes::(k\w+)", text):
            codes.setdefault(named[name], where)
        patterns = (r"constexpr int32_t k\w+ = (-\d+);", r"local k\w+ = (-\d+)\b",
                    r"(?:Failure|recordStandard|setCode)\([^,()]*?(-\d{4,})")
        for pattern in patterns:
            # Status codes start at -50000; smaller constants are other numbers.
            for value in re.findall(pattern, text):
                if int(value) <= -50000:
                    codes.setdefault(int(value), where)
    # The service's result codes reach callers unchanged, and so does every
    # code the public header names.
    service = read(os.path.join(SOURCE, "services/zusysapi/include/zusysapi.h"))
    for value in re.findall(r"static_cast<int32_t>\((0x8[0-9A-Fa-f]+)u\)", service):
        codes.setdefault(signed(int(value, 16)), "services/zusysapi/include/zusysapi.h")
    for value in re.findall(r"\(\(ViStatus\)(-\d+)\)", read(os.path.join(SOURCE, "include/zuVarnok.h"))):
        codes.setdefault(int(value), "include/zuVarnok.h")
    codes.pop(0, None)
    return codes


def explanations(directory: str, encoding: str) -> dict[int, str]:
    """An independent reader of the explanation files of one directory."""
    texts: dict[int, str] = {}
    for path in sorted(glob.glob(os.path.join(directory, "*.txt"))):
        with open(path, encoding=encoding) as file:
            lines = file.read().split("\n")
        assert lines[0].startswith('<?xml version="1.0"') and lines[1] == "<zudocument>", path
        at = 2
        while at < len(lines) and not lines[at].startswith("</zudocument>"):
            opening = re.match(r'<zuerror code="([-0-9A-Fa-fx]+)">', lines[at])
            if lines[at].startswith("<zucomment>"):
                at = lines.index("</zucomment>", at)
            elif opening:
                end = lines.index("</zuerror>", at)
                code = signed(int(opening.group(1), 0) & 0xFFFFFFFF)
                assert code not in texts, f"{path}: {code} twice"
                texts[code] = "\n".join(lines[at + 1:end]).strip("\r\n")
                at = end
            at += 1
    return texts


class ExplanationTextsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls) -> None:
        cls.codes = raised_codes()
        cls.english = explanations(os.path.join(ERRORS, "English"), "utf-8")
        cls.root = tempfile.mkdtemp(prefix="zu-explain-")
        shutil.copytree(os.path.join(SOURCE, "examples", "root"), cls.root, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("Shared Memory"))

    @classmethod
    def tearDownClass(cls) -> None:
        shutil.rmtree(cls.root, ignore_errors=True)

    def explain(self, code: int, language: str = "english") -> subprocess.CompletedProcess:
        return subprocess.run([LISTER, "explain", "--lang", language, "--", str(code)], capture_output=True,
                              text=True, env=dict(os.environ, ZU_RT_ROOT=self.root), timeout=60)

    def test_the_walk_finds_the_codes_of_every_kind(self) -> None:
        for code in (-250211, -250275, -52000, -52003, -52027, -52029, -1074097855, -50300, -2147467259):
            self.assertIn(code, self.codes)

    def test_every_raised_code_has_an_english_text(self) -> None:
        missing = {code: where for code, where in self.codes.items() if not self.english.get(code)}
        self.assertEqual(missing, {}, "codes raised without an explanation text (code: a place raising it)")

    def test_the_library_gives_each_text(self) -> None:
        for code in sorted(self.codes):
            with self.subTest(code=code):
                result = self.explain(code)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.rstrip("\n"), self.english[code])

    def test_the_embedded_table_and_the_files_agree(self) -> None:
        # The module's text block: "[code] message" after each line feed.
        table = read(os.path.join(SOURCE, "src/scripts/errors_eng.lua"))
        block = re.search(r"local messages = \[\[\n(.*?)\]\]", table, re.S).group(1)
        entries = re.findall(r"^\[(-?\d+)\] (.*?)(?=\n\[|\Z)", block, re.S | re.M)
        self.assertEqual(len(entries), 13)
        for code, message in entries:
            with self.subTest(code=code):
                self.assertEqual(self.english[int(code)], message)

    def test_french_texts_and_the_english_fallback(self) -> None:
        french = explanations(os.path.join(ERRORS, "French"), "cp1252")
        self.assertGreaterEqual(len(french), 3)
        for code, message in french.items():
            with self.subTest(code=code):
                self.assertIn(code, self.english)
                self.assertEqual(self.explain(code, "french").stdout.rstrip("\n"), message)
        untranslated = next(code for code in sorted(self.codes) if code not in french and code > -250000)
        self.assertEqual(self.explain(untranslated, "french").stdout.rstrip("\n"), self.english[untranslated])


if __name__ == "__main__":
    unittest.main()

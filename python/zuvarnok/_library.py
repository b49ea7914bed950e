# SPDX-License-Identifier: MIT
"""Loading libzuVarnok.so and calling it, with failures raised as exceptions."""

from __future__ import annotations

import ctypes
import enum
import os
import sys
import sysconfig
import threading
from typing import Any, Callable, Optional

# The runtime name (the soname); the unversioned link comes only with the
# development files.
LIBRARY_NAME = "libzuVarnok.so.0"
_ERROR_BUFFER_SIZE = 8192
_INT32_MIN, _INT32_MAX = -(1 << 31), (1 << 31) - 1

ViStatus = ctypes.c_int32
ViSession = ctypes.c_uint32
ViInt32 = ctypes.c_int32
ViBoolean = ctypes.c_uint16
ViString = ctypes.c_char_p


class Status(enum.IntEnum):
    """Status codes of the library (``zuvarnok explain CODE`` describes each)."""

    SUCCESS = 0
    INVALID_SESSION = -250200
    NULL_HANDLE = -250201
    INDEX_OUT_OF_RANGE = -250202
    ATTRIBUTE_NOT_FOUND = -250203
    DRIVER_VERSION_NOT_SET = -250204
    NULL_OUTPUT = -250205
    NULL_DRIVER = -250206
    WRONG_ATTRIBUTE_TYPE = -250207
    DEVICE_NOT_REGISTERED = -250210
    DEVICE_NOT_FOUND = -250211
    NO_REGISTRATION_FILES = -250275
    REGISTRATION_FILE_UNREADABLE = -250276
    MEMORY_FULL = -52000
    SOFTWARE_FAULT = -52003
    INVALID_PARAMETER = -52005
    RESOURCE_NOT_FOUND = -52006
    REGISTRATION_SYNTAX = -1074097855
    REGISTRATION_INVALID_CHARACTER = -1074097853
    DRIVER_VERSION_FILE_MISSING = -1074097807
    TRADITIONAL_DAQ = -50300
    NUMBERING_FULL = 250212


class ZuVarnokError(Exception):
    """A library call returned a negative status.

    ``code`` is the status, ``text`` the library's description of this failure
    (None when the library cannot give it), ``operation`` the failing function.
    """

    def __init__(self, code: int, text: Optional[str] = None, operation: Optional[str] = None) -> None:
        self.code = code
        self.text = text
        self.operation = operation
        super().__init__(code, text, operation)

    @property
    def name(self) -> Optional[str]:
        """The status's name (such as "DEVICE_NOT_FOUND"), None when unknown."""
        try:
            return Status(self.code).name
        except ValueError:
            return None

    def __str__(self) -> str:
        message = f"{self.operation or 'zuVarnok'} failed with status {self.code}"
        if self.name:
            message += f" ({self.name.lower().replace('_', ' ')})"
        if self.text:
            message += f": {self.text}"
        return message


class LibraryNotFoundError(OSError):
    """libzuVarnok.so.0 could not be loaded."""


# Tracebacks and reprs show the names users import.
for _public in (Status, ZuVarnokError, LibraryNotFoundError):
    _public.__module__ = "zuvarnok"


def decode(raw: bytes) -> str:
    """An attribute's bytes as text: UTF-8, each bad byte as U+FFFD."""
    return raw.decode("utf-8", errors="replace")


def decode_description(raw: bytes) -> str:
    """The library describes failures in the code page of English, 1252."""
    return raw.decode("cp1252", errors="replace")


def encode(text: Any, what: str) -> bytes:
    """A name for the library: str (as UTF-8) or bytes, without NUL."""
    if isinstance(text, str):
        raw = text.encode("utf-8")
    elif isinstance(text, (bytes, bytearray)):
        raw = bytes(text)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(text).__name__}")
    if b"\0" in raw:
        raise ValueError(f"{what} must not contain a NUL character")
    return raw


def int32(value: Any, what: str) -> int:
    """An integer argument that the library takes as a 32-bit signed number."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError(f"{what} {value} is out of the 32-bit range")
    return int(value)


_SIGNATURES: dict[str, list[Any]] = {
    "zuVarnok_OpenInstalledDevicesSession": [ViString, ctypes.POINTER(ViSession), ctypes.POINTER(ViInt32)],
    "zuVarnok_OpenSupportedDevicesSession": [ViString, ctypes.POINTER(ViSession), ctypes.POINTER(ViInt32)],
    "zuVarnok_GetInstalledDeviceAttributeViInt32": [ViSession, ViInt32, ViInt32, ctypes.POINTER(ViInt32)],
    "zuVarnok_GetInstalledDeviceAttributeViString": [ViSession, ViInt32, ViInt32, ViInt32, ctypes.c_char_p],
    "zuVarnok_IsConfigurationCurrent": [ViSession, ctypes.POINTER(ViBoolean)],
    "zuVarnok_CloseInstalledDevicesSession": [ViSession],
    "zuVarnok_GetVISAResourceName": [ViString, ViString, ViInt32, ctypes.c_char_p],
    "zuVarnok_GetExtendedErrorInfo": [ViInt32, ctypes.c_char_p],
}
# Each _Wirebench function takes its plain twin's parameters and an error buffer.
_WIREBENCH = (
    "zuVarnok_OpenInstalledDevicesSession",
    "zuVarnok_OpenSupportedDevicesSession",
    "zuVarnok_GetInstalledDeviceAttributeViInt32",
    "zuVarnok_GetInstalledDeviceAttributeViString",
    "zuVarnok_CloseInstalledDevicesSession",
)
for _name in _WIREBENCH:
    _SIGNATURES[_name + "_Wirebench"] = _SIGNATURES[_name] + [ViInt32, ctypes.c_char_p]


class Library:
    """The loaded library; functions it does not export are None."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.cdll = ctypes.CDLL(path)
        self.functions: dict[str, Optional[Callable[..., int]]] = {}
        for name, argtypes in _SIGNATURES.items():
            function = getattr(self.cdll, name, None)
            if function is not None:
                function.argtypes = argtypes
                function.restype = ViStatus
            self.functions[name] = function
        # The error store keeps the first failure of the process; once it
        # holds one, a plain function's description cannot be told apart.
        self._store_used = False
        self._lock = threading.Lock()

    def call(self, name: str, *args: Any) -> int:
        """Calls function ``name``; a negative status raises ZuVarnokError.

        Prefers the _Wirebench twin, which describes its own failure.
        """
        wirebench = self.functions.get(name + "_Wirebench")
        if wirebench is not None:
            error = ctypes.create_string_buffer(_ERROR_BUFFER_SIZE)
            status = wirebench(*args, _ERROR_BUFFER_SIZE - 1, error)
            if status < 0:
                raise ZuVarnokError(status, decode_description(error.value).rstrip() or None, name)
            return status
        function = self.functions[name]
        if function is None:
            raise LibraryNotFoundError(f"{self.path} does not export {name}")
        trusted = self._store_is_empty()
        status = function(*args)
        if status < 0:
            raise ZuVarnokError(status, self._stored_text(status) if trusted else None, name)
        return status

    def _store_is_empty(self) -> bool:
        describe = self.functions["zuVarnok_GetExtendedErrorInfo"]
        with self._lock:
            if describe is None or self._store_used:
                return False
            self._store_used = describe(0, None) != 0
            return not self._store_used

    def _stored_text(self, code: int) -> Optional[str]:
        describe = self.functions["zuVarnok_GetExtendedErrorInfo"]
        if describe is None:
            return None
        with self._lock:
            self._store_used = True
        needed = describe(0, None)
        if needed <= 0:
            return None
        buffer = ctypes.create_string_buffer(needed)
        if describe(needed, buffer) != code:
            return None  # another thread's failure got there first
        return decode_description(buffer.value).rstrip() or None

    def sized_text(self, name: str, *args: Any) -> str:
        """Calls a text output function with the size protocol: size first, then the text."""
        needed = self.call(name, *args, 0, None)
        for _ in range(3):
            buffer = ctypes.create_string_buffer(needed)
            needed = self.call(name, *args, needed, buffer)
            if needed == 0:
                return decode(buffer.value)
        raise ZuVarnokError(int(Status.SOFTWARE_FAULT), "the text kept changing its size", name)


_loaded: Optional[Library] = None
_load_lock = threading.Lock()


def _prefixes_of_package() -> list[str]:
    """The prefix the package is installed in (<prefix>/lib/pythonX.Y/...)."""
    parts = os.path.dirname(os.path.abspath(__file__)).split(os.sep)
    for at in range(len(parts) - 1, 0, -1):
        if parts[at].startswith("python") and parts[at - 1] in ("lib", "lib64"):
            prefix = os.sep.join(parts[:at - 1])
            # Debian's pip installs below <prefix>/local for a --prefix.
            if prefix.endswith(os.sep + "local"):
                return [prefix, prefix[: -len(os.sep + "local")]]
            return [prefix]
    return []


def _library_directories() -> list[str]:
    """Where an installed library is looked for: the package's own prefix,
    the interpreter's, then the usual prefixes, each with the multiarch
    directory Debian uses for the prefix /usr."""
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    prefixes = _prefixes_of_package() + [sys.prefix, "/usr/local", "/usr"]
    seen: list[str] = []
    for prefix in prefixes:
        if not prefix:
            continue
        for libdir in ("lib", os.path.join("lib", multiarch) if multiarch else "", "lib64"):
            if libdir and os.path.join(prefix, libdir) not in seen:
                seen.append(os.path.join(prefix, libdir))
    return seen


def _source_tree_libraries(package: str) -> list[str]:
    """The library a build of this source tree made: python/zuvarnok lies two
    levels below the top, and each preset builds into build/<preset>/lib."""
    top = os.path.dirname(os.path.dirname(package))
    if not os.path.exists(os.path.join(top, "CMakePresets.json")):
        return []
    return [os.path.join(top, "build", preset, "lib", LIBRARY_NAME) for preset in ("default", "asan", "tsan")]


def _candidates() -> list[str]:
    """Every place the library is looked for, in order; the last is the bare
    name, for the dynamic loader's own rules (LD_LIBRARY_PATH, the ld.so cache)."""
    explicit = os.environ.get("ZUVARNOK_LIBRARY")
    if explicit:
        return [explicit]
    package = os.path.dirname(os.path.abspath(__file__))
    found = [os.path.join(package, name) for name in (LIBRARY_NAME, "libzuVarnok.so")]
    found += _source_tree_libraries(package)
    found += [os.path.join(directory, LIBRARY_NAME) for directory in _library_directories()]
    return found + [LIBRARY_NAME]


def load_library(path: Optional[str] = None) -> Library:
    """Loads the library once and returns it.

    ``path``, else $ZUVARNOK_LIBRARY, else the library beside this package,
    else the one built in this source tree (build/<preset>/lib), else
    libzuVarnok.so.0 in the prefix this package is installed in, the
    interpreter's prefix, /usr/local or /usr, else by the dynamic loader's
    rules. Raises LibraryNotFoundError.
    """
    global _loaded
    with _load_lock:
        if _loaded is not None and path is None:
            return _loaded
        tried = []
        for candidate in [path] if path else _candidates():
            if os.sep in candidate and not os.path.exists(candidate):
                tried.append(f"  {candidate}: no such file")
                continue
            try:
                library = Library(candidate)
            except OSError as error:
                where = candidate if os.sep in candidate else f"{candidate} by the dynamic loader's rules"
                tried.append(f"  {where}: {error}")
                continue
            _loaded = library
            return library
        hint = "" if path else ("\nSet ZUVARNOK_LIBRARY to the library's path, or install the library"
                                " (cmake --install) into one of these places.")
        raise LibraryNotFoundError(f"cannot load {LIBRARY_NAME}; tried:\n" + "\n".join(tried) + hint)

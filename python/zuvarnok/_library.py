"""Loading libzuVarnok.so and calling it, with failures raised as exceptions."""

from __future__ import annotations

import ctypes
import enum
import os
import threading
from typing import Callable, Optional

LIBRARY_NAME = "libzuVarnok.so"
_ERROR_BUFFER_SIZE = 4096

ViStatus = ctypes.c_int32
ViSession = ctypes.c_uint32
ViInt32 = ctypes.c_int32
ViBoolean = ctypes.c_uint16
ViString = ctypes.c_char_p


class Status(enum.IntEnum):
    """Status codes of the library."""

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
    """libzuVarnok.so could not be loaded."""


def decode(raw: bytes) -> str:
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def encode(text: Optional[str]) -> Optional[bytes]:
    return None if text is None else text.encode("utf-8")


_SIGNATURES = {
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

    def call(self, name: str, *args) -> int:
        """Calls function ``name``; a negative status raises ZuVarnokError.

        Prefers the _Wirebench twin, which describes its own failure.
        """
        wirebench = self.functions.get(name + "_Wirebench")
        if wirebench is not None:
            error = ctypes.create_string_buffer(_ERROR_BUFFER_SIZE)
            status = wirebench(*args, _ERROR_BUFFER_SIZE - 1, error)
            if status < 0:
                raise ZuVarnokError(status, decode(error.value).rstrip() or None, name)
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
        with self._lock:
            self._store_used = True
        needed = describe(0, None)
        if needed <= 0:
            return None
        buffer = ctypes.create_string_buffer(needed)
        if describe(needed, buffer) != code:
            return None  # another thread's failure got there first
        return decode(buffer.value).rstrip() or None

    def sized_text(self, name: str, *args) -> str:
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


def _candidates() -> list[str]:
    explicit = os.environ.get("ZUVARNOK_LIBRARY")
    if explicit:
        return [explicit]
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
    return ([beside] if os.path.exists(beside) else []) + [LIBRARY_NAME]


def load_library(path: Optional[str] = None) -> Library:
    """Loads the library once and returns it.

    ``path``, else $ZUVARNOK_LIBRARY, else libzuVarnok.so beside this package,
    else libzuVarnok.so by the dynamic loader's rules. Raises LibraryNotFoundError.
    """
    global _loaded
    with _load_lock:
        if _loaded is not None and path is None:
            return _loaded
        reasons = []
        for candidate in [path] if path else _candidates():
            try:
                library = Library(candidate)
            except OSError as error:
                reasons.append(str(error))
                continue
            _loaded = library
            return library
        hint = "" if path else " (set ZUVARNOK_LIBRARY to the library's path)"
        raise LibraryNotFoundError(f"cannot load {LIBRARY_NAME}{hint}: " + "; ".join(reasons))

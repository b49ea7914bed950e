# SPDX-License-Identifier: MIT
"""Device-list sessions, devices and the helpers built on them."""

from __future__ import annotations

import ctypes
import dataclasses
import enum
import time
from typing import Any, Iterator, Optional, Union, overload

from ._library import Status, ViBoolean, ViInt32, ViSession, ZuVarnokError, encode, int32, load_library

Name = Union[str, bytes]
_UNKNOWN = -1  # the library's 0xFFFFFFFF


class Attribute(enum.IntEnum):
    """Attribute identifiers of a listed device."""

    DEVICE_NAME = 0
    MODEL_NAME = 1
    SERIAL_NUMBER = 2
    IVI_CLASS = 3
    SPECIFIC_DRIVER = 4
    DEVICE_GUID = 5
    DRIVER_VERSION = 6
    SLOT = 10
    CHASSIS = 11
    BUS = 12
    SOCKET = 13
    PRODUCT_ID = 14
    RESERVED_15 = 15
    DEVICE_NUMBER = 16
    SERVICE_VALUE_1 = 17
    SERVICE_VALUE_2 = 18
    FUNCTION = 20


class Kind(enum.Enum):
    INSTALLED = "installed"
    SUPPORTED = "supported"


@dataclasses.dataclass(frozen=True)
class Device:
    """One listed device, read once.

    A number the library reports as unknown (0xFFFFFFFF) is None, and so is
    ``driver_version`` when the library reports it as not set; the version is
    the version file's text without its trailing line end (the C getter keeps
    it: ``Session.get_string(index, Attribute.DRIVER_VERSION)``).
    ``product_id`` is unsigned. Text that is not UTF-8 has U+FFFD in place of
    each bad byte.
    """

    index: int
    name: str
    model: str
    serial_number: str
    ivi_class: str
    specific_driver: str
    guid: str
    driver_version: Optional[str]
    slot: Optional[int]
    chassis: Optional[int]
    bus: Optional[int]
    socket: Optional[int]
    product_id: int
    device_number: Optional[int]
    function: Optional[int]
    service_value_1: Optional[int]
    service_value_2: Optional[int]
    driver: str = dataclasses.field(default="", repr=False, compare=False)

    @property
    def resource_name(self) -> str:
        """The VISA resource name of this installed device ("PXI2::13::INSTR").

        Raises ZuVarnokError (DEVICE_NOT_FOUND) for a device that is not
        installed, such as one of a supported-devices session."""
        return resource_name(self.driver, self.name)

    def as_dict(self) -> dict[str, Any]:
        """The values under the names the lister's JSON uses (None is null)."""
        values = dataclasses.asdict(self)
        values.pop("driver")
        return values


_OPEN = {
    Kind.INSTALLED: "zuVarnok_OpenInstalledDevicesSession",
    Kind.SUPPORTED: "zuVarnok_OpenSupportedDevicesSession",
}


def _known(value: int) -> Optional[int]:
    return None if value == _UNKNOWN else value


class Session:
    """An open device-list session; use it as a context manager or call close().

    ``len(session)``, ``session[i]`` (negative indices count from the end),
    ``session[i:j]`` (a list) and iteration read the devices."""

    def __init__(self, driver: Name, kind: Kind = Kind.INSTALLED) -> None:
        self._handle: Optional[int] = None
        raw = encode(driver, "driver")
        if not isinstance(kind, Kind):
            raise TypeError(f"kind must be a zuvarnok.Kind, not {type(kind).__name__}")
        self._library = load_library()
        self.driver: str = raw.decode("utf-8", errors="replace")
        self.kind = kind
        handle = ViSession(0)
        count = ViInt32(0)
        self._library.call(_OPEN[kind], raw, ctypes.byref(handle), ctypes.byref(count))
        self._handle = handle.value
        self.count: int = count.value

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{self.count} devices"
        return f"<zuvarnok.Session {self.kind.value} {self.driver!r}: {state}>"

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # nothing to report to at collection time
            pass

    @property
    def closed(self) -> bool:
        return self._handle is None

    def close(self) -> None:
        """Closes the session; closing twice does nothing."""
        if self._handle is not None:
            handle, self._handle = self._handle, None
            self._library.call("zuVarnok_CloseInstalledDevicesSession", handle)

    def _open_handle(self) -> int:
        if self._handle is None:
            raise ValueError("the session is closed")
        return self._handle

    def get_int(self, index: int, attribute: int) -> int:
        """Reads an integer attribute of device ``index`` (the signed bit pattern, -1 for unknown)."""
        value = ViInt32(0)
        self._library.call("zuVarnok_GetInstalledDeviceAttributeViInt32", self._open_handle(),
                           int32(index, "index"), int32(attribute, "attribute"), ctypes.byref(value))
        return value.value

    def get_string(self, index: int, attribute: int) -> str:
        """Reads a text attribute of device ``index`` as the library gives it."""
        return self._library.sized_text("zuVarnok_GetInstalledDeviceAttributeViString", self._open_handle(),
                                        int32(index, "index"), int32(attribute, "attribute"))

    def is_configuration_current(self) -> bool:
        """Whether the devices listed are still the ones installed."""
        current = ViBoolean(0)
        self._library.call("zuVarnok_IsConfigurationCurrent", self._open_handle(), ctypes.byref(current))
        return current.value != 0

    def wait_for_change(self, timeout: Optional[float] = None, interval: float = 0.1) -> bool:
        """Waits until the configuration is no longer current: True when it
        changed, False when ``timeout`` seconds (None: no limit) passed first."""
        for value, what in ((timeout, "timeout"), (interval, "interval")):
            if value is not None and (isinstance(value, bool) or not isinstance(value, (int, float))):
                raise TypeError(f"{what} must be a number of seconds, not {type(value).__name__}")
        if timeout is not None and timeout < 0:
            raise ValueError("timeout must not be negative")
        if not interval > 0:
            raise ValueError("interval must be positive")
        deadline = None if timeout is None else time.monotonic() + timeout
        while self.is_configuration_current():
            left = None if deadline is None else deadline - time.monotonic()
            if left is not None and left <= 0:
                return False
            time.sleep(interval if left is None else min(interval, left))
        return True

    def _driver_version(self, index: int) -> Optional[str]:
        try:
            return self.get_string(index, Attribute.DRIVER_VERSION).rstrip("\r\n")
        except ZuVarnokError as error:
            if error.code == Status.DRIVER_VERSION_NOT_SET:
                return None
            raise

    def device(self, index: int) -> Device:
        """Reads every attribute of device ``index``."""
        int32(index, "index")

        def text(attribute: Attribute) -> str:
            return self.get_string(index, attribute)

        def number(attribute: Attribute) -> Optional[int]:
            return _known(self.get_int(index, attribute))

        return Device(
            index=index,
            name=text(Attribute.DEVICE_NAME),
            model=text(Attribute.MODEL_NAME),
            serial_number=text(Attribute.SERIAL_NUMBER),
            ivi_class=text(Attribute.IVI_CLASS),
            specific_driver=text(Attribute.SPECIFIC_DRIVER),
            guid=text(Attribute.DEVICE_GUID),
            driver_version=self._driver_version(index),
            slot=number(Attribute.SLOT),
            chassis=number(Attribute.CHASSIS),
            bus=number(Attribute.BUS),
            socket=number(Attribute.SOCKET),
            product_id=self.get_int(index, Attribute.PRODUCT_ID) & 0xFFFFFFFF,
            device_number=number(Attribute.DEVICE_NUMBER),
            function=number(Attribute.FUNCTION),
            service_value_1=number(Attribute.SERVICE_VALUE_1),
            service_value_2=number(Attribute.SERVICE_VALUE_2),
            driver=self.driver,
        )

    def devices(self) -> list[Device]:
        return [self.device(index) for index in range(self.count)]

    def __len__(self) -> int:
        return self.count

    def __iter__(self) -> Iterator[Device]:
        return iter(self.devices())

    @overload
    def __getitem__(self, index: int) -> Device: ...

    @overload
    def __getitem__(self, index: slice) -> list[Device]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[Device, list[Device]]:
        if isinstance(index, slice):
            return [self.device(i) for i in range(*index.indices(self.count))]
        if isinstance(index, bool) or not isinstance(index, int):
            raise TypeError(f"device indices must be int or slice, not {type(index).__name__}")
        if not -self.count <= index < self.count:
            raise IndexError(f"device index {index} out of range for {self.count} devices")
        return self.device(index % self.count)


def installed(driver: Name) -> Session:
    """Opens a session listing the installed devices of ``driver`` ("" for every driver)."""
    return Session(driver, Kind.INSTALLED)


def supported(driver: Name) -> Session:
    """Opens a session listing the devices ``driver`` supports, installed or not."""
    return Session(driver, Kind.SUPPORTED)


def resource_name(driver: Name, device: Name) -> str:
    """The VISA resource name of the installed device named ``device`` (compared exactly)."""
    return load_library().sized_text("zuVarnok_GetVISAResourceName", encode(driver, "driver"),
                                     encode(device, "device"))


class NoDeviceError(LookupError):
    """find_device found no installed device that matches."""


def find_device(driver: Name, model: Optional[str] = None) -> Device:
    """The first installed device of ``driver`` (with model ``model`` when given).

    Raises NoDeviceError when none matches, so a test can skip.
    """
    with installed(driver) as session:
        devices = session.devices()
    for device in devices:
        if model is None or device.model == model:
            return device
    name = driver if isinstance(driver, str) else driver.decode("utf-8", errors="replace")
    wanted = f"{name} device" + (f" with model {model!r}" if model is not None else "")
    found = ", ".join(sorted({d.model for d in devices})) or "none"
    raise NoDeviceError(f"no installed {wanted} (installed models: {found})")


for _public in (Attribute, Kind, Device, Session, NoDeviceError):
    _public.__module__ = "zuvarnok"

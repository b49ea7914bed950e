"""Device-list sessions, devices and the helpers built on them."""

from __future__ import annotations

import ctypes
import dataclasses
import enum
from typing import Iterator, Optional

from ._library import Status, ViBoolean, ViInt32, ViSession, ZuVarnokError, encode, load_library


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
    """One listed device. Integers are as the library reads them: -1 means
    unknown; ``product_id`` is unsigned. ``driver_version`` is None when the
    library reports it as not set."""

    index: int
    name: str
    model: str
    serial_number: str
    ivi_class: str
    specific_driver: str
    guid: str
    driver_version: Optional[str]
    slot: int
    chassis: int
    bus: int
    socket: int
    product_id: int
    device_number: int
    function: int
    service_value_1: int
    service_value_2: int


_OPEN = {
    Kind.INSTALLED: "zuVarnok_OpenInstalledDevicesSession",
    Kind.SUPPORTED: "zuVarnok_OpenSupportedDevicesSession",
}


class Session:
    """An open device-list session; use it as a context manager or call close()."""

    def __init__(self, driver: Optional[str], kind: Kind = Kind.INSTALLED) -> None:
        self._handle: Optional[int] = None
        self._library = load_library()
        self.driver = driver
        self.kind = kind
        handle = ViSession(0)
        count = ViInt32(0)
        self._library.call(_OPEN[kind], encode(driver), ctypes.byref(handle), ctypes.byref(count))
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
        """Reads an integer attribute of device ``index`` (the signed bit pattern)."""
        value = ViInt32(0)
        self._library.call(
            "zuVarnok_GetInstalledDeviceAttributeViInt32", self._open_handle(), index, attribute, ctypes.byref(value)
        )
        return value.value

    def get_string(self, index: int, attribute: int) -> str:
        """Reads a text attribute of device ``index``."""
        return self._library.sized_text(
            "zuVarnok_GetInstalledDeviceAttributeViString", self._open_handle(), index, attribute
        )

    def is_configuration_current(self) -> bool:
        """Whether the devices listed are still the ones installed."""
        current = ViBoolean(0)
        self._library.call("zuVarnok_IsConfigurationCurrent", self._open_handle(), ctypes.byref(current))
        return current.value != 0

    def _driver_version(self, index: int) -> Optional[str]:
        try:
            return self.get_string(index, Attribute.DRIVER_VERSION)
        except ZuVarnokError as error:
            if error.code == Status.DRIVER_VERSION_NOT_SET:
                return None
            raise

    def device(self, index: int) -> Device:
        """Reads every attribute of device ``index``."""
        text = lambda attribute: self.get_string(index, attribute)  # noqa: E731
        number = lambda attribute: self.get_int(index, attribute)  # noqa: E731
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
            product_id=number(Attribute.PRODUCT_ID) & 0xFFFFFFFF,
            device_number=number(Attribute.DEVICE_NUMBER),
            function=number(Attribute.FUNCTION),
            service_value_1=number(Attribute.SERVICE_VALUE_1),
            service_value_2=number(Attribute.SERVICE_VALUE_2),
        )

    def devices(self) -> list[Device]:
        return [self.device(index) for index in range(self.count)]

    def __len__(self) -> int:
        return self.count

    def __iter__(self) -> Iterator[Device]:
        return iter(self.devices())

    def __getitem__(self, index: int) -> Device:
        if not -self.count <= index < self.count:
            raise IndexError(f"device index {index} out of range for {self.count} devices")
        return self.device(index % self.count)


def installed(driver: Optional[str]) -> Session:
    """Opens a session listing the installed devices of ``driver``."""
    return Session(driver, Kind.INSTALLED)


def supported(driver: Optional[str]) -> Session:
    """Opens a session listing the devices ``driver`` supports, installed or not."""
    return Session(driver, Kind.SUPPORTED)


def resource_name(driver: Optional[str], device: Optional[str]) -> str:
    """The VISA resource name of the installed device named ``device``."""
    return load_library().sized_text("zuVarnok_GetVISAResourceName", encode(driver), encode(device))


class NoDeviceError(LookupError):
    """find_device found no installed device that matches."""


def find_device(driver: str, model: Optional[str] = None) -> Device:
    """The first installed device of ``driver`` (with model ``model`` when given).

    Raises NoDeviceError when none matches, so a test can skip.
    """
    with installed(driver) as session:
        devices = session.devices()
    for device in devices:
        if model is None or device.model == model:
            return device
    wanted = f"{driver} device" + (f" with model {model!r}" if model is not None else "")
    found = ", ".join(sorted({d.model for d in devices})) or "none"
    raise NoDeviceError(f"no installed {wanted} (installed models: {found})")

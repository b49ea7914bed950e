"""Python binding of libzuVarnok.so: installed and supported devices of a driver.

    import zuvarnok
    with zuvarnok.installed("exampleDmm") as session:
        for device in session:
            print(device.name, device.model, zuvarnok.resource_name("exampleDmm", device.name))
"""

from ._library import LibraryNotFoundError, Status, ZuVarnokError, load_library
from ._session import (
    Attribute,
    Device,
    Kind,
    NoDeviceError,
    Session,
    find_device,
    installed,
    resource_name,
    supported,
)

__all__ = [
    "Attribute",
    "Device",
    "Kind",
    "LibraryNotFoundError",
    "NoDeviceError",
    "Session",
    "Status",
    "ZuVarnokError",
    "find_device",
    "installed",
    "load_library",
    "resource_name",
    "supported",
]

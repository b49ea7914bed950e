# SPDX-License-Identifier: MIT
"""Python binding of libzuVarnok.so: installed and supported devices of a driver.

    import zuvarnok
    with zuvarnok.installed("exampleDmm") as session:
        for device in session:
            print(device.name, device.model, device.resource_name)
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
from ._version import __version__

__all__ = [
    "Attribute",
    "Device",
    "Kind",
    "LibraryNotFoundError",
    "NoDeviceError",
    "Session",
    "Status",
    "ZuVarnokError",
    "__version__",
    "find_device",
    "installed",
    "load_library",
    "resource_name",
    "supported",
]

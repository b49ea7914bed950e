# SPDX-License-Identifier: MIT
"""The binding's version: the library's (ZUVARNOK_VERSION in zuVarnok.h)."""

__version__ = "0.1.0"

# SPDX-License-Identifier: MIT
"""The binding against the library just built and a temporary root."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import textwrap
import unittest

import zuvarnok
from zuvarnok import Attribute, Status

from rootfixture import DRIVER, PRODUCTS, PXI_DEVICE_NAME, PXI_DEVICE_RESOURCE, TempRoot, skip_unless_listed

_root: TempRoot


def setUpModule() -> None:
    global _root
    _root = TempRoot()
    os.environ["ZU_RT_ROOT"] = _root.path


def tearDownModule() -> None:
    _root.cleanup()


def run_python(script: str, **environment: str | None) -> subprocess.CompletedProcess:
    """Runs a script in a fresh process, with the package importable.

    For what the library keeps per process: the error store's first failure,
    and configuration services that stay with the root they started under.
    """
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(zuvarnok.__file__)))
    # A caller's value replaces the default; None removes the variable.
    for key, value in environment.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return subprocess.run([sys.executable, "-c", textwrap.dedent(script)], env=env, capture_output=True,
                          text=True, timeout=120)


class SupportedSessionTest(unittest.TestCase):
    def test_lists_every_registered_product_in_order(self) -> None:
        with zuvarnok.supported(DRIVER) as session:
            skip_unless_listed(self, len(session), "supported devices")
            devices = list(session)
            self.assertEqual(session[-1], devices[-1])
            self.assertEqual((session[1:], session[::-1], session[5:9]), (devices[1:], devices[::-1], []))
            self.assertEqual(session.get_int(0, Attribute.SLOT), -1)
            self.assertTrue(session.is_configuration_current())
        self.assertEqual([(d.product_id, d.model) for d in devices], PRODUCTS)
        self.assertEqual([d.index for d in devices], [0, 1, 2])
        for device in devices:
            with self.subTest(model=device.model):
                self.assertEqual((device.name, device.serial_number, device.guid), ("N/A", "N/A", ""))
                self.assertEqual((device.ivi_class, device.specific_driver), ("IviDmm", DRIVER))
                # Not set in supported sessions: empty text, not an error.
                self.assertEqual(device.driver_version, "")
                # Unknown numbers are None (the raw getter gives the bit pattern, -1).
                self.assertEqual({device.slot, device.chassis, device.bus, device.socket, device.device_number,
                                  device.function}, {None})

    def test_empty_driver_name_lists_each_product_once(self) -> None:
        with zuvarnok.supported("") as session:
            skip_unless_listed(self, len(session), "supported devices")
            self.assertEqual([d.product_id for d in session], [product for product, _ in PRODUCTS])

    def test_unknown_driver_lists_nothing(self) -> None:
        for open_session in (zuvarnok.installed, zuvarnok.supported):
            with self.subTest(open_session.__name__), open_session("noSuchDriver") as session:
                self.assertEqual((len(session), session.devices()), (0, []))
                with self.assertRaises(IndexError):
                    session[0]

    def test_a_closed_session_refuses_reads_and_closes_again_quietly(self) -> None:
        with zuvarnok.supported(DRIVER) as session:
            self.assertFalse(session.closed)
        self.assertTrue(session.closed)
        session.close()
        with self.assertRaises(ValueError):
            session.get_int(0, Attribute.SLOT)


class InstalledSessionTest(unittest.TestCase):
    def test_finds_the_device_and_its_resource_name(self) -> None:
        try:
            device = zuvarnok.find_device(DRIVER, model="Model-100")
        except zuvarnok.NoDeviceError:
            self.skipTest("the library lists no installed devices yet; the test runs once it does")
        self.assertEqual((device.name, device.serial_number, device.product_id), (PXI_DEVICE_NAME, "01A1C0DE", 0x1A1))
        self.assertEqual((device.slot, device.bus, device.socket), (3, 2, 13))
        self.assertEqual(device.guid, "{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}")
        self.assertEqual((device.ivi_class, device.specific_driver), ("IviDmm", DRIVER))
        self.assertIsNone(device.driver_version, "no version file")
        self.assertEqual(zuvarnok.resource_name(DRIVER, device.name), PXI_DEVICE_RESOURCE)
        self.assertEqual(device.resource_name, PXI_DEVICE_RESOURCE)
        self.assertEqual(device.as_dict()["slot"], 3)
        with zuvarnok.installed(DRIVER) as session:
            self.assertTrue(session.is_configuration_current())
            self.assertFalse(session.wait_for_change(timeout=0))

    def test_driver_version_from_the_version_file(self) -> None:
        # Without its line end; the raw getter keeps the bytes. Not UTF-8:
        # U+FFFD for the bad byte, so the values always encode as JSON.
        for content, shown in ((b"1.2.3\r\n", "1.2.3"), (b"caf\xe9\n", "caf\ufffd")):
            with self.subTest(content=content):
                versioned = TempRoot()
                with open(versioned.write("system/shared/zuVarnok/version/EXAMPLE-DMM.txt", ""), "wb") as file:
                    file.write(content)
                result = run_python("""
                    import json, zuvarnok
                    with zuvarnok.installed("exampleDmm") as session:
                        print(json.dumps([[device.driver_version, session.get_string(device.index, 6)]
                                          for device in session]))
                    """, ZU_RT_ROOT=versioned.path)
                versioned.cleanup()
                self.assertEqual(result.returncode, 0, result.stderr)
                versions = json.loads(result.stdout)
                skip_unless_listed(self, len(versions), "installed devices")
                self.assertEqual(versions, [[shown, content.decode("utf-8", errors="replace")]] * len(versions))

    def test_wait_for_change_sees_a_new_device(self) -> None:
        watched = TempRoot()
        result = run_python("""
            import os, threading, time, zuvarnok
            root = os.environ["ZU_RT_ROOT"]
            with zuvarnok.installed("exampleDmm") as session:
                stop = threading.Event()
                def add_devices():
                    # Until the session notices, whatever second it opened in.
                    number = 0
                    while not stop.wait(0.3):
                        number += 1
                        with open(os.path.join(root, "system/zusysapi/devices", f"new{number}.ini"), "w") as file:
                            file.write(open(os.path.join(root, "system/zusysapi/devices/pxi1-slot3.ini")).read())
                threading.Thread(target=add_devices, daemon=True).start()
                print(session.wait_for_change(timeout=60))
                stop.set()
            """, ZU_RT_ROOT=watched.path)
        watched.cleanup()
        self.assertEqual((result.returncode, result.stdout), (0, "True\n"), result.stderr)

    def test_a_changed_configuration_is_no_longer_current(self) -> None:
        daq = TempRoot(devices=False)
        daq.write("system/shared/zuVarnok/exampleDaq.mir",
                  "(driverRegistration ((version 1) (namesToMatch (exampleDaq)) (specificDriver exampleDaq)"
                  " (products ((TraditionalDAQDevices (0x24C PXI-K40))))))\n")
        daq.write("system/zuicfq32/devices.ini",
                  "[device]\ndevice_number = 1\nproduct_type = 588\nmodel = PXI-K40\nselected = 1\n")
        result = run_python("""
            import os, zuvarnok
            with zuvarnok.installed("exampleDaq") as session:
                before = session.is_configuration_current()
                with open(os.path.join(os.environ["ZU_RT_ROOT"], "system/zuicfq32/devices.ini"), "a") as file:
                    file.write("slot = 4\\n")
                print(len(session), before, session.is_configuration_current())
            """, ZU_RT_ROOT=daq.path)
        daq.cleanup()
        self.assertEqual(result.returncode, 0, result.stderr)
        count, before, after = result.stdout.split()
        skip_unless_listed(self, int(count), "traditional DAQ devices")
        self.assertEqual((before, after), ("True", "False"))

    def test_no_matching_device_raises(self) -> None:
        for driver, model in ((DRIVER, "Model-999"), ("noSuchDriver", None)):
            with self.subTest(driver=driver, model=model), self.assertRaisesRegex(zuvarnok.NoDeviceError, driver):
                zuvarnok.find_device(driver, model)


class FailureTest(unittest.TestCase):
    def assertFails(self, code: Status, call, *args) -> zuvarnok.ZuVarnokError:
        with self.assertRaises(zuvarnok.ZuVarnokError) as caught:
            call(*args)
        error = caught.exception
        self.assertEqual((error.code, error.name), (code, code.name))
        self.assertIn(str(int(code)), str(error))
        self.assertTrue(error.operation.startswith("zuVarnok_"))
        return error

    def test_arguments_of_the_wrong_type_or_value(self) -> None:
        with zuvarnok.supported(DRIVER) as session:
            cases = [
                (TypeError, zuvarnok.installed, None),
                (TypeError, zuvarnok.supported, 42),
                (TypeError, zuvarnok.resource_name, None, PXI_DEVICE_NAME),
                (TypeError, zuvarnok.resource_name, DRIVER, None),
                (ValueError, zuvarnok.installed, "example\0Dmm"),
                (ValueError, zuvarnok.resource_name, DRIVER, b"PXI1\0Slot3"),
                (TypeError, session.get_int, "0", Attribute.SLOT),
                (TypeError, session.get_int, True, Attribute.SLOT),
                (TypeError, session.get_string, 0, 1.0),
                (ValueError, session.get_int, 1 << 31, Attribute.SLOT),
                (ValueError, session.get_string, 0, -(1 << 31) - 1),
                (ValueError, session.get_int, 1 << 32, Attribute.SLOT),  # would wrap to 0
                (TypeError, session.__getitem__, "1"),
                (TypeError, session.wait_for_change, "1"),
                (ValueError, session.wait_for_change, -1),
            ]
            for error, call, *args in cases:
                with self.subTest(call=call.__name__, args=args), self.assertRaises(error):
                    call(*args)

    def test_bad_arguments(self) -> None:
        cases = [
            (Status.DEVICE_NOT_FOUND, zuvarnok.resource_name, DRIVER, "NoSuchDevice"),
            # Device names compare with case.
            (Status.DEVICE_NOT_FOUND, zuvarnok.resource_name, DRIVER, PXI_DEVICE_NAME.lower()),
        ]
        for code, call, *args in cases:
            with self.subTest(call=call.__name__, args=args):
                self.assertFails(code, call, *args)

    def test_bad_reads(self) -> None:
        with zuvarnok.supported(DRIVER) as session:
            self.assertFails(Status.INDEX_OUT_OF_RANGE, session.get_string, len(session), Attribute.MODEL_NAME)
            # -1 is below the count, and names no device.
            self.assertFails(Status.ATTRIBUTE_NOT_FOUND, session.get_int, -1, Attribute.SLOT)
            skip_unless_listed(self, len(session), "supported devices")
            self.assertFails(Status.ATTRIBUTE_NOT_FOUND, session.get_string, 0, 19)
            self.assertFails(Status.WRONG_ATTRIBUTE_TYPE, session.get_int, 0, Attribute.DEVICE_NAME)
            self.assertFails(Status.WRONG_ATTRIBUTE_TYPE, session.get_string, 0, Attribute.SLOT)

    def test_root_without_registration_files(self) -> None:
        empty = TempRoot(registration=False)
        os.environ["ZU_RT_ROOT"] = empty.path
        try:
            for open_session in (zuvarnok.installed, zuvarnok.supported):
                with self.subTest(open_session.__name__):
                    self.assertFails(Status.NO_REGISTRATION_FILES, open_session, DRIVER)
        finally:
            os.environ["ZU_RT_ROOT"] = _root.path
            empty.cleanup()


class ErrorTextTest(unittest.TestCase):
    def test_each_failure_gets_its_own_description_or_none(self) -> None:
        # Only the process's first failure can be described through the store.
        result = run_python("""
            import ctypes, json, zuvarnok
            # Reads every driver version, which is not set: expected, so it
            # must not take the store's place.
            with zuvarnok.installed("exampleDmm") as session:
                versions = [device.driver_version for device in session]
            library = zuvarnok.load_library()
            calls = [lambda: zuvarnok.resource_name("exampleDmm", "NoSuchDevice"),
                     lambda: library.sized_text("zuVarnok_GetVISAResourceName", None, b"x"),
                     lambda: library.call("zuVarnok_OpenInstalledDevicesSession", None,
                                          ctypes.byref(ctypes.c_uint32()), ctypes.byref(ctypes.c_int32()))]
            failures = []
            for call in calls:
                try:
                    call()
                except zuvarnok.ZuVarnokError as error:
                    failures.append([error.code, error.text])
            functions = zuvarnok.load_library().functions
            print(json.dumps({"failures": failures, "versions": versions,
                              "extended": functions["zuVarnok_GetExtendedErrorInfo"] is not None,
                              "wirebench": functions["zuVarnok_OpenInstalledDevicesSession_Wirebench"] is not None}))
            """)
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(set(report["versions"]), {None} if report["versions"] else set())
        (first, first_text), (second, second_text), (third, third_text) = report["failures"]
        self.assertEqual([first, second, third], [Status.DEVICE_NOT_FOUND, Status.NULL_DRIVER, Status.NULL_DRIVER])
        self.assertEqual(bool(first_text), report["extended"])
        self.assertIsNone(second_text, "the store describes the first failure, not this one")
        # Opens go through the _Wirebench twin, which describes each failure.
        self.assertEqual(bool(third_text), report["wirebench"])


class PackageTest(unittest.TestCase):
    def test_version_is_the_headers(self) -> None:
        header = os.path.join(os.path.dirname(__file__), "..", "..", "include", "zuVarnok.h")
        with open(header, encoding="utf-8") as file:
            version = re.search(r'#define ZUVARNOK_VERSION "(.*)"', file.read()).group(1)
        self.assertEqual(zuvarnok.__version__, version)

    def test_typed_with_public_names(self) -> None:
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(zuvarnok.__file__), "py.typed")))
        for name in zuvarnok.__all__:
            value = getattr(zuvarnok, name)
            if isinstance(value, type):
                with self.subTest(name):
                    self.assertEqual(f"{value.__module__}.{value.__qualname__}", f"zuvarnok.{name}")
        result = run_python("""
            import zuvarnok
            zuvarnok.resource_name("exampleDmm", "NoSuchDevice")
            """)
        self.assertIn("zuvarnok.ZuVarnokError: zuVarnok_GetVISAResourceName failed", result.stderr)


class LoadingTest(unittest.TestCase):
    SCRIPT = """
        import zuvarnok
        try:
            zuvarnok.supported("exampleDmm")
        except zuvarnok.LibraryNotFoundError as error:
            print(error)
        else:
            print("loaded")
        """

    def test_library_named_by_the_environment_is_missing(self) -> None:
        missing = os.path.join(_root.path, "nowhere", "libzuVarnok.so")
        result = run_python(self.SCRIPT, ZUVARNOK_LIBRARY=missing)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(missing, result.stdout)

    def test_library_not_found_by_the_loader_names_the_variable(self) -> None:
        # A copy of the package outside the source tree, which would find its build.
        package = os.path.join(_root.path, "elsewhere", "zuvarnok")
        shutil.copytree(os.path.dirname(zuvarnok.__file__), package)
        result = run_python(self.SCRIPT, ZUVARNOK_LIBRARY=None, LD_LIBRARY_PATH=None,
                            PYTHONPATH=os.path.dirname(package))
        self.assertEqual(result.returncode, 0, result.stderr)
        if result.stdout.strip() == "loaded":
            self.skipTest("libzuVarnok.so is installed where the loader finds it")
        self.assertIn("ZUVARNOK_LIBRARY", result.stdout)
        # Every place tried, each with why it did not load.
        for place in (os.path.join(package, "libzuVarnok.so.0") + ": no such file",
                      "/usr/lib/libzuVarnok.so.0: no such file",
                      "/usr/local/lib/libzuVarnok.so.0: no such file",
                      "libzuVarnok.so.0 by the dynamic loader's rules: "):
            self.assertIn(place, result.stdout)

    def test_the_source_tree_finds_its_build_without_the_variable(self) -> None:
        source = os.path.dirname(os.path.dirname(os.path.abspath(zuvarnok.__file__)))
        result = run_python("""
            import zuvarnok
            print(zuvarnok.load_library().path)
            """, ZUVARNOK_LIBRARY=None, LD_LIBRARY_PATH=None, PYTHONPATH=source)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(os.path.join(os.path.dirname(source), "build", "")), result.stdout)

    def test_library_beside_the_package_is_found_without_the_variable(self) -> None:
        package = os.path.join(_root.path, "site", "zuvarnok")
        shutil.copytree(os.path.dirname(zuvarnok.__file__), package)
        beside = os.path.join(package, "libzuVarnok.so.0")
        os.symlink(zuvarnok.load_library().path, beside)
        result = run_python("""
            import zuvarnok
            print(zuvarnok.load_library().path)
            """, ZUVARNOK_LIBRARY=None, LD_LIBRARY_PATH=None, PYTHONPATH=os.path.dirname(package))
        self.assertEqual((result.returncode, result.stdout.strip()), (0, beside), result.stderr)

    def test_a_failed_explicit_load_keeps_the_loaded_library(self) -> None:
        loaded = zuvarnok.load_library()
        with self.assertRaises(zuvarnok.LibraryNotFoundError):
            zuvarnok.load_library(os.path.join(_root.path, "libzuVarnok.so"))
        self.assertIs(zuvarnok.load_library(), loaded)


if __name__ == "__main__":
    unittest.main()

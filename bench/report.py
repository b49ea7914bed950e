#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every benchmark program and prints one table: each operation beside
its floor measured in the same program run, the minimum and the median
over the repetitions of both, the ratio of the medians, the goal, and
whether the goal is met (judged on the medians; the minimum is what a busy
machine disturbs least, the median what a user meets)."""

import argparse
import json
import os
import platform
import subprocess
import sys


def run(build, program, args, repetitions, min_time):
    command = [os.path.join(build, "bin", program), *args,
               "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}",
               f"--benchmark_min_time={min_time}",
               "--benchmark_enable_random_interleaving=true"]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{program} failed:\n{done.stderr}")
    results = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        if entry.get("error_occurred"):
            results.setdefault(entry["run_name"], {"error": entry.get("error_message", "failed")})
            continue
        seconds = entry["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
        best = results.setdefault(entry["run_name"], {"seconds": seconds, "entry": entry, "all": []})
        if "seconds" in best and seconds < best["seconds"]:
            best.update(seconds=seconds, entry=entry)
        best.setdefault("all", []).append(seconds)
    for value in results.values():
        if value.get("all"):
            ordered = sorted(value["all"])
            value["median"] = ordered[len(ordered) // 2]
    return results


def show_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, operation, time, floor, ratio, goal, met):
        self.rows.append((operation, time, floor, ratio, goal, met))

    def ratio(self, operation, results, name, floor_name, limit, floor_results=None):
        """median time / median floor <= limit."""
        op, fl = results.get(name, {}), (floor_results or results).get(floor_name, {})
        if "seconds" not in op or "seconds" not in fl:
            why = op.get("error") or fl.get("error") or "not run"
            self.add(operation, "-", "-", "-", f"<= {limit}", f"not measured: {why}")
            return
        both = lambda r: f"{show_time(r['seconds'])} / {show_time(r['median'])}"
        ratio = op["median"] / fl["median"]
        self.add(operation, both(op), both(fl), f"{ratio:.2f}", f"<= {limit}", "yes" if ratio <= limit else "no")

    def absolute(self, operation, value, unit, limit):
        """A figure with no floor: value <= limit."""
        if value is None:
            self.add(operation, "-", "none (absolute)", "-", f"<= {limit} {unit}", "not measured")
            return
        self.add(operation, f"{value:.1f} {unit}", "none (absolute)", "-", f"<= {limit} {unit}",
                 "yes" if value <= limit else "no")

    def growth(self, operation, results, small, large, floor_small, floor_large):
        """The operation grows by at most 1.05 times what its floor grows by."""
        try:
            grows = results[large]["seconds"] / results[small]["seconds"]
            floor_grows = results[floor_large]["seconds"] / results[floor_small]["seconds"]
        except KeyError:
            self.add(operation, "-", "-", "-", "linear", "not measured")
            return
        ratio = grows / floor_grows
        self.add(operation, f"x{grows:.2f}", f"x{floor_grows:.2f}", f"{ratio:.2f}", "<= 1.05 (linear)",
                 "yes" if ratio <= 1.05 else "no")

    def scaling(self, operation, results, name, floor_name, threads):
        """T threads do at least 0.7 * T times the work of one."""
        try:
            scale = results[f"{name}/threads:1"]["seconds"] / results[f"{name}/threads:{threads}"]["seconds"]
            floor_scale = (results[f"{floor_name}/threads:1"]["seconds"] /
                           results[f"{floor_name}/threads:{threads}"]["seconds"])
        except KeyError:
            self.add(operation, "-", "-", "-", f">= {0.7 * threads:.1f}", "not measured")
            return
        goal = 0.7 * threads
        if scale >= goal:
            met = "yes"
        elif floor_scale < goal:
            met = f"no (the floor too scales only x{floor_scale:.2f} here)"
        else:
            met = "no"
        self.add(operation, f"x{scale:.2f}", f"x{floor_scale:.2f}", f"{scale / threads:.2f} T",
                 f">= {goal:.1f} (0.7 T)", met)

    def print(self, out):
        header = ("Operation", "Time", "Floor", "Ratio", "Goal", "Met")
        widths = [max(len(str(row[i])) for row in [header, *self.rows]) for i in range(len(header))]
        line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
        print(line(header), file=out)
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|", file=out)
        for row in self.rows:
            print(line(row), file=out)


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            model = next(l.split(":", 1)[1].strip() for l in cpuinfo if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    load = " ".join(f"{x:.1f}" for x in os.getloadavg())
    return f"{platform.node()}: {model}, {os.cpu_count()} CPUs, load average {load}, {platform.platform()}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build/default", help="build folder (default build/default)")
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--min-time", type=float, default=0.1, help="seconds per repetition and benchmark")
    options = parser.parse_args()
    r = lambda program, *args: run(options.build, program, list(args), options.repetitions, options.min_time)

    table = Table()
    counter = lambda results, name, key: results.get(name, {}).get("entry", {}).get(key)

    # Opens as a caller meets them: the first of a fresh process, a later one.
    opens = {}
    for devices in (10, 100, 1000):
        opens[devices] = r("FirstOpenBench", f"--devices={devices}",
                           "--benchmark_filter=InstalledOpen|MinimalFirstOpen|MinimalLaterOpen")
    for devices in (10, 100, 1000):
        table.ratio(f"first installed open in a fresh process, {devices} devices (floor: minimal C, fresh)",
                    opens[devices], "FirstInstalledOpen/manual_time", "MinimalFirstOpen/manual_time", 2)
    for devices in (10, 100, 1000):
        table.ratio(f"later installed open, {devices} devices (floor: minimal C, again in its process)",
                    opens[devices], "LaterInstalledOpen/manual_time", "MinimalLaterOpen/manual_time", 1.5)

    calls = {devices: r("FirstOpenBench", f"--devices={devices}", "--benchmark_filter=SystemCallsOfOpens")
             for devices in (10, 1000)}
    for which, label in (("first_open", "first"), ("later_open", "later")):
        small = counter(calls[10], "SystemCallsOfOpens/iterations:1", which)
        large = counter(calls[1000], "SystemCallsOfOpens/iterations:1", which)
        per_device = None if small is None or large is None else (large - small) / 990
        table.absolute(f"system calls per device, {label} installed open (1000 against 10 devices)", per_device,
                       "calls", 4)

    for devices in (1000, 10000):
        heap = r("FirstOpenBench", f"--devices={devices}", "--benchmark_filter=HeapFromProcessStart")
        name = "HeapFromProcessStart/iterations:1"
        table.absolute(f"heap from process start per device, {devices} devices, session open",
                       counter(heap, name, "bytes_per_device_open"), "bytes", 1024)
        table.absolute(f"heap left per device after the session closed, {devices} devices",
                       counter(heap, name, "bytes_per_device_closed"), "bytes", 256)

    supported = r("SupportedOpenBench")
    for files in (10, 100, 1000):
        table.ratio(f"supported open and close, {files} registration files (floor: minimal C)", supported,
                    f"SupportedOpenClose/{files}", f"MinimalSupported/{files}", 1.5)
    table.ratio("supported open and close, one 1 MiB registration file (floor: minimal C)", supported,
                "SupportedOpenClose/-1", "MinimalSupported/-1", 2)

    parse = r("RegistrationParseBench")
    products = lambda size: int(parse.get(f"Parse/{size}", {}).get("entry", {}).get("products", 0))
    table.ratio(f"parse 1 MiB of registration text ({products(1)} products; floor: byte pass)", parse, "Parse/1",
                "ByteClassPass/1", 4)

    lister = r("ListerBench")
    for command in ("Installed", "Supported"):
        for which, label in ((0, "the sample root"), (1000, "1000 devices")):
            table.ratio(f"`zuvarnok {command.lower()}`, whole process, {label} (floor: minimal C process)", lister,
                        f"Lister{command}/{which}/manual_time", f"Minimal{command}/{which}/manual_time", 2)
    table.ratio("`zuvarnok installed exampleDmm`, whole process (floor: lspci)", lister,
                "ListerInstalled/0/manual_time", "Lspci/manual_time", 0.5)
    table.ratio("the lister over 200 devices with the RESOURCE column (floor: without it)", lister,
                "ListerWithResource/manual_time", "ListerWithoutResource/manual_time", 1.5)
    if os.path.exists(os.path.join(options.build, "bin", "MockedListerBench")):
        mocked = r("MockedListerBench")
        table.ratio("the lister over 200 mocked hardware devices with the RESOURCE column (floor: without it)",
                    mocked, "MockedListerWithResource/manual_time", "MockedListerWithoutResource/manual_time", 1.5)

    getters = r("GetterBench")
    for kind in ("Integer", "Text"):
        for devices, goal in ((10, 2), (1000, 3)):
            table.ratio(f"{kind.lower()} getter, {devices} devices", getters, f"{kind}Getter/{devices}",
                        f"MapFind/{devices}", goal)
    for threads in (2, 4, 8):
        table.scaling(f"text getters on {threads} threads, one shared session", getters,
                      "TextGetterSharedSession/1000/real_time", "MapFindThreads/1000/real_time", threads)
    for threads in (2, 4, 8):
        table.scaling(f"text getters on {threads} threads, a session each", getters,
                      "TextGetterSessionEach/1000/real_time", "MapFindThreads/1000/real_time", threads)

    checks = r("CurrentBench")
    table.ratio("zuVarnok_IsConfigurationCurrent without udev events, calls as they come (floor: a supported session's)",
                checks, "IsCurrent", "IsCurrentOfASupportedSession", 5)
    table.ratio("zuVarnok_IsConfigurationCurrent without udev events, a look each call (floor: listing sysfs)",
                checks, "IsCurrentLookingEachTime", "SysfsListings", 3)

    texts = r("ErrorTextBench")
    table.ratio("first error text of a fresh process (floor: first Lua state of a fresh process)", texts,
                "FirstErrorTextOfAProcess/manual_time", "FirstLuaStateOfAProcess/manual_time", 2)
    table.ratio("a failing _Wirebench getter, a new failure in a warm process (floor: a Lua state)", texts,
                "WirebenchFailingGetterFirstTime", "BareLuaState", 1.5)
    table.ratio("zuVarnok_GetExtendedErrorInfo, a failure described before (floor: a Lua state)", texts,
                "ErrorInfoRepeatedCall", "BareLuaState", 2)

    explanations = r("ExplanationFileBench")
    table.ratio("one description looked up in a 30 MB explanation file (floor: 1 MiB reads + memmem)",
                explanations, "LookUpLastDescription", "ReadAndMemmem", 1.2)

    # The first repetition at 100 and 1,000 devices is the root's first
    # export (it makes the device cache in the root); the others come after it.
    exported = r("ExportBench")
    for devices, label in ((0, "the sample root"), (100, "100 devices"), (1000, "1000 devices")):
        export_key = f"Export/{devices}/iterations:1/manual_time" if devices else "Export/0/manual_time"
        floor_key = f"InstalledJson/{devices}/manual_time"
        table.ratio(f"`zuvarnok export` of {label}, whole process (floor: `installed --json`)", exported,
                    export_key, floor_key, 3)
        kib = [exported.get(key, {}).get("entry", {}).get("max_resident_kib") for key in (export_key, floor_key)]
        if None in kib:
            table.add(f"memory of one export of {label}", "-", "-", "-", "<= 2", "not measured")
        else:
            table.add(f"memory of one export of {label} (resident)", f"{kib[0] / 1024:.1f} MiB",
                      f"{kib[1] / 1024:.1f} MiB", f"{kib[0] / kib[1]:.2f}", "<= 2",
                      "yes" if kib[0] <= 2 * kib[1] else "no")

    print(f"Machine: {machine()}")
    print(f"Minimum / median of {options.repetitions} repetitions of at least {options.min_time} s each;"
          " the ratio is of the medians.\n")
    table.print(sys.stdout)


if __name__ == "__main__":
    main()

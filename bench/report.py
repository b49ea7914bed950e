#!/usr/bin/env python3
"""Runs every benchmark program and prints one table: each operation beside
its floor measured in the same program run, the ratio, the goal, and
whether the goal is met. Times are the minimum over the repetitions, which
is what a busy machine disturbs least."""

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
        best = results.setdefault(entry["run_name"], {"seconds": seconds, "entry": entry})
        if "seconds" in best and seconds < best["seconds"]:
            best.update(seconds=seconds, entry=entry)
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

    def ratio(self, operation, results, name, floor_name, limit):
        """time / floor <= limit."""
        op, fl = results.get(name, {}), results.get(floor_name, {})
        if "seconds" not in op or "seconds" not in fl:
            why = op.get("error") or fl.get("error") or "not run"
            self.add(operation, "-", "-", "-", f"<= {limit}", f"not measured: {why}")
            return
        ratio = op["seconds"] / fl["seconds"]
        self.add(operation, show_time(op["seconds"]), show_time(fl["seconds"]), f"{ratio:.2f}",
                 f"<= {limit}", "yes" if ratio <= limit else "no")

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
    parse = r("RegistrationParseBench")
    products = lambda size: int(parse.get(f"Parse/{size}", {}).get("entry", {}).get("products", 0))
    table.ratio(f"parse 1 MiB of registration text ({products(1)} products)", parse, "Parse/1",
                "ByteClassPass/1", 4)
    table.ratio(f"parse 10 MiB of registration text ({products(10)} products)", parse, "Parse/10",
                "ByteClassPass/10", 4)
    table.growth("parse, 10 MiB against 1 MiB", parse, "Parse/1", "Parse/10", "ByteClassPass/1",
                 "ByteClassPass/10")

    supported = r("SupportedOpenBench")
    for files in (100, 1000):
        table.ratio(f"supported open and close, {files} registration files", supported,
                    f"SupportedOpenClose/{files}", f"ListAndReadRegistrations/{files}", 3)
    table.growth("supported open and close, 1000 files against 100", supported, "SupportedOpenClose/100",
                 "SupportedOpenClose/1000", "ListAndReadRegistrations/100", "ListAndReadRegistrations/1000")

    installed = {}
    for devices in (100, 1000):
        results = r("InstalledOpenBench", f"--devices={devices}")
        installed.update({f"{name}/{devices}": value for name, value in results.items()})
        table.ratio(f"installed open and close, {devices} description-file devices", installed,
                    f"InstalledOpenClose/{devices}", f"ListAndReadDescriptions/{devices}", 3)
    table.growth("installed open and close, 1000 devices against 100", installed, "InstalledOpenClose/100",
                 "InstalledOpenClose/1000", "ListAndReadDescriptions/100", "ListAndReadDescriptions/1000")

    first = r("FirstOpenBench")
    table.ratio("first installed open in a process (10 devices)", first, "FirstInstalledOpen/manual_time",
                "LaterInstalledOpen/manual_time", 1.5)

    getters = r("GetterBench")
    for kind in ("Integer", "Text"):
        for devices in (10, 1000):
            table.ratio(f"{kind.lower()} getter, {devices} devices", getters, f"{kind}Getter/{devices}",
                        f"MapFind/{devices}", 3)
    for threads in (2, 4, 8):
        table.scaling(f"text getters on {threads} threads, one shared session", getters,
                      "TextGetterSharedSession/1000/real_time", "MapFindThreads/1000/real_time", threads)
    for threads in (2, 4, 8):
        table.scaling(f"text getters on {threads} threads, a session each", getters,
                      "TextGetterSessionEach/1000/real_time", "MapFindThreads/1000/real_time", threads)

    texts = r("ErrorTextBench")
    table.ratio("zuVarnok_GetExtendedErrorInfo, first call", texts, "ErrorInfoFirstCall", "BareLuaState", 2)
    table.ratio("zuVarnok_GetExtendedErrorInfo, repeated call", texts, "ErrorInfoRepeatedCall", "BareLuaState", 2)
    table.ratio("zuVarnok_GetExtendedErrorInfo, size query then call", texts, "ErrorInfoSizeQueryThenCall",
                "BareLuaState", 2)
    table.ratio("a failing _Wirebench getter, a failure not described before", texts,
                "WirebenchFailingGetterFirstTime", "BareLuaState", 2)
    table.ratio("a failing _Wirebench getter, the same failure again", texts, "WirebenchFailingGetterRepeated",
                "BareLuaState", 2)

    explanations = r("ExplanationFileBench")
    table.ratio("one description looked up in a 30 MB explanation file", explanations, "LookUpLastDescription",
                "FgetsPass", 2)

    memory = installed.get("SessionMemory/iterations:3/1000", {}).get("entry", {}).get("bytes_per_device")
    if memory is None:
        table.add("memory per device of a 1000-device session", "-", "none", "-", "<= 1024 bytes", "not measured")
    else:
        table.add("memory per device of a 1000-device session", f"{memory:.0f} bytes", "none (absolute)", "-",
                  "<= 1024 bytes", "yes" if memory <= 1024 else "no")

    lister = r("ListerBench")
    table.ratio("`zuvarnok installed exampleDmm`, whole process (floor: lspci)", lister,
                "ListerInstalled/manual_time", "Lspci/manual_time", 0.5)

    print(f"Machine: {machine()}")
    print(f"Minimum of {options.repetitions} repetitions of at least {options.min_time} s each.\n")
    table.print(sys.stdout)


if __name__ == "__main__":
    main()

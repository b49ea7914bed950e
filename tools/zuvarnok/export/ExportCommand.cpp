// SPDX-License-Identifier: MIT
#include "export/ExportCommand.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <system_error>

#include "ExitStatus.h"
#include "Output.h"
#include "StopSignal.h"
#include "export/Metrics.h"
#include "export/TextFile.h"

namespace zucli {

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock time for the record; steady_clock, which times the waits, has no fixed epoch.
double unixNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void reportFailures(const Inventory& inventory) {
  for (const DriverInventory& driver : inventory.drivers) {
    for (const ExportFailure& failure : driver.failures) {
      std::cerr << "zuvarnok: export of driver " << oneLine(driver.driver) << ": " << oneLine(failure.what) << '\n';
    }
    // Only the count and the first failure are printed, so many unknown names still give one line
    // a driver.
    if (!driver.resourceFailures.empty()) {
      std::cerr << "zuvarnok: export of driver " << oneLine(driver.driver) << ": " << driver.resourceFailures.size()
                << " resource names unknown, the first: " << oneLine(driver.resourceFailures.front().what) << '\n';
    }
  }
  for (const ExportFailure& failure : inventory.otherFailures) {
    std::cerr << "zuvarnok: export: " << oneLine(failure.what) << '\n';
  }
}

// One export: reads the station and writes the metrics. Returns whether
// the text reached its place.
class Exporter {
 public:
  explicit Exporter(const ExportOptions& options) : options_(options) {}

  bool run(std::vector<zuvarnok::Session>* sessions) {
    const auto start = Clock::now();
    Inventory inventory;
    std::vector<std::string> drivers = options_.drivers;
    // A failure to find the drivers is kept and the export goes on with none, so the metrics are
    // still written.
    if (drivers.empty()) {
      try {
        drivers = registeredDrivers();
      } catch (const std::exception& error) {
        inventory.otherFailures.push_back({"exception", error.what()});
      }
    }
    Inventory read = takeInventory(drivers, sessions);
    // takeInventory returns a new inventory, so the earlier failure is put in front here, before
    // the record, the report and the success check read it.
    read.otherFailures.insert(read.otherFailures.begin(), inventory.otherFailures.begin(),
                              inventory.otherFailures.end());
    // Comes before metricsText, which takes the updated record.
    recordExport(read, unixNow(), record_);
    reportFailures(read);
    succeeded_ = exportSucceeded(read);
    // Taken before the text is made, so formatting and writing are not in the duration.
    const double duration = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string text = metricsText(read, record_, duration);
    if (!options_.textfile) {
      std::cout << text;
      return flushOutput();
    }
    try {
      replaceFileAtomically(*options_.textfile, kTextfileName, text);
      return true;
    } catch (const std::system_error& error) {
      // Counted, so the next file that is written tells of it.
      ++record_.errors["write"];
      std::cerr << "zuvarnok: export: " << error.what() << '\n';
      return false;
    }
  }

  bool succeeded() const { return succeeded_; }
  void countChange() { ++record_.configurationChanges; }

 private:
  // Held by reference, so the options must outlive the exporter.
  const ExportOptions& options_;
  // Kept from one run to the next, so counts add up while watching.
  ExporterRecord record_;
  bool succeeded_ = false;
};

bool anyChanged(const std::vector<zuvarnok::Session>& sessions) {
  for (const zuvarnok::Session& session : sessions) {
    try {
      if (!session.configurationCurrent()) return true;
    } catch (const zuvarnok::Error&) {
      return true;  // read afresh, which reports the failure
    }
  }
  return false;
}

double since(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

// How often the sessions' currency is asked: the library's flag turns on
// the service's notification, so this costs a lock and a comparison.
constexpr double kCurrencyCheckSeconds = 0.05;

int watch(const ExportOptions& options) {
  stopOnSignals();
  Exporter exporter(options);
  std::vector<zuvarnok::Session> sessions;
  // The result is ignored: a failed write does not end the watch, and it counts towards the limit
  // of writes.
  exporter.run(&sessions);
  unsigned written = 1;
  Clock::time_point last = Clock::now();
  bool changed = false;
  while (!stopRequested() && (!options.count || written < *options.count)) {
    // Once a change is seen the sessions are not asked again until the next export, so a burst of
    // changes is counted once.
    if (!changed && anyChanged(sessions)) {
      changed = true;
      exporter.countChange();
    }
    const bool due = since(last) >= options.interval;
    // With the default 1 and 60 seconds, a change 0.3 s after the last export waits until 1 s has
    // passed; without a change the export comes at 60 s.
    if ((changed && since(last) >= options.minInterval) || due) {
      // Fresh sessions take the new view; the old ones are closed first.
      sessions.clear();
      changed = false;
      // Set before the run, so the time an export takes counts towards the next interval.
      last = Clock::now();
      exporter.run(&sessions);
      ++written;
      continue;
    }
    // Sleeps to the nearest deadline: with a change pending 0.97 s after the last export and a
    // minimum of 1 s, the wait is 0.03 s, not 0.05.
    double wait = std::min(kCurrencyCheckSeconds, options.interval - since(last));
    if (changed) wait = std::min(wait, options.minInterval - since(last));
    if (wait > 0) pauseUnlessStopped(wait);
  }
  return kExitSuccess;
}

}  // namespace

int exportCommand(const ExportOptions& options) {
  if (options.watch) return watch(options);
  Exporter exporter(options);
  // Output that did not arrive outranks a library failure; kExitLibrary means the metrics were
  // written but the inventory did not count as a success.
  if (!exporter.run(nullptr)) return kExitOutput;
  return exporter.succeeded() ? kExitSuccess : kExitLibrary;
}

}  // namespace zucli

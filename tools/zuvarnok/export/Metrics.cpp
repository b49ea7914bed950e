// SPDX-License-Identifier: MIT
#include "export/Metrics.h"

#include <unordered_set>

#include "export/Exposition.h"

namespace zucli {

namespace {

// The device_info labels, each the device column of the same key.
constexpr const char* kDeviceLabels[] = {"name",   "model", "serial_number", "resource",   "address",
                                         "chassis", "slot", "bus",           "socket",     "function",
                                         "product_id", "device_number"};

// The driver comes first, then the columns in the order of kDeviceLabels. A column without a value
// becomes an empty label, so every device has the same label names, which valuesKey relies on.
Labels deviceLabels(const std::string& driver, const DeviceValues& device) {
  Labels labels;
  labels.reserve(1 + std::size(kDeviceLabels));
  labels.emplace_back("driver", driver);
  for (const char* key : kDeviceLabels) labels.emplace_back(key, columnText(device, key).value_or(""));
  return labels;
}

// The label values, each after its length: equal for equal labels only,
// since the names are the same for every device.
std::string valuesKey(const Labels& labels) {
  // The lengths keep the borders between values: "ab", "c" gives "2:ab1:c" and "a", "bc" gives
  // "1:a2:bc", where plain joining would give "abc" for both and drop the second device.
  std::string key;
  for (const auto& [name, value] : labels) {
    key += std::to_string(value.size());
    key += ':';
    key += value;
  }
  return key;
}

void writeDevices(const Inventory& inventory, Exposition& out) {
  out.metric("zuvarnok_device_info", "gauge",
             "An installed device, 1; its labels say what and where it is (empty where unknown).");
  // Two devices alike in every label would be one series twice, which a
  // scrape rejects whole.
  std::unordered_set<std::string> written;
  for (const DriverInventory& driver : inventory.drivers) {
    // The installed list failed: the driver gets no device samples, which differs from a driver
    // with an empty list, whose count below is 0.
    if (!driver.devices) continue;
    written.reserve(written.size() + driver.devices->size());
    for (const DeviceValues& device : *driver.devices) {
      const Labels labels = deviceLabels(driver.driver, device);
      // insert reports true only for a key not seen before, so the first of several equal devices
      // is written. The set spans all drivers, since the driver is itself a label.
      if (written.insert(valuesKey(labels)).second) out.sample(labels, 1);
    }
  }
  out.metric("zuvarnok_devices", "gauge", "Installed devices of the driver.");
  for (const DriverInventory& driver : inventory.drivers) {
    // Counts the list as read: two devices alike in every label count as 2 here but share one
    // device_info sample.
    if (driver.devices) out.sample({{"driver", driver.driver}}, static_cast<double>(driver.devices->size()));
  }
  out.metric("zuvarnok_supported_products", "gauge", "Products the driver supports, installed or not.");
  for (const DriverInventory& driver : inventory.drivers) {
    if (driver.supportedProducts) out.sample({{"driver", driver.driver}}, *driver.supportedProducts);
  }
  out.metric("zuvarnok_driver_export_success", "gauge",
             "Whether the driver's devices and products were read in the last export (1) or not (0).");
  for (const DriverInventory& driver : inventory.drivers) {
    // Looks at the driver's failures alone. A driver whose only trouble was a resource name gives
    // 1 here, while exportSucceeded is false for the same inventory.
    out.sample({{"driver", driver.driver}}, driver.succeeded() ? 1 : 0);
  }
}

}  // namespace

// Stricter than DriverInventory::succeeded: failed resource names and a failed doctor count too.
// Findings of the doctor do not; only its failing to run does.
bool exportSucceeded(const Inventory& inventory) {
  if (!inventory.otherFailures.empty()) return false;
  for (const DriverInventory& driver : inventory.drivers) {
    if (!driver.succeeded() || !driver.resourceFailures.empty()) return false;
  }
  return true;
}

// The errors add up over the exporter's life, one for each failure, so three failures with one
// code raise that code's count by 3. After a failed export lastSuccess keeps its earlier time.
void recordExport(const Inventory& inventory, double now, ExporterRecord& record) {
  for (const DriverInventory& driver : inventory.drivers) {
    for (const ExportFailure& failure : driver.failures) ++record.errors[failure.code];
    for (const ExportFailure& failure : driver.resourceFailures) ++record.errors[failure.code];
  }
  for (const ExportFailure& failure : inventory.otherFailures) ++record.errors[failure.code];
  if (exportSucceeded(inventory)) record.lastSuccess = now;
}

// Takes the totals from the record as it stands, so recordExport has to run first if this
// inventory's failures and success are to show in the text.
std::string metricsText(const Inventory& inventory, const ExporterRecord& record, double durationSeconds) {
  Exposition out;
  writeDevices(inventory, out);
  out.metric("zuvarnok_doctor_findings", "gauge", "Findings of zuvarnok doctor on the station, by severity.");
  // When the doctor failed there is no sample for any severity, rather than zeros that would look
  // like a station without findings.
  if (inventory.doctorFindings) {
    for (const auto& [severity, count] : *inventory.doctorFindings) out.sample({{"severity", severity}}, count);
  }
  out.metric("zuvarnok_configuration_changes_total", "counter",
             "Changes of the hardware configuration the exporter has seen since it started.");
  out.sample(static_cast<double>(record.configurationChanges));
  out.metric("zuvarnok_export_success", "gauge", "Whether the last export read every driver and the doctor (1) or not (0).");
  out.sample(exportSucceeded(inventory) ? 1 : 0);
  out.metric("zuvarnok_export_last_success_timestamp_seconds", "gauge",
             "Unix time of the last export that read everything; 0 before the first.");
  out.sample(record.lastSuccess);
  out.metric("zuvarnok_export_duration_seconds", "gauge", "How long the last export took to read the station.");
  out.sample(durationSeconds);
  out.metric("zuvarnok_export_errors_total", "counter",
             "Failures while exporting since the exporter started, by status code (or \"exception\", \"write\").");
  for (const auto& [code, count] : record.errors) out.sample({{"code", code}}, static_cast<double>(count));
  return out.text();
}

}  // namespace zucli

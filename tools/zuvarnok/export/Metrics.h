// SPDX-License-Identifier: MIT
#pragma once
// The station's inventory as Prometheus metrics. The station itself is
// the scraper's instance label, never one of ours.
#include <cstdint>
#include <map>
#include <string>

#include "export/Inventory.h"

namespace zucli {

// What the exporter counts across its life.
struct ExporterRecord {
  uint64_t configurationChanges = 0;
  std::map<std::string, uint64_t> errors;  // by code
  double lastSuccess = 0;                  // Unix time; 0 until the first success
};

// Whether every driver and the doctor were read.
bool exportSucceeded(const Inventory& inventory);

// Adds the inventory's failures to the record's errors and, on success,
// sets the last success to `now`.
void recordExport(const Inventory& inventory, double now, ExporterRecord& record);

std::string metricsText(const Inventory& inventory, const ExporterRecord& record, double durationSeconds);

}  // namespace zucli

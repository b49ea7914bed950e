// SPDX-License-Identifier: MIT
#pragma once
// Prometheus's text exposition format: a HELP and a TYPE line before each
// metric's samples, label values made valid UTF-8 and escaped.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zucli {

using Labels = std::vector<std::pair<std::string, std::string>>;

class Exposition {
 public:
  // Starts a metric: type is "gauge" or "counter" (whose name ends in _total).
  void metric(std::string_view name, std::string_view type, std::string_view help);
  // A sample of the metric started last.
  void sample(const Labels& labels, double value);
  void sample(double value) { sample({}, value); }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string name_;
};

// A label value as it goes between the quotes: valid UTF-8 (a bad byte
// becomes U+FFFD), with backslash, double quote and line feed escaped.
std::string escapedLabelValue(std::string_view value);

}  // namespace zucli

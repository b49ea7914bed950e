// SPDX-License-Identifier: MIT
#include "export/Exposition.h"

#include <charconv>
#include <cmath>

#include "Output.h"

namespace zucli {

namespace {

// Backslash and line feed escaped, and the double quote too in a label value.
std::string escaped(std::string_view text, bool quote) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' && quote) {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out;
}

// ASCII with nothing to escape, as nearly every label value is: it goes
// out as it stands.
bool plainLabelValue(std::string_view value) {
  for (const char c : value) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '"' || c == '\n') return false;
  }
  return true;
}

// Whole numbers without a fraction, others in the shortest form that reads back.
void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
    return;
  }
  char text[64];
  const auto end = std::abs(value) < 1e15 && value == std::floor(value)
                       ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
                       : std::to_chars(text, text + sizeof text, value);
  out.append(text, end.ptr);
}

}  // namespace

std::string escapedLabelValue(std::string_view value) { return escaped(validUtf8(value), true); }

void Exposition::metric(std::string_view name, std::string_view type, std::string_view help) {
  name_ = name;
  text_ += "# HELP " + name_ + ' ' + escaped(help, false) + '\n';
  text_ += "# TYPE " + name_ + ' ' + std::string(type) + '\n';
}

void Exposition::sample(const Labels& labels, double value) {
  text_ += name_;
  if (!labels.empty()) {
    text_ += '{';
    for (size_t i = 0; i < labels.size(); ++i) {
      if (i > 0) text_ += ',';
      text_ += labels[i].first;
      text_ += "=\"";
      if (plainLabelValue(labels[i].second)) {
        text_ += labels[i].second;
      } else {
        text_ += escapedLabelValue(labels[i].second);
      }
      text_ += '"';
    }
    text_ += '}';
  }
  text_ += ' ';
  appendNumber(text_, value);
  text_ += '\n';
}

}  // namespace zucli

#include "Output.h"

#include <algorithm>
#include <cstdio>

namespace zucli {

namespace {

// A cell is one line: version files usually end in a line end, and other
// control characters would break the alignment.
std::string textCell(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text.empty() ? "-" : text;
}

std::string numberCell(ViInt32 value) { return value == -1 ? "-" : std::to_string(value); }

std::string hexCell(ViInt32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

using Row = std::vector<std::string>;

Row tableRow(const Device& device) {
  return {std::to_string(device.index), textCell(device.name), textCell(device.model),
          textCell(device.serialNumber), textCell(device.iviClass), textCell(device.specificDriver),
          textCell(device.guid), device.driverVersion ? textCell(*device.driverVersion) : "N/A",
          numberCell(device.slot), numberCell(device.chassis), numberCell(device.bus),
          numberCell(device.socket), hexCell(device.productId), numberCell(device.deviceNumber),
          numberCell(device.function)};
}

}  // namespace

void printTable(std::ostream& out, const std::vector<Device>& devices) {
  if (!devices.empty()) {
    std::vector<Row> rows{{"INDEX", "NAME", "MODEL", "SERIAL", "IVI CLASS", "DRIVER", "GUID", "VERSION",
                           "SLOT", "CHASSIS", "BUS", "SOCKET", "PRODUCT", "NUMBER", "FUNCTION"}};
    for (const Device& device : devices) rows.push_back(tableRow(device));
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows) {
      for (size_t column = 0; column < row.size(); ++column) {
        widths[column] = std::max(widths[column], row[column].size());
      }
    }
    for (const Row& row : rows) {
      std::string line;
      for (size_t column = 0; column < row.size(); ++column) {
        line += row[column];
        if (column + 1 < row.size()) line.append(widths[column] - row[column].size() + 2, ' ');
      }
      out << line << '\n';
    }
  }
  out << devices.size() << (devices.size() == 1 ? " device" : " devices") << '\n';
}

std::string jsonQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

void printJson(std::ostream& out, const std::string& driver, const char* session,
               const std::vector<Device>& devices) {
  out << "{\n  \"driver\": " << jsonQuoted(driver) << ",\n  \"session\": \"" << session
      << "\",\n  \"count\": " << devices.size() << ",\n  \"devices\": [";
  for (const Device& d : devices) {
    out << (d.index == 0 ? "\n" : ",\n") << "    {\"index\": " << d.index
        << ", \"name\": " << jsonQuoted(d.name) << ", \"model\": " << jsonQuoted(d.model)
        << ", \"serial_number\": " << jsonQuoted(d.serialNumber)
        << ", \"ivi_class\": " << jsonQuoted(d.iviClass)
        << ", \"specific_driver\": " << jsonQuoted(d.specificDriver)
        << ", \"guid\": " << jsonQuoted(d.guid)
        << ", \"driver_version\": " << (d.driverVersion ? jsonQuoted(*d.driverVersion) : "null")
        << ", \"slot\": " << d.slot << ", \"chassis\": " << d.chassis << ", \"bus\": " << d.bus
        << ", \"socket\": " << d.socket << ", \"product_id\": " << static_cast<uint32_t>(d.productId)
        << ", \"device_number\": " << d.deviceNumber << ", \"function\": " << d.function
        << ", \"service_value_1\": " << d.serviceValue1 << ", \"service_value_2\": " << d.serviceValue2
        << "}";
  }
  out << (devices.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace zucli

#pragma once
// The two forms of a device list: an aligned table for people, JSON for programs.
#include <ostream>
#include <string>
#include <vector>

#include "Devices.h"

namespace zucli {

void printTable(std::ostream& out, const std::vector<Device>& devices);
void printJson(std::ostream& out, const std::string& driver, const char* session,
               const std::vector<Device>& devices);
std::string jsonQuoted(const std::string& text);

}  // namespace zucli

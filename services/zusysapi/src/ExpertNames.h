// SPDX-License-Identifier: MIT
// Expert lists: the search scope and the enumerateExperts filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zusys {

// The expert of the real hardware (PCI, PCI Express, PXI and USB devices).
inline constexpr std::string_view kHardwareExpert = "zu-hardware";

// The experts the service offers even when no description file names them.
inline constexpr std::string_view kBuiltInExperts[] = {"samplex", "zu-orvo", "zu-kesta", "zuTolm",
                                                      "zuwendrik", kHardwareExpert};

// "a, b,,c" -> {a, b, c}: items trimmed, empty items dropped.
std::vector<std::string> splitExpertList(std::string_view text);

// "//localhost/" (host in any case) followed by an expert list; nullopt for
// any other form. An empty list means every expert.
std::optional<std::vector<std::string>> parseScope(std::string_view scope);

// An empty list admits every expert; names compare without case.
bool admits(const std::vector<std::string>& experts, std::string_view expert);

}  // namespace zusys

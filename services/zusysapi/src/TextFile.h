// Reading a whole small file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zusys {

// The bytes of the file, or nullopt with the reason in why.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why);

}  // namespace zusys

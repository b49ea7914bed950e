// SPDX-License-Identifier: MIT
#pragma once
// Looking a code up in the explanation files of a directory, and in an
// errors directory with its language subdirectories.
#include <cstdint>
#include <string>

#include "zuerr/Status.h"

namespace zuxlator {

// "English", "French", "German", "Japanese", "Korean", "ChineseS"; any other
// index records -52005 "invalid language" and gives "".
std::string languageDirectoryName(uint32_t lang, zuerr::Status& status);

// The first description of code in the directory's regular "*.txt" and
// "*.err" files, in listing order; dir is a target path.
void directoryLookup(const std::string& dir, int32_t code, std::string& description,
                     zuerr::Status& status);

// The language subdirectory first, then the errors directory itself.
void errorsDirectoryLookup(const std::string& errorsDir, int32_t code, uint32_t lang,
                           std::string& description, zuerr::Status& status);

}  // namespace zuxlator

// SPDX-License-Identifier: MIT
#pragma once
// Status explanations files: the description of one code from one file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "zuerr/Status.h"

namespace zuxlator {

// path is a target path ("C:\ZU-RT\SYSTEM\errors\x.txt"). description is
// cleared first and stays empty when the file does not describe code; after
// a failure its text means nothing. A failure names the native path.
void parseFile(const std::string& path, int32_t code, std::string& description,
               zuerr::Status& status);
// The same for a native path, taken as it is.
void parseNativeFile(const std::string& nativePath, int32_t code, std::string& description,
                     zuerr::Status& status);

// The same over an open stream, read as the target's text mode reads it.
void parseStream(std::FILE* file, int32_t code, std::string& description, zuerr::Status& status);

}  // namespace zuxlator

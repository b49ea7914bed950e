// SPDX-License-Identifier: MIT
#pragma once
// The C-style loader that reports into a status record. Each call does
// nothing when the status already holds an error; none throws.
#include "zuerr/Status.h"

using zudynlib_module = void*;

// Names map as ModulePath.h describes.
zudynlib_module zudynlib_load(const char* path, zuerr::Status& status);
void* zudynlib_symbol(zudynlib_module module, const char* name, zuerr::Status& status);
bool zudynlib_unload(zudynlib_module module);

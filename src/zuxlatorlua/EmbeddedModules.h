// SPDX-License-Identifier: MIT
#pragma once
// The translation scripts stored in the library, as Lua bytecode chunks.
#include <cstddef>
#include <span>

namespace zuxlatorlua {

struct EmbeddedModule {
  const char* name;  // stored name: the preload key plus ".lua"
  const unsigned char* data;
  size_t size;
};

// In the order they are registered in package.preload.
std::span<const EmbeddedModule> embeddedModules();

}  // namespace zuxlatorlua

// SPDX-License-Identifier: MIT
#include "platform/dsc/NarrowText.h"

#include <limits>

#include "platform/dsc/Exception.h"
#include "platform/dsc/SafeInteger.h"
#include "platform/dsc/WideToAnsi.h"

namespace zu::dsc {

namespace {

// Turns a wide text into a terminated 8-bit one in a single constructor: measure, allocate,
// convert, terminate. The buffer comes from the table's allocator and goes back through the same
// table in the destructor. A null terminated text gives two null ends and so an empty result.
const char16_t* endOf(const char16_t* text) {
  const char16_t* end = text;
  if (end != nullptr) {
    while (*end != 0) ++end;
  }
  return end;
}

}  // namespace

NarrowText::NarrowText(const char16_t* begin, const char16_t* end,
                       const osdep::EmbeddedOsFunctions& table)
    : table_(table) {
  const osdep::WideToAnsi converter(table_);
  const size_t needed = converter.requiredSize(begin, end, "");
  if (needed > std::numeric_limits<uint32_t>::max()) throw exception::OutOfRange();
  // One byte more for the terminator; a needed size of 0xFFFFFFFF passes the test above and is
  // refused by add.
  const uint32_t bytes = SafeInteger::add(static_cast<uint32_t>(needed), 1);
  buffer_ = static_cast<char*>(table_.allocate(bytes));
  // The destructor does not run for a constructor that throws, so the buffer has to be released
  // here.
  try {
    char* outEnd = buffer_ + needed;
    size_ = converter.convert(begin, end, "", buffer_, outEnd);
  } catch (...) {
    table_.release(buffer_);
    throw;
  }
  buffer_[size_] = '\0';
}

NarrowText::NarrowText(const char16_t* terminated) : NarrowText(terminated, endOf(terminated)) {}

NarrowText::~NarrowText() { table_.release(buffer_); }

}  // namespace zu::dsc

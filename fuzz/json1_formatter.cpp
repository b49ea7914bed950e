// SPDX-License-Identifier: MIT
// Arbitrary json1 documents through the raw-text formatter, once as the
// dynamic description of a translator and once as the error context itself
// (nested errors included): the formatter ends, fails only with -52005 from
// its own checks or a translator's -52006, and a failure context is valid
// JSON.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/BasicString.h"
#include "zuerr/Codes.h"
#include "zuxlator/Json1Formatter.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/Session.h"
#include "zuxlator/Xlator.h"

namespace {

// The input under test, kept in a global because the translator callbacks have fixed signatures.
// LLVMFuzzerTestOneInput points it at its local string before calling format, and dynamicDesc
// hands out a copy; between runs it dangles.
const std::string* gDocument = nullptr;

void check(bool condition) {
  if (!condition) std::abort();
}

// The block comes from the caller's allocator, with one byte more than the text for the
// terminator; null is passed on when there is no block.
char* copyOut(const std::string& text, zuxlator::DescAllocator alloc, void* ctx, zuerr::Status* status) {
  auto* block = static_cast<char*>(alloc(nullptr, static_cast<uint32_t>(text.size() + 1), ctx, status));
  if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

char* staticDesc(zuxlator::Xlator*, int32_t code, uint32_t, zuxlator::DescAllocator alloc, void* ctx,
                 zuerr::Status* status) {
  return copyOut("static " + std::to_string(code), alloc, ctx, status);
}

char* dynamicDesc(zuxlator::Xlator*, const char*, uint32_t, const char*, zuxlator::DescAllocator alloc, void* ctx,
                  zuerr::Status* status) {
  return copyOut(*gDocument, alloc, ctx, status);
}

void destroyNothing(zuxlator::Xlator*) {}

// Each call returns the same static object, which is why destroyNothing must free nothing.
zuxlator::Xlator* createStandIn(const char*, const char*, zuerr::Status*) {
  static zuxlator::Xlator xlator{zuxlator::kXlatorHeadSize, &destroyNothing, &staticDesc, &dynamicDesc};
  return &xlator;
}

void format(const std::string& context) {
  zuerr::Status status(-1);
  // The context is filled in only when the reallocation succeeds; the copy includes the
  // terminator.
  if (status.reallocate(status, static_cast<uint32_t>(context.size() + 2))) {
    std::memcpy(status.context, context.c_str(), context.size() + 1);
  }
  zuerr::Status result;
  zuxlator::Session* session = zuxlator::Session::create(&result);
  zuhtl::BasicString out;
  zuxlator::json1::translateErrStatusToRawText(session, status, 0, 15, &out, result);
  zuxlator::Session::destroy(session);
  if (result.code == 0) return;
  check(result.code == zuerr::codes::kInvalidParameter || result.code == zuerr::codes::kResourceNotFound);
  zuxlator::json::ValueInfo info;
  const char* end = zuxlator::json::scanValue(result.context, info);
  // The object must end at the terminator, so text left after it fails too.
  check(end != nullptr && info.type == zuxlator::json::kObject && *end == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initializer installs the translator once per process, on the first input.
  static const bool installed = [] {
    zuxlator::installScriptedXlator(&createStandIn, "{}");
    return true;
  }();
  (void)installed;
  // Going through c_str() cuts the input at its first zero byte: the four bytes {}, 0, x become
  // the document {}.
  const std::string document(std::string(reinterpret_cast<const char*>(data), size).c_str());
  gDocument = &document;
  format("{\"translator\":\"mxlator_zuVarnok\"}");
  // A translator consulted here is still given this same document by dynamicDesc.
  format(document);
  return 0;
}

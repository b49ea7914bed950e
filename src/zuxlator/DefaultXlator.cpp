// SPDX-License-Identifier: MIT
// "zuxlator_default": static descriptions from the explanation files of the
// errors directory, in the requested language or else in English.
#include <cstring>
#include <string>

#include "platform/BasicString.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuxlator/CodePages.h"
#include "zuxlator/ErrorsDirectory.h"
#include "zuxlator/Xlator.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

// Supplies the built-in translator as one static object whose description callback turns a code
// into UTF-8 text. The callback searches the explanation files, converts what it finds from the
// language's code page, and copies it into a block from the caller's allocator. The object itself
// is static, so its destroy callback has nothing to free.
void destroyNothing(Xlator*) {}

char* defaultStaticDesc(Xlator*, int32_t code, uint32_t langAde, DescAllocator alloc, void* allocCtx,
                        zuerr::Status* status) {
  std::string errorsDir;
  zusysq::zuShared32Dir(errorsDir, *status);
  if (status->isError()) return nullptr;
  errorsDir += zusysq::kErrorsSubdirectory;

  uint32_t lang = languageOf(langAde);
  // Kept apart from the caller's status, so a failed search in the requested language can be
  // cleared and retried in English.
  zuerr::Status lookup;
  std::string description;
  errorsDirectoryLookup(errorsDir, code, lang, description, lookup);
  if (lang != 0 && (lookup.isError() || description.empty())) {
    zuerr::clear(lookup);
    lang = 0;
    errorsDirectoryLookup(errorsDir, code, lang, description, lookup);
  }
  if (lookup.isError()) {
    zuerr::copy(*status, lookup);
    return nullptr;
  }
  if (description.empty()) {
    // lang is 0 here whatever was asked for, since the retry has reset it; only ade still reflects
    // the request.
    XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, "zuxlator\\zuxlator", 95)
        .text("zuxlator_defaultTranslator", "couldn't find description for code")
        .number("code", code)
        .number("lang", static_cast<int32_t>(lang))
        .number("ade", static_cast<int32_t>(adeOf(langAde)))
        .recordInto(*status);
    return nullptr;
  }

  zuhtl::BasicString utf8;
  // Follows the language last searched: Japanese, 3, gives selector 4 and code page 932, while
  // after the retry 0 gives selector 1 and 1252.
  mbsToUtf8(description.c_str(), codePageSelector(lang, *status), &utf8, *status);
  if (status->isError()) return nullptr;
  auto* block = static_cast<char*>(alloc(nullptr, static_cast<uint32_t>(utf8.size() + 1), allocCtx, status));
  if (status->isError() || block == nullptr) return nullptr;
  std::memcpy(block, utf8.c_str(), utf8.size() + 1);
  return block;
}

constinit Xlator gDefaultXlator{kXlatorHeadSize, &destroyNothing, &defaultStaticDesc, nullptr};

}  // namespace

Xlator* defaultXlator() { return &gDefaultXlator; }

}  // namespace zuxlator

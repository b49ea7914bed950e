// SPDX-License-Identifier: MIT
#pragma once
// The translator record, the langAde selector, the translation flags and the
// process-wide list of translators built into the library.
#include <cstdint>

#include "zuerr/Status.h"

namespace zuxlator {

// Translation flags. The low byte goes to the json1 formatter.
inline constexpr uint32_t kFlagStatic = 1;
inline constexpr uint32_t kFlagDynamic = 2;
inline constexpr uint32_t kFlagDebug = 4;
inline constexpr uint32_t kFlagNested = 8;
// Deliver the text in the language's code page instead of UTF-8.
inline constexpr uint32_t kFlagCodePage = 0x40000000;

// Language indices (bits 0-7 of langAde).
inline constexpr uint32_t kLangEnglish = 0;
inline constexpr uint32_t kLangFrench = 1;
inline constexpr uint32_t kLangGerman = 2;
inline constexpr uint32_t kLangJapanese = 3;
inline constexpr uint32_t kLangKorean = 4;
inline constexpr uint32_t kLangChineseSimplified = 5;

constexpr uint32_t languageOf(uint32_t langAde) { return langAde & 255; }
// The "ade" hint (bits 8-11); translators may ignore it.
constexpr uint32_t adeOf(uint32_t langAde) { return (langAde >> 8) & 15; }
constexpr uint32_t makeLangAde(uint32_t lang, uint32_t ade) { return (lang & 255) | ((ade & 15) << 8); }

// realloc semantics: size 0 frees ptr and returns null; a failure returns
// null after recording it in status. Translators always pass ptr null.
using DescAllocator = void* (*)(void* ptr, uint32_t size, void* ctx, zuerr::Status* status);

struct Xlator;

using XlatorDestroyFn = void (*)(Xlator* xlator);
using GetStaticDescFn = char* (*)(Xlator* xlator, int32_t code, uint32_t langAde, DescAllocator alloc,
                                  void* allocCtx, zuerr::Status* status);
using GetDynamicDescFn = char* (*)(Xlator* xlator, const char* contextJson, uint32_t langAde,
                                   const char* format, DescAllocator alloc, void* allocCtx,
                                   zuerr::Status* status);

// The four-member head; a translator's private data follows it (derive or
// embed it first).
struct Xlator {
  uint32_t structSize;
  XlatorDestroyFn destroy;
  GetStaticDescFn getStaticDesc;
  GetDynamicDescFn getDynamicDesc;  // null: no dynamic descriptions
};

// What structSize holds for translators built with this header.
inline constexpr uint32_t kXlatorHeadSize = sizeof(Xlator);

// Creates (or hands out) the translator registered under name.
using CreateXlatorFn = Xlator* (*)(const char* name, const char* registrationInfo,
                                   zuerr::Status* status);

// One entry of the doubly linked list of local translators. Entries are
// never removed.
struct LocalXlatorRegistration {
  const char* name;
  const char* registrationInfo;
  CreateXlatorFn create;
  LocalXlatorRegistration* previous = nullptr;
  LocalXlatorRegistration* next = nullptr;
};

// The process's list (zuxlator/LocalRegistrations.h). Head of the list:
// "mxlator_zuVarnok" first, "zuxlator_default" second.
LocalXlatorRegistration* firstLocalXlatorRegistration();
// Appends an entry with static lifetime at the tail.
void appendLocalXlatorRegistration(LocalXlatorRegistration& registration);

inline constexpr const char* kScriptedXlatorName = "mxlator_zuVarnok";
inline constexpr const char* kDefaultXlatorName = "zuxlator_default";

// Hook for the scripted translator host: it installs its create function
// and its settings document (the registration info handed to create), e.g.
//   zuxlator::installScriptedXlator(&createScriptedXlator, kSettingsJson);
// from its own start-up code. Until it does, looking up "mxlator_zuVarnok"
// fails with -52006. Safe to call at any time, also during static
// initialisation; a null create uninstalls.
void installScriptedXlator(CreateXlatorFn create, const char* registrationInfo);

// The default translator over explanation files; shared and immutable.
Xlator* defaultXlator();

}  // namespace zuxlator

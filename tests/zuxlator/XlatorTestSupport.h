// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the translation tests: a stand-in for the scripted translator
// and the fixture plugin placed in a test root.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempRoot.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/Xlator.h"

namespace zutest {

// "mxlator_zuVarnok" answers "static <code>" and, as its json1 document,
// the context's own "json1" member; restored on destruction.
class StandInScripted {
 public:
  StandInScripted() {
    zuxlator::LocalXlatorRegistration* scripted = zuxlator::firstLocalXlatorRegistration();
    savedCreate_ = scripted->create;
    savedInfo_ = scripted->registrationInfo;
    zuxlator::installScriptedXlator(&create, "{}");
  }
  ~StandInScripted() { zuxlator::installScriptedXlator(savedCreate_, savedInfo_); }
  StandInScripted(const StandInScripted&) = delete;
  StandInScripted& operator=(const StandInScripted&) = delete;

 private:
  static char* copyOut(const std::string& text, zuxlator::DescAllocator alloc, void* ctx, zuerr::Status* status) {
    auto* block = static_cast<char*>(alloc(nullptr, static_cast<uint32_t>(text.size() + 1), ctx, status));
    if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
  }
  static char* staticDesc(zuxlator::Xlator*, int32_t code, uint32_t, zuxlator::DescAllocator alloc, void* ctx,
                          zuerr::Status* status) {
    return copyOut("static " + std::to_string(code), alloc, ctx, status);
  }
  static char* dynamicDesc(zuxlator::Xlator*, const char* contextJson, uint32_t, const char*,
                           zuxlator::DescAllocator alloc, void* ctx, zuerr::Status* status) {
    const char* json1 = zuxlator::json::findMember(contextJson, "json1");
    const char* end = zuxlator::json::containerEnd(json1);
    return copyOut(end != nullptr ? std::string(json1, end + 1) : "{}", alloc, ctx, status);
  }
  static void destroy(zuxlator::Xlator*) {}
  static zuxlator::Xlator* create(const char*, const char*, zuerr::Status*) {
    static zuxlator::Xlator xlator{zuxlator::kXlatorHeadSize, &destroy, &staticDesc, &dynamicDesc};
    return &xlator;
  }

  zuxlator::CreateXlatorFn savedCreate_;
  const char* savedInfo_;
};

// The fixture plugin as the root's "c:\zu-rt\system\zuxlator.dll".
inline void installPlugin(const TempRoot& root) {
  root.makeDirectory("SYSTEM");
  std::filesystem::copy_file(ZU_XLATOR_FIXTURE_PLUGIN, root / "SYSTEM/zuxlator.so",
                             std::filesystem::copy_options::overwrite_existing);
}

inline std::string pluginLog(const TempRoot& root) {
  std::ifstream in(root / "plugin.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A status record holding code and, when not empty, context as its text.
inline zuerr::Status statusWith(int32_t code, const std::string& context) {
  zuerr::Status status(code);
  if (!context.empty() && status.reallocate(status, static_cast<uint32_t>(context.size() + 2))) {
    std::memcpy(status.context, context.c_str(), context.size() + 1);
  }
  return status;
}

inline std::string explanationFile(int32_t code, const std::string& text) {
  return "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"" + std::to_string(code) + "\">\n" + text +
         "\n</zuerror>\n</zudocument>\n";
}

}  // namespace zutest

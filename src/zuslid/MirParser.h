// SPDX-License-Identifier: MIT
#pragma once
// Reads driver registration files into the store's containers: records by
// product number, interned names, the expert list and the category flags.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zuerr/Status.h"
#include "zuslid/MirLexer.h"
#include "zuslid/NameTable.h"
#include "zuslid/Registrations.h"

namespace zuslid {

class MirParser {
 public:
  // On failure the containers keep what was added before it.
  void parse(const char* text, Registrations& registrations, NameTable& names,
             std::vector<uint32_t>& experts, bool& hasSamplex, bool& hasTraditionalDAQ,
             bool& hasSystemAPI, zuerr::Status& status);

  int32_t version() const { return version_; }

  // From now on records only of the blocks whose names to match include
  // driverName (compareNoCase); of every block when it is "". Every name
  // is still interned in the order met, so the table is the same.
  void keepOnlyDriver(std::string_view driverName) { keptDriver_ = driverName; }
  // No block parsed so far was left out for another driver.
  bool keptEveryBlock() const { return !leftOut_; }

 private:
  struct Block {
    bool kept = true;
    NameList namesToMatch;
    uint32_t specificDriver = kNoName;
    uint32_t iviClass = kNoName;
    uint32_t driverName = kNoName;
  };
  struct Section {
    MirTokenType keyword;
    RegistrationCategory category;
    bool* flag;
  };

  void registrationBlock(zuerr::Status& status);
  void versionClause(zuerr::Status& status);
  void namesToMatchClause(Block& block, zuerr::Status& status);
  void nameClause(MirTokenType keyword, uint32_t& name, zuerr::Status& status);
  void productsClause(const Block& block, zuerr::Status& status);
  void categorySection(const Section& section, const Block& block, zuerr::Status& status);
  // False when one of its own expectations failed.
  bool expertsClause(zuerr::Status& status);
  void productList(const Section& section, const Block& block, zuerr::Status& status);

  // True when the current token is "(" followed by keyword.
  bool optionalPresent(MirTokenType keyword, zuerr::Status& status);
  // Consumes a token of the type, or reports it as expected.
  bool expect(MirTokenType type, zuerr::Status& status) {
    if (!status.isError() && current_.type == type) {
      advance(status);
      return true;
    }
    return expect(type, tokenText(type), status);
  }
  bool expect(MirTokenType type, const char* possibleKeywords, zuerr::Status& status);
  // Reports an identifier or a number missing at the current token.
  bool require(MirTokenType type, zuerr::Status& status);
  void advance(zuerr::Status& status) { lexer_.nextToken(current_, status); }
  void addExpert(std::string_view name);
  // The plug-ins behind each kind of section, every block asks for.
  enum ServiceExpert { kSamplexExpert, kOrvoExpert, kKestaExpert, kTolmExpert, kWendrikExpert, kServiceExpertCount };
  void addServiceExpert(ServiceExpert expert);
  void addExpertIndex(uint32_t index);

  std::string_view currentText() const { return std::string_view(current_.text, current_.length); }

  std::string keptDriver_;
  bool leftOut_ = false;
  // Where each service expert's name was found last (kNoName: nowhere yet).
  uint32_t serviceExperts_[kServiceExpertCount] = {kNoName, kNoName, kNoName, kNoName, kNoName};
  MirLexer lexer_;
  MirToken current_;
  MirToken scratch_;
  int32_t version_ = 1;

  // Filled during one parse.
  Registrations* registrations_ = nullptr;
  NameTable* names_ = nullptr;
  std::vector<uint32_t>* experts_ = nullptr;
  bool* hasSamplex_ = nullptr;
  bool* hasTraditionalDAQ_ = nullptr;
  bool* hasSystemAPI_ = nullptr;
};

}  // namespace zuslid

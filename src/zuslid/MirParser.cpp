// SPDX-License-Identifier: MIT
#include "zuslid/MirParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "zuerr/Codes.h"
#include "zuslid/MirReport.h"
#include "zuslid/NameOrder.h"

namespace zuslid {

// Reads a text by recursive descent, one function per clause, with current_ as the token not yet
// consumed. Each block is (driverRegistration ((version v) (namesToMatch (a b)) ... (products
// (...)))), and its names are interned so that records hold indexes. One parser can read many
// texts in turn: version_, leftOut_ and serviceExperts_ carry over, while the output pointers
// serve a single call. After an error the clause functions return at once, but closing
// expectations on the way out still add their items to it.
void MirParser::parse(const char* text, Registrations& registrations, NameTable& names,
                      std::vector<uint32_t>& experts, bool& hasSamplex, bool& hasTraditionalDAQ,
                      bool& hasSystemAPI, zuerr::Status& status) {
  if (status.isError()) return;
  registrations_ = &registrations;
  names_ = &names;
  experts_ = &experts;
  hasSamplex_ = &hasSamplex;
  hasTraditionalDAQ_ = &hasTraditionalDAQ;
  hasSystemAPI_ = &hasSystemAPI;
  // The flags tell of this text alone; loadFile ORs them into the store's own.
  hasSamplex = hasTraditionalDAQ = hasSystemAPI = false;

  lexer_.setText(text, status);
  advance(status);
  while (!status.isError() && current_.type == kTokenOpenParen) registrationBlock(status);
  // Only the end may follow the last block, but another block could start here too, so the report
  // offers "(". After a failed block this adds its items to that error.
  expect(kTokenEnd, "(", status);

  registrations_ = nullptr;
  names_ = nullptr;
  experts_ = nullptr;
  hasSamplex_ = hasTraditionalDAQ_ = hasSystemAPI_ = nullptr;
}

void MirParser::registrationBlock(zuerr::Status& status) {
  if (status.isError()) return;
  if (!expect(kTokenOpenParen, status) || !expect(kTokenDriverRegistration, status) ||
      !expect(kTokenOpenParen, status)) {
    return;
  }
  Block block;
  versionClause(status);
  namesToMatchClause(block, status);
  // The optional clauses have a fixed order, and a missing one leaves kNoName. With iviClass
  // written before specificDriver, iviClass is taken, then productsClause meets specificDriver and
  // reports it.
  if (optionalPresent(kTokenSpecificDriver, status)) nameClause(kTokenSpecificDriver, block.specificDriver, status);
  if (optionalPresent(kTokenIviClass, status)) nameClause(kTokenIviClass, block.iviClass, status);
  if (optionalPresent(kTokenDriverName, status)) nameClause(kTokenDriverName, block.driverName, status);
  productsClause(block, status);
  // The first parenthesis ends the inner list, the second the block; a missing first one is
  // reported once, not twice.
  if (expect(kTokenCloseParen, status)) expect(kTokenCloseParen, status);
}

void MirParser::versionClause(zuerr::Status& status) {
  if (status.isError()) return;
  if (!expect(kTokenOpenParen, status) || !expect(kTokenVersion, status) ||
      !require(kTokenIdentifier, status)) {
    return;
  }
  // Like "%d": a leading number is taken, anything else leaves the version.
  const char* end = current_.text + current_.length;
  // A text of "2.1" gives 2; a number too large for int32_t also leaves version_ as it was.
  std::from_chars(current_.text, end, version_);
  advance(status);
  expect(kTokenCloseParen, status);
}

void MirParser::namesToMatchClause(Block& block, zuerr::Status& status) {
  if (status.isError()) return;
  if (!expect(kTokenOpenParen, status) || !expect(kTokenNamesToMatch, status) ||
      !expect(kTokenOpenParen, status) || !require(kTokenIdentifier, status)) {
    return;
  }
  std::vector<uint32_t> names;
  while (!status.isError() && current_.type == kTokenIdentifier) {
    // currentText() views current_, which advance overwrites, so the name is added first. This
    // happens before the block is known to be kept, so indexes do not depend on keptDriver_.
    names.push_back(names_->add(currentText()));
    advance(status);
  }
  // One entry per name equal but for case, so comparing the entries met
  // is comparing every spelling.
  block.kept = keptDriver_.empty() || std::any_of(names.begin(), names.end(), [&](uint32_t name) {
    return compareNames(names_->view(name), keptDriver_) == 0;
  });
  if (block.kept) block.namesToMatch = NameList(std::move(names));
  // Stays set for later texts: one block left out makes keptEveryBlock() false for good.
  leftOut_ = leftOut_ || !block.kept;
  if (expect(kTokenCloseParen, status)) expect(kTokenCloseParen, status);
}

void MirParser::nameClause(MirTokenType keyword, uint32_t& name, zuerr::Status& status) {
  if (status.isError()) return;
  if (!expect(kTokenOpenParen, status) || !expect(keyword, status) || !require(kTokenIdentifier, status)) {
    return;
  }
  name = names_->add(currentText());
  advance(status);
  expect(kTokenCloseParen, status);
}

void MirParser::productsClause(const Block& block, zuerr::Status& status) {
  if (status.isError()) return;
  if (!expect(kTokenOpenParen, status) || !expect(kTokenProducts, status) ||
      !expect(kTokenOpenParen, status)) {
    return;
  }
  const Section sections[] = {
      {kTokenSamplexDevices, kSamplexDevices, hasSamplex_},
      {kTokenTraditionalDAQDevices, kTraditionalDAQDevices, hasTraditionalDAQ_},
      {kTokenSystemAPIDevices, kSystemAPIDevices, hasSystemAPI_},
  };
  // Sections are looked for in this order only; one written out of turn fails at the closing
  // parenthesis below.
  for (const Section& section : sections) {
    if (optionalPresent(section.keyword, status)) categorySection(section, block, status);
    // Nothing is added once the parse has failed; the store drops it all.
    if (status.isError()) continue;
    // The service's plug-ins behind each kind of section, asked for whether
    // or not the section is present.
    if (section.category == kSamplexDevices) {
      addServiceExpert(kSamplexExpert);
      addServiceExpert(kOrvoExpert);
    } else if (section.category == kSystemAPIDevices) {
      addServiceExpert(kKestaExpert);
      addServiceExpert(kTolmExpert);
      addServiceExpert(kWendrikExpert);
    }
  }
  if (expect(kTokenCloseParen, status)) expect(kTokenCloseParen, status);
}

void MirParser::categorySection(const Section& section, const Block& block, zuerr::Status& status) {
  if (status.isError()) return;
  *section.flag = true;
  // The flag is set by now, so it stays true when the section turns out malformed, and also for a
  // block that is not kept.
  if (!expect(kTokenOpenParen, status) || !expect(section.keyword, status) ||
      !expect(kTokenOpenParen, status)) {
    return;
  }
  // A lexer error on the token after the experts clause is met by the
  // number expectation, not by the clause.
  if (section.category == kSystemAPIDevices && current_.type == kTokenExperts && !expertsClause(status)) {
    return;
  }
  if (!require(kTokenNumber, status)) return;
  productList(section, block, status);
  if (expect(kTokenCloseParen, status)) expect(kTokenCloseParen, status);
}

bool MirParser::expertsClause(zuerr::Status& status) {
  advance(status);
  if (!expect(kTokenOpenParen, status)) return false;
  // The list may be empty, and its experts count even when the block's records are left out.
  while (!status.isError() && current_.type == kTokenIdentifier) {
    addExpert(currentText());
    advance(status);
  }
  return expect(kTokenCloseParen, status);
}

void MirParser::productList(const Section& section, const Block& block, zuerr::Status& status) {
  while (!status.isError() && current_.type == kTokenNumber) {
    const uint32_t productNumber = current_.number;
    advance(status);
    // No record from a model name that a lexer error cut short.
    if (status.isError()) return;
    RegistrationRecord record;
    // The model name is optional: the tokens 100 DevA 101 give product 100 the name DevA and
    // product 101 the name "".
    if (current_.type == kTokenIdentifier) {
      record.productName = names_->add(currentText());
      advance(status);
    } else {
      record.productName = names_->add("");
    }
    // Skips the record only after its tokens are consumed and its name is interned.
    if (!block.kept) continue;
    record.namesToMatch = block.namesToMatch;
    record.specificDriver = block.specificDriver;
    record.iviClass = block.iviClass;
    record.driverName = block.driverName;
    record.category = section.category;
    registrations_->add(productNumber, std::move(record));
  }
}

bool MirParser::optionalPresent(MirTokenType keyword, zuerr::Status& status) {
  if (status.isError() || current_.type != kTokenOpenParen) return false;
  scratch_ = MirToken{};
  lexer_.peekToken(scratch_, 1, status);
  // An error while peeking also gives false; the caller's next expectation then meets it.
  return !status.isError() && scratch_.type == keyword;
}

bool MirParser::expect(MirTokenType type, const char* possibleKeywords, zuerr::Status& status) {
  // The two-argument form has already failed this test when it calls here, so for it the report
  // always follows; parse calls here directly and needs the match.
  if (!status.isError() && current_.type == type) {
    advance(status);
    return true;
  }
  reportMirError(status, zuerr::codes::kRegistrationSyntax, "zumxl::kErrorKeywordExpectedInScript",
                 {__FILE__, 184}, current_.line, current_.column, current_.text, possibleKeywords);
  return false;
}

bool MirParser::require(MirTokenType type, zuerr::Status& status) {
  // Does not consume the token, so the caller can still read its text or number.
  if (!status.isError() && current_.type == type) return true;
  reportMirError(status, zuerr::codes::kRegistrationSyntax, "zumxl::kErrorKeywordExpectedInScript",
                 {__FILE__, 191}, current_.line, current_.column, current_.text, nullptr);
  return false;
}

void MirParser::addExpert(std::string_view name) { addExpertIndex(names_->add(name)); }

void MirParser::addServiceExpert(ServiceExpert expert) {
  static constexpr std::string_view kNames[kServiceExpertCount] = {"samplex", "zu-orvo", "zu-kesta", "zuTolm",
                                                                   "zuwendrik"};
  // The table holds one entry per name equal but for case and drops none,
  // so an entry found equal before is what adding the name would give.
  uint32_t& index = serviceExperts_[expert];
  // The index may be kNoName or come from an earlier parse into another table, so it is checked
  // before view() and its name compared.
  if (!names_->contains(index) || compareNames(names_->view(index), kNames[expert]) != 0) {
    index = names_->add(kNames[expert]);
  }
  addExpertIndex(index);
}

void MirParser::addExpertIndex(uint32_t index) {
  // Keeps the order of first mention, which getExpertNames follows when it joins the names.
  if (std::find(experts_->begin(), experts_->end(), index) == experts_->end()) experts_->push_back(index);
}

}  // namespace zuslid

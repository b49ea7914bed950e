#include "zuslid/MirToken.h"

#include "zuslid/NameOrder.h"

namespace zuslid {

namespace {

struct Keyword {
  MirTokenType type;
  const char* text;
};

constexpr Keyword kKeywords[] = {
    {kTokenDriverRegistration, "driverRegistration"},
    {kTokenVersion, "version"},
    {kTokenNamesToMatch, "namesToMatch"},
    {kTokenSpecificDriver, "specificDriver"},
    {kTokenIviClass, "iviClass"},
    {kTokenProducts, "products"},
    {kTokenSamplexDevices, "SamplexDevices"},
    {kTokenTraditionalDAQDevices, "TraditionalDAQDevices"},
    {kTokenSystemAPIDevices, "SystemAPIDevices"},
    {kTokenDriverName, "driverName"},
    {kTokenExperts, "experts"},
};

}  // namespace

const char* tokenText(MirTokenType type) {
  switch (type) {
    case kTokenOpenParen: return "(";
    case kTokenCloseParen: return ")";
    case kTokenEnd: return "";
    case kTokenIdentifier:
    case kTokenNumber: return nullptr;
    default: break;
  }
  for (const Keyword& keyword : kKeywords) {
    if (keyword.type == type) return keyword.text;
  }
  return nullptr;
}

MirTokenType keywordType(const char* text) {
  for (const Keyword& keyword : kKeywords) {
    if (compareNames(text, keyword.text) == 0) return keyword.type;
  }
  return kTokenIdentifier;
}

}  // namespace zuslid

#include "zuxlator/CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

const char* iconvName(uint32_t selector) {
  switch (codePageOf(selector)) {
    case 932: return "CP932";
    case 949: return "CP949";
    case 936: return "CP936";
    default: return "CP1252";
  }
}

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 128) return false;
  }
  return true;
}

void conversionFailed(int32_t code, int line, zuerr::Status& status) {
  zuerr::Failure(code, "err", {"zusstutf8\\mbsToUtf8", line}, nullptr).recordInto(status);
}

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one run of input; false with errno on a stop.
  bool run(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      char* src = const_cast<char*>(in);
      const size_t result = ::iconv(handle_, &src, &inLeft, &dst, &dstLeft);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(dst - buffer));
      in = src;
      if (result == static_cast<size_t>(-1) && error != E2BIG) {
        errno = error;
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t handle_;
};

// Nothing to convert after an error, for null or empty text, or for ASCII,
// which every code page shares; true when done.
bool passedThrough(const char* text, zuhtl::BasicString* out, zuerr::Status& status, size_t& length) {
  if (status.isError() || text == nullptr || *text == '\0') return true;
  length = std::strlen(text);
  if (!isAscii(text, length)) return false;
  out->append(std::string_view(text, length), status);
  return true;
}

size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

uint32_t codePageSelector(uint32_t lang, zuerr::Status& status) {
  if (lang <= 5) return lang + 1;
  XlatorFailure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\utils_mbs", 26)
      .text("wberrorsparser", "invalid language")
      .number("lang", static_cast<int32_t>(lang))
      .recordInto(status);
  return 1;
}

uint32_t codePageOf(uint32_t selector) {
  switch (selector) {
    case 1:
    case 2:
    case 3: return 1252;
    case 4: return 932;
    case 5: return 949;
    case 6: return 936;
    default: return 0;
  }
}

bool isStrictUtf8(const char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t count = 0;
    uint32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      count = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      count = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      count = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    if (length - i < count) return false;
    for (size_t k = 1; k < count; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[count] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += count;
  }
  return true;
}

void mbsToUtf8(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status) {
  size_t length = 0;
  if (passedThrough(text, out, status, length)) return;
  std::string converted;
  int32_t failure = 0;
  try {
    Converter converter("UTF-8", iconvName(selector));
    const char* in = text;
    size_t left = length;
    if (!converter.ok() || !converter.run(in, left, converted)) failure = kConversionFailed;
  } catch (const std::bad_alloc&) {
    failure = zuerr::codes::kMemoryFull;
  }
  if (failure != 0) {
    conversionFailed(failure, 33, status);
    return;
  }
  out->append(converted, status);
}

void utf8ToMbs(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status) {
  size_t length = 0;
  if (passedThrough(text, out, status, length)) return;
  if (!isStrictUtf8(text, length)) {
    conversionFailed(kConversionFailed, 56, status);
    return;
  }
  std::string converted;
  int32_t failure = 0;
  try {
    Converter converter(iconvName(selector), "UTF-8");
    const char* in = text;
    size_t left = length;
    if (!converter.ok()) failure = kConversionFailed;
    while (failure == 0 && !converter.run(in, left, converted)) {
      // A character the code page lacks; the text is valid, so it is whole.
      if (errno != EILSEQ) {
        failure = kConversionFailed;
        break;
      }
      const size_t skip = sequenceLength(static_cast<unsigned char>(*in));
      converted.push_back('?');
      in += skip;
      left -= skip;
    }
  } catch (const std::bad_alloc&) {
    failure = zuerr::codes::kMemoryFull;
  }
  if (failure != 0) {
    conversionFailed(failure, 56, status);
    return;
  }
  out->append(converted, status);
}

}  // namespace zuxlator

// SPDX-License-Identifier: MIT
#include "DescriptionEncoding.h"

#include "PropertyTable.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zusys {

namespace {

// The tag byte of a property: its value's kind (the variant's index), and
// two flags.
constexpr unsigned char kFails = 0x80;   // a failure result follows
constexpr unsigned char kNarrow = 0x40;  // a text of ASCII, one byte each
// The variant's index sits in the low four bits, clear of both flags.
constexpr unsigned char kKind = 0x0F;
// The decoder's switch uses the literal indexes 0 to 3, so reordering the variant must fail here
// instead of decoding a value as another type.
static_assert(std::is_same_v<std::variant_alternative_t<0, PropertyValue>, int32_t> &&
              std::is_same_v<std::variant_alternative_t<1, PropertyValue>, uint32_t> &&
              std::is_same_v<std::variant_alternative_t<2, PropertyValue>, ZuSysGuid> &&
              std::is_same_v<std::variant_alternative_t<3, PropertyValue>, std::u16string>);

// Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02. A
// negative int32 cast to uint32_t takes five bytes.
void putNumber(std::string& out, uint32_t value) {
  while (value >= 0x80) {
    out += static_cast<char>(value | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// A property by its place in the property table (from 1), or 0 and its
// identifier.
void putProperty(std::string& out, uint32_t id) {
  // The subtraction gives the table index, so known must point into propertyTable's own array. The
  // place follows the table's order, so the bytes can be decoded only with the same table.
  const PropertyInfo* known = findPropertyById(id);
  putNumber(out, known != nullptr ? static_cast<uint32_t>(known - propertyTable().data() + 1) : 0);
  if (known == nullptr) putNumber(out, id);
}

bool isAscii(const std::u16string& text) {
  for (const char16_t unit : text)
    if (unit >= 0x80) return false;
  return true;
}

// The count is in UTF-16 units, not bytes. A wide unit goes low byte first, U+20AC as AC 20; a
// narrow one loses its high byte, so narrow may be set only for a text that passed isAscii.
void putText(std::string& out, const std::u16string& text, bool narrow) {
  putNumber(out, static_cast<uint32_t>(text.size()));
  for (const char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    if (!narrow) out += static_cast<char>(unit >> 8);
  }
}

// Walks the encoded bytes with one position, at_. Each read checks what is left before it touches
// the bytes and returns false when they run out. The position may have moved by then, so a caller
// must give up at the first false, as decodeDescription does.
class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ == bytes_.size(); }
  size_t left() const { return bytes_.size() - at_; }

  bool number(uint32_t& value) {
    value = 0;
    // Five bytes, at shifts 0 to 28, are enough for 32 bits; a fifth with its top bit still set is
    // refused.
    for (int shift = 0; shift < 35; shift += 7) {
      if (at_ == bytes_.size()) return false;
      const auto byte = static_cast<unsigned char>(bytes_[at_++]);
      value |= static_cast<uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool property(uint32_t& id) {
    uint32_t place = 0;
    if (!number(place)) return false;
    if (place == 0) return number(id);
    // Place 0 was dealt with above, so place - 1 is a valid index after this check.
    if (place > propertyTable().size()) return false;
    id = propertyTable()[place - 1].id;
    return true;
  }
  bool byte(unsigned char& value) {
    if (at_ == bytes_.size()) return false;
    value = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool raw(void* into, size_t size) {
    // Compares by subtraction, as at_ + size could wrap for a huge size.
    if (bytes_.size() - at_ < size) return false;
    std::memcpy(into, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool text(std::u16string& value, bool narrow) {
    uint32_t length = 0;
    // Divides what is left instead of doubling length, and does so before the resize, so a false
    // count cannot ask for a huge allocation.
    if (!number(length) || (bytes_.size() - at_) / (narrow ? 1 : 2) < length) return false;
    value.resize(length);
    for (char16_t& unit : value) {
      unit = static_cast<unsigned char>(bytes_[at_++]);
      if (!narrow) unit |= static_cast<char16_t>(static_cast<unsigned char>(bytes_[at_++]) << 8);
    }
    return true;
  }
  bool narrowText(std::string& value) {
    uint32_t length = 0;
    if (!number(length) || bytes_.size() - at_ < length) return false;
    value.assign(bytes_.substr(at_, length));
    at_ += length;
    return true;
  }

private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

std::string encodeDescription(const DeviceDescription& device) {
  std::string out;
  putNumber(out, static_cast<uint32_t>(device.expert.size()));
  out += device.expert;
  // How many follow: the decoder makes room for all of them at once.
  putNumber(out, static_cast<uint32_t>(device.properties.size()));
  for (const auto& [id, setting] : device.properties) {
    putProperty(out, id);
    const auto* text = std::get_if<std::u16string>(&setting.value);
    const bool narrow = text != nullptr && isAscii(*text);
    // An ASCII text has the tag 0x43, or 0xC3 when a failure goes with it.
    out += static_cast<char>(setting.value.index() | (setting.failure != kZuSysOk ? kFails : 0) |
                             (narrow ? kNarrow : 0));
    if (setting.failure != kZuSysOk) putNumber(out, static_cast<uint32_t>(setting.failure));
    // The variant holds one alternative, so one of these four writes. The value is written after a
    // failure too, because the decoder reads one for every property.
    if (const auto* value = std::get_if<int32_t>(&setting.value)) putNumber(out, static_cast<uint32_t>(*value));
    if (const auto* value = std::get_if<uint32_t>(&setting.value)) putNumber(out, *value);
    // Copied as the struct lies in memory, so the bytes suit only a reader with the same layout
    // and byte order.
    if (const auto* value = std::get_if<ZuSysGuid>(&setting.value)) out.append(reinterpret_cast<const char*>(value), sizeof *value);
    if (text != nullptr) putText(out, *text, narrow);
  }
  return out;
}

// Reads in the order encodeDescription writes: expert, count, then for each property its place or
// id, the tag, the failure if flagged, and the value.
std::optional<DeviceDescription> decodeDescription(std::string_view bytes) {
  Reader in(bytes);
  DeviceDescription device;
  uint32_t count = 0;
  if (!in.narrowText(device.expert) || !in.number(count)) return std::nullopt;
  // Each property takes two bytes at least.
  if (count > in.left() / 2) return std::nullopt;
  device.properties.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    unsigned char tag = 0;
    if (!in.property(id) || !in.byte(tag)) return std::nullopt;
    PropertySetting setting;
    uint32_t word = 0;
    if ((tag & kFails) != 0) {
      if (!in.number(word)) return std::nullopt;
      setting.failure = static_cast<ZuSysResult>(word);
    }
    // Stays false for a kind above 3, which no case handles, so such a tag ends in nullopt.
    bool read = false;
    switch (tag & kKind) {
      case 0:
        read = in.number(word);
        setting.value = static_cast<int32_t>(word);
        break;
      case 1:
        read = in.number(word);
        setting.value = word;
        break;
      case 2: {
        ZuSysGuid guid{};
        read = in.raw(&guid, sizeof guid);
        setting.value = guid;
        break;
      }
      case 3: {
        std::u16string text;
        read = in.text(text, (tag & kNarrow) != 0);
        setting.value = std::move(text);
        break;
      }
    }
    if (!read) return std::nullopt;
    // Ascending ids append at the end without shifting entries; a repeated id is dropped, as
    // emplace keeps the first.
    device.properties.emplace(id, std::move(setting));
  }
  // Bytes left over mean that the input is not one whole encoding.
  if (!in.done()) return std::nullopt;
  return device;
}

}  // namespace zusys

// SPDX-License-Identifier: MIT
#pragma once
// A compact group of attributes with the null policy objects: Unsigned
// 32-bit attributes then Text text ones, all with default 0 or "", their
// desired and coerced values, sources and dirty flags kept in arrays. Set
// and read behave as atat::Attribute's with the null range, getter and
// setter: the value is stored and returned unchanged.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "atat/AttributeGroup.h"
#include "atat/Policies.h"

namespace atat {

// Stores a fixed set of attributes in arrays indexed by slot and offers them in two ways. Direct
// calls such as setUnsigned, setText and textValue work on the arrays, while attribute makes a
// View object for code that needs the attribute interface. Both ways reach the same values,
// sources and dirty bits. Unsigned slots come first: with Unsigned 3 and Text 2, slots 0 to 2 are
// unsigned, and slot 4 is the text at index 1.
template <size_t Unsigned, size_t Text>
class AttributeBlock : public AttributeGroup {
 public:
  static constexpr size_t kUnsignedSlots = Unsigned;
  static constexpr size_t kSlots = Unsigned + Text;

  // identifiers: the unsigned attributes' then the text ones', static.
  AttributeBlock(std::string channel, std::span<const uint32_t, kSlots> identifiers)
      : channel_(std::move(channel)), identifiers_(identifiers.data()) {}

  const char* channel() const override { return channel_.c_str(); }
  // The list is not copied, and the registry recognises it by its address, so it has to outlive
  // the block and stay unchanged.
  std::span<const uint32_t> identifiers() const override { return {identifiers_, kSlots}; }
  bool isText(size_t slot) const override { return slot >= Unsigned; }
  // The slot must be an unsigned one, since it indexes the array directly; textValue in turn needs
  // a text slot, or the subtraction wraps around.
  uint32_t unsignedValue(size_t slot) const override { return coercedUnsigned_[slot]; }
  std::string_view textValue(size_t slot) const override { return coercedText(slot - Unsigned); }
  void setDirty(size_t slot, bool dirty) override {
    dirty_ = dirty ? dirty_ | bit(slot) : dirty_ & ~bit(slot);
  }
  bool isDirty(size_t slot) const override { return (dirty_ & bit(slot)) != 0; }

  // Makes the table of views on the first request and each view on the first request for its slot,
  // so a block that is only read directly allocates neither. A view stays at its address as long
  // as the block lives.
  iattr::AttributeBaseInterface& attribute(size_t slot) override {
    if (!views_) views_ = std::make_unique<std::array<std::unique_ptr<iattr::AttributeBaseInterface>, kSlots>>();
    auto& view = (*views_)[slot];
    if (!view) {
      if (isText(slot)) {
        view = std::make_unique<View<std::string>>(*this, slot);
      } else {
        view = std::make_unique<View<uint32_t>>(*this, slot);
      }
    }
    return *view;
  }

  // The slot of identifier, or kSlots when the block does not hold it.
  size_t slotOf(uint32_t identifier) const {
    for (size_t slot = 0; slot < kSlots; ++slot) {
      if (identifiers_[slot] == identifier) return slot;
    }
    return kSlots;
  }

  // As Attribute::set with the null policies.
  void setUnsigned(size_t slot, uint32_t value, uint32_t source = 1) {
    // Sources start at 0, so a first set of 0 with source 1 passes this test and marks the slot
    // dirty.
    if (desiredUnsigned_[slot] == value && sources_[slot] == source) return;
    desiredUnsigned_[slot] = value;
    coercedUnsigned_[slot] = value;
    sources_[slot] = source;
    dirty_ |= bit(slot);
  }
  void setText(size_t slot, std::string_view value, uint32_t source = 1) {
    const size_t text = slot - Unsigned;
    // Returning here leaves a coerced text that was set apart in place, just as Attribute::set
    // does not coerce again for an unchanged value.
    if (desiredText_[text] == value && sources_[slot] == source) return;
    desiredText_[text].assign(value);
    // The new text is its own coerced value, so an older separate one has to go or reads would
    // still return it.
    if (coercedOverrides_) (*coercedOverrides_)[text].reset();
    sources_[slot] = source;
    dirty_ |= bit(slot);
  }

 private:
  // The attribute of one slot as an object: every operation reaches the
  // block's arrays.
  template <typename T>
  class View final : public virtual iattr::AttributeInterface<T> {
   public:
    // Keeps a reference to the block, so a view must not be used after the block is gone.
    View(AttributeBlock& block, size_t slot) : block_(block), slot_(slot) {}

    T read() override {
      NullGetter<T>::shared().beforeRead(*this);
      NullGetter<T>::shared().prepareRead(*this);
      return coerced();
    }
    void* publicInterface(const void* typeTag) override {
      return typeTag == &iattr::kValueTypeTag<T> ? static_cast<iattr::PublicAPIAttributeInterface<T>*>(this)
                                                 : nullptr;
    }
    uint32_t identifier() const override { return block_.identifiers_[slot_]; }
    const char* channel() const override { return block_.channel(); }
    void setDirty(bool dirty) override { block_.setDirty(slot_, dirty); }
    bool isDirty() const override { return block_.isDirty(slot_); }
    void reset() override {
      // The choice is made at compile time, because setText and setUnsigned take different value
      // types. Both calls use source 1, like Attribute::reset.
      if constexpr (std::is_same_v<T, std::string>) {
        block_.setText(slot_, "");
      } else {
        block_.setUnsigned(slot_, 0);
      }
    }
    const T& desired() const override {
      if constexpr (std::is_same_v<T, std::string>) {
        return block_.desiredText_[slot_ - Unsigned];
      } else {
        return block_.desiredUnsigned_[slot_];
      }
    }
    void setDesired(const T& value) override {
      if constexpr (std::is_same_v<T, std::string>) {
        block_.setDesiredText(slot_ - Unsigned, value);
      } else {
        block_.desiredUnsigned_[slot_] = value;
      }
    }
    const T& coerced() const override {
      if constexpr (std::is_same_v<T, std::string>) {
        return block_.coercedText(slot_ - Unsigned);
      } else {
        return block_.coercedUnsigned_[slot_];
      }
    }
    void setCoerced(const T& value) override {
      if constexpr (std::is_same_v<T, std::string>) {
        block_.setCoercedText(slot_ - Unsigned, value);
      } else {
        block_.coercedUnsigned_[slot_] = value;
      }
    }
    // Error details are kept in the view, not in the block's arrays, so they exist from the time
    // the view is made.
    iattr::AttributeErrorInfo<T>& errorInfo() override { return errorInfo_; }

   private:
    AttributeBlock& block_;
    size_t slot_;
    iattr::AttributeErrorInfo<T> errorInfo_;
  };

  // The shift needs a slot below 32, which the static_assert on kSlots ensures for valid slots.
  static uint32_t bit(size_t slot) { return uint32_t{1} << slot; }

  // A text's coerced value is its desired one unless set apart from it.
  const std::string& coercedText(size_t text) const {
    if (coercedOverrides_ && (*coercedOverrides_)[text]) return *(*coercedOverrides_)[text];
    return desiredText_[text];
  }
  void setDesiredText(size_t text, const std::string& value) {
    // Saves the present coerced text before desired changes. With both at "a", setting desired to
    // "b" stores "a" as the override, so reads still give "a"; an override already there is kept.
    if (!coercedOverrides_ || !(*coercedOverrides_)[text]) overrides()[text] = desiredText_[text];
    desiredText_[text] = value;
  }
  void setCoercedText(size_t text, const std::string& value) { overrides()[text] = value; }
  // Allocated on first use, since plain sets need no separate coerced text.
  std::array<std::optional<std::string>, Text>& overrides() {
    if (!coercedOverrides_) coercedOverrides_ = std::make_unique<std::array<std::optional<std::string>, Text>>();
    return *coercedOverrides_;
  }

  static_assert(kSlots <= 32, "one dirty bit per slot");

  std::string channel_;
  const uint32_t* identifiers_;
  std::array<uint32_t, Unsigned> desiredUnsigned_{};
  std::array<uint32_t, Unsigned> coercedUnsigned_{};
  std::array<std::string, Text> desiredText_;
  // Null, or an empty optional for a text, means that the coerced value is the desired one.
  std::unique_ptr<std::array<std::optional<std::string>, Text>> coercedOverrides_;
  // Indexed by slot over both kinds, unlike the text arrays, which start again at 0.
  std::array<uint32_t, kSlots> sources_{};
  uint32_t dirty_ = 0;
  std::unique_ptr<std::array<std::unique_ptr<iattr::AttributeBaseInterface>, kSlots>> views_;
};

}  // namespace atat

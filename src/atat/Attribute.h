// SPDX-License-Identifier: MIT
#pragma once
// A typed attribute: identifier, channel, default, desired and coerced
// values, and the policy objects that coerce, observe and guard them.
#include <cstdint>
#include <string>

#include "atat/Policies.h"
#include "atat/iattr/AttributeInterfaces.h"

namespace atat {

// Holds one value in three forms and lets policy objects act on its way in and out. set keeps the
// requested value as desired and the range's version of it as coerced, and read returns the
// coerced one after the getter's hooks have run. A null policy pointer selects a shared null
// object, so the code calls policies without checking. Policies are held by reference and must
// outlive the attribute.
template <typename T>
class Attribute final : public virtual iattr::AttributeInterface<T> {
 public:
  // The channel text is not copied: its owner must outlive the attribute.
  Attribute(uint32_t identifier, const char* channel, uint8_t flag, const T& defaultValue,
            Range<T>* range = nullptr, Getter<T>* getter = nullptr, Setter<T>* setter = nullptr)
      : identifier_(identifier),
        channel_(channel != nullptr ? channel : ""),
        flag_(flag),
        default_(defaultValue),
        desired_(defaultValue),
        coerced_(defaultValue),
        range_(range != nullptr ? *range : NullRange<T>::shared()),
        getter_(getter != nullptr ? *getter : NullGetter<T>::shared()),
        setter_(setter != nullptr ? *setter : NullSetter<T>::shared()) {}

  Attribute(const Attribute&) = delete;
  Attribute& operator=(const Attribute&) = delete;

  T read() override {
    getter_.beforeRead(*this);
    // The hooks get the attribute itself and run before coerced_ is read, so a getter can supply a
    // fresh value through setCoerced.
    getter_.prepareRead(*this);
    return coerced_;
  }

  // The setter's hooks run even when nothing changes. A new attribute has source 0, so a first
  // set(0) on a default of 0 still counts as a change, because source 1 differs, and marks it
  // dirty.
  void set(const T& value, uint32_t source = 1, bool notify = true) {
    if (notify) setter_.beforeWrite(*this);
    if (!(desired_ == value) || source_ != source) {
      desired_ = value;
      coerced_ = range_.coerce(value);
      source_ = source;
      dirty_ = true;
    }
    if (notify) setter_.afterWrite(*this);
  }

  // Answers only to the tag of its own value type, compared by address, and gives null for another
  // type.
  void* publicInterface(const void* typeTag) override {
    return typeTag == &iattr::kValueTypeTag<T> ? static_cast<iattr::PublicAPIAttributeInterface<T>*>(this) : nullptr;
  }

  uint32_t identifier() const override { return identifier_; }
  const char* channel() const override { return channel_; }
  void setDirty(bool dirty) override { dirty_ = dirty; }
  bool isDirty() const override { return dirty_; }
  void reset() override { set(default_); }

  const T& desired() const override { return desired_; }
  // Stores the value alone: no coercion, no hooks, no change of source or dirty flag. The same
  // holds for setCoerced.
  void setDesired(const T& value) override { desired_ = value; }
  const T& coerced() const override { return coerced_; }
  void setCoerced(const T& value) override { coerced_ = value; }
  iattr::AttributeErrorInfo<T>& errorInfo() override { return errorInfo_; }
  uint32_t source() const { return source_; }
  uint8_t flag() const { return flag_; }

 private:
  uint32_t source_ = 0;
  uint32_t identifier_;
  const char* channel_;
  uint8_t flag_;
  T default_;
  T desired_;
  T coerced_;
  bool dirty_ = false;
  iattr::AttributeErrorInfo<T> errorInfo_;
  Range<T>& range_;
  Getter<T>& getter_;
  Setter<T>& setter_;
};

using UnsignedAttribute = Attribute<uint32_t>;
using TextAttribute = Attribute<std::string>;

}  // namespace atat

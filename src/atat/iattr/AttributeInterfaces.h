// SPDX-License-Identifier: MIT
#pragma once
// The interfaces a typed attribute is seen through. Shared bases are
// virtual, so each is present once in a concrete attribute.
#include <cstdint>

namespace iattr {

class AttributeInfoBaseInterface {
 public:
  virtual ~AttributeInfoBaseInterface() = default;
  virtual uint32_t identifier() const = 0;
  virtual const char* channel() const = 0;
};

class DirtyableInterface {
 public:
  virtual ~DirtyableInterface() = default;
  virtual void setDirty(bool dirty) = 0;
  virtual bool isDirty() const = 0;
};

class ResetableInterface {
 public:
  virtual ~ResetableInterface() = default;
  virtual void reset() = 0;
};

template <typename T>
class PublicAPIAttributeInterface;

// One object per value type, whose address names the type.
template <typename T>
inline constexpr char kValueTypeTag = 0;

class AttributeBaseInterface : public virtual AttributeInfoBaseInterface,
                               public virtual DirtyableInterface,
                               public virtual ResetableInterface {
 public:
  // The checked conversion to the public interface of the value type that
  // typeTag names (&kValueTypeTag<T>), or null when the attribute has
  // another type. A cast down through virtual bases costs a search of the
  // class hierarchy; an attribute knows its type.
  virtual void* publicInterface(const void* typeTag) {
    (void)typeTag;
    return nullptr;
  }
};

template <typename T>
class PublicAPIAttributeInterface {
 public:
  virtual ~PublicAPIAttributeInterface() = default;
  virtual T read() = 0;
};

template <typename T>
class APIAttribute : public virtual AttributeBaseInterface,
                     public virtual PublicAPIAttributeInterface<T> {};

template <typename T>
class DesiredReaderAccessibleInterface {
 public:
  virtual ~DesiredReaderAccessibleInterface() = default;
  virtual const T& desired() const = 0;
};

template <typename T>
class DesiredWriterAccessibleInterface {
 public:
  virtual ~DesiredWriterAccessibleInterface() = default;
  virtual void setDesired(const T& value) = 0;
};

template <typename T>
class CoercedReaderAccessibleInterface {
 public:
  virtual ~CoercedReaderAccessibleInterface() = default;
  virtual const T& coerced() const = 0;
};

template <typename T>
class CoercedWriterAccessibleInterface {
 public:
  virtual ~CoercedWriterAccessibleInterface() = default;
  virtual void setCoerced(const T& value) = 0;
};

template <typename T>
struct AttributeErrorInfo {
  int32_t code = 0;
  T rejectedValue{};
};

template <typename T>
class AttributeErrorInfoAccessibleInterface {
 public:
  virtual ~AttributeErrorInfoAccessibleInterface() = default;
  virtual AttributeErrorInfo<T>& errorInfo() = 0;
};

template <typename T>
class AttributeInterface : public virtual APIAttribute<T>,
                           public virtual DesiredReaderAccessibleInterface<T>,
                           public virtual DesiredWriterAccessibleInterface<T>,
                           public virtual CoercedReaderAccessibleInterface<T>,
                           public virtual CoercedWriterAccessibleInterface<T>,
                           public virtual AttributeErrorInfoAccessibleInterface<T> {};

}  // namespace iattr

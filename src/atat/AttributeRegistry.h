#pragma once
// All attributes of a session, keyed by (identifier, channel); channels
// compare without regard to case. The registry does not own attributes.
#include <cstdint>
#include <map>
#include <string>

#include "atat/iattr/AttributeInterfaces.h"

namespace atat {

template <typename Item>
class RegistryInterface {
 public:
  virtual ~RegistryInterface() = default;
  virtual void add(Item item) = 0;
  virtual void remove(Item item) = 0;
};

class AttributeRegistry : public RegistryInterface<iattr::AttributeBaseInterface&>,
                          public iattr::DirtyableInterface {
 public:
  AttributeRegistry(int32_t notFoundCode, int32_t wrongTypeCode, int32_t internalErrorCode)
      : notFoundCode_(notFoundCode), wrongTypeCode_(wrongTypeCode), internalErrorCode_(internalErrorCode) {}

  void add(iattr::AttributeBaseInterface& attribute) override;
  void remove(iattr::AttributeBaseInterface& attribute) override;
  iattr::AttributeBaseInterface& find(uint32_t identifier, const char* channel) const;

  template <typename T>
  iattr::PublicAPIAttributeInterface<T>& findTyped(uint32_t identifier, const char* channel) const {
    iattr::AttributeBaseInterface& found = find(identifier, channel);
    auto* typed = dynamic_cast<iattr::PublicAPIAttributeInterface<T>*>(&found);
    if (typed == nullptr) raiseWrongType(identifier, channel);
    return *typed;
  }

  void setDirty(bool dirty) override;
  bool isDirty() const override;
  size_t size() const { return entries_.size(); }

 private:
  struct Key {
    uint32_t identifier;
    std::string channel;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };

  [[noreturn]] void raiseWrongType(uint32_t identifier, const char* channel) const;

  int32_t notFoundCode_;
  int32_t wrongTypeCode_;
  int32_t internalErrorCode_;
  std::map<Key, iattr::AttributeBaseInterface*, KeyLess> entries_;
};

}  // namespace atat

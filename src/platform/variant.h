// The value that procedures and components pass around: empty, null, Boolean, 16-bit and 32-bit
// integers, double, text, date, byte array, text array or an object reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/date_time.h"

namespace z5 {

// Base of every object that a variant may reference: collections, lists and components.
class Object {
 public:
  virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

struct Empty {
  bool operator==(const Empty&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};
using Bytes = std::vector<uint8_t>;
using TextArray = std::vector<std::string>;

class Variant {
 public:
  using Storage = std::variant<Empty, Null, bool, int16_t, int32_t, double, std::string, DateTime,
                               Bytes, TextArray, ObjectRef>;

  Variant() = default;
  Variant(Empty) {}
  Variant(Null v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(int16_t v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(DateTime v) : v_(v) {}
  Variant(Bytes v) : v_(std::move(v)) {}
  Variant(TextArray v) : v_(std::move(v)) {}
  Variant(ObjectRef v) : v_(std::move(v)) {}
  template <typename T>
  requires std::is_base_of_v<Object, T> Variant(std::shared_ptr<T> v)
      : v_(ObjectRef(std::move(v))) {}

  bool IsEmpty() const { return std::holds_alternative<Empty>(v_); }
  bool IsNull() const { return std::holds_alternative<Null>(v_); }
  bool IsObject() const { return std::holds_alternative<ObjectRef>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsBytes() const { return std::holds_alternative<Bytes>(v_); }
  bool IsNumeric() const;
  template <typename T>
  bool Holds() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T& Get() const {
    return std::get<T>(v_);
  }
  const Storage& Raw() const { return v_; }

  // Conversions with the runtime's rules; each throws Z5Error 13 (type mismatch) for a value that
  // has no such form, and 6 (overflow) for a number out of range.
  std::string ToText() const;  // Booleans as "True"/"False", dates as general text
  int32_t ToLong() const;      // rounds half to even, as the runtime does
  int16_t ToInteger() const;
  double ToDouble() const;
  bool ToBool() const;
  ObjectRef ToObject() const;  // throws 91 when the value is no object

  bool operator==(const Variant& other) const;

 private:
  Storage v_;
};

}  // namespace z5

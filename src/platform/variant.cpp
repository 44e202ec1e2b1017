#include "platform/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/error.h"
#include "platform/text.h"

namespace z5 {

namespace {

[[noreturn]] void Mismatch() { throw Z5Error(errnum::kTypeMismatch, "Variant", "Type mismatch"); }
[[noreturn]] void Overflow() { throw Z5Error(errnum::kOverflow, "Variant", "Overflow"); }

double ParseNumber(const std::string& text) {
  std::string t = TrimBlanks(text);
  if (t.empty()) Mismatch();
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must be consumed: "12abc" stops at 'a' and is a mismatch, and
  // from_chars takes no leading '+'.
  if (ec != std::errc() || end != t.data() + t.size()) Mismatch();
  return value;
}

template <typename T>
T RoundTo(double d) {
  double r = std::nearbyint(d);  // default rounding mode: half to even
  // The negated test also sends NaN to Overflow, since every comparison with NaN is false; 32767.5
  // rounds to 32768, above the int16 maximum, and overflows.
  if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
        r <= static_cast<double>(std::numeric_limits<T>::max())))
    Overflow();
  return static_cast<T>(r);
}

std::string DoubleText(double d) {
  // Whole numbers below 1e15 in magnitude print with no decimal point, so 3.0 gives "3"; others
  // take to_chars' shortest round-trip form.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end);
}

}  // namespace

bool Variant::IsNumeric() const {
  return Holds<int16_t>() || Holds<int32_t>() || Holds<double>() || Holds<bool>();
}

std::string Variant::ToText() const {
  if (IsEmpty()) return "";
  if (Holds<bool>()) return Get<bool>() ? "True" : "False";
  if (Holds<int16_t>()) return std::to_string(Get<int16_t>());
  if (Holds<int32_t>()) return std::to_string(Get<int32_t>());
  if (Holds<double>()) return DoubleText(Get<double>());
  if (Holds<std::string>()) return Get<std::string>();
  if (Holds<DateTime>()) return Get<DateTime>().GeneralText();
  if (Holds<Bytes>()) {
    const Bytes& b = Get<Bytes>();
    return std::string(b.begin(), b.end());
  }
  Mismatch();
}

double Variant::ToDouble() const {
  if (IsEmpty()) return 0;
  // True is -1, so ToLong of True gives -1.
  if (Holds<bool>()) return Get<bool>() ? -1 : 0;
  if (Holds<int16_t>()) return Get<int16_t>();
  if (Holds<int32_t>()) return Get<int32_t>();
  if (Holds<double>()) return Get<double>();
  if (Holds<std::string>()) return ParseNumber(Get<std::string>());
  Mismatch();
}

int32_t Variant::ToLong() const {
  if (Holds<int32_t>()) return Get<int32_t>();
  return RoundTo<int32_t>(ToDouble());
}

int16_t Variant::ToInteger() const {
  if (Holds<int16_t>()) return Get<int16_t>();
  return RoundTo<int16_t>(ToDouble());
}

// "True" or "False" in any case, blanks trimmed, answers directly; other text must parse as a
// number, any nonzero one being true, and Empty gives false.
bool Variant::ToBool() const {
  if (Holds<bool>()) return Get<bool>();
  if (Holds<std::string>()) {
    const std::string& s = Get<std::string>();
    if (EqualsNoCase(TrimBlanks(s), "True")) return true;
    if (EqualsNoCase(TrimBlanks(s), "False")) return false;
  }
  return ToDouble() != 0;
}

ObjectRef Variant::ToObject() const {
  if (!IsObject() || !Get<ObjectRef>())
    throw Z5Error(errnum::kObjectVariableNotSet, "Variant",
                  "Object variable or With block variable not set");
  return Get<ObjectRef>();
}

// Equal only when both hold the same alternative with equal contents: int16 5 and int32 5 differ,
// and objects compare by pointer.
bool Variant::operator==(const Variant& other) const { return v_ == other.v_; }

}  // namespace z5

// An outside component reached by late binding: its members are called by name at run time, the
// way the platform's programs call COM classes through their dispatch interface. On Windows the
// back end is COM (IDispatch); on Linux there are no COM classes, so none can be created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace z5 {

// How a member is called: a method, the reading of a property (with its index arguments, if any)
// or the setting of one (the new value is the last argument).
enum class CallKind { Method, PropertyGet, PropertyPut };

// One argument of a late-bound call. A by-reference argument names the caller's variable: the
// component sees the variable's value and may change it, and the caller's variable gets what the
// component left there. An omitted argument is an optional parameter that the caller leaves out.
class CallArg {
 public:
  static CallArg ByVal(Variant value) { return CallArg(std::move(value), nullptr, false); }
  static CallArg ByRef(Variant& variable) { return CallArg(variable, &variable, false); }
  static CallArg Omitted() { return CallArg(Variant(), nullptr, true); }

  const Variant& Value() const { return value_; }
  bool IsByRef() const { return variable_ != nullptr; }
  bool IsOmitted() const { return omitted_; }
  // Hands the value that the component left in a by-reference argument back to the variable.
  void Return(Variant value) const {
    if (variable_) *variable_ = std::move(value);
  }

 private:
  CallArg(Variant value, Variant* variable, bool omitted)
      : value_(std::move(value)), variable_(variable), omitted_(omitted) {}
  Variant value_;
  Variant* variable_;
  bool omitted_;
};

class LateBoundObject : public Object {
 public:
  // Calls the member `name`. Raises the component's error as Z5Error: its number as the runtime
  // reports it (438 for a member the object does not have), the component's description, and
  // the COM status in the record's HResult.
  virtual Variant Invoke(const std::string& name, CallKind kind,
                         const std::vector<CallArg>& args) = 0;

  Variant Call(const std::string& method, const std::vector<CallArg>& args = {}) {
    return Invoke(method, CallKind::Method, args);
  }
  Variant Get(const std::string& property, const std::vector<CallArg>& args = {}) {
    return Invoke(property, CallKind::PropertyGet, args);
  }
  void Put(const std::string& property, Variant value) {
    Invoke(property, CallKind::PropertyPut, {CallArg::ByVal(std::move(value))});
  }
};

// Creates the COM class that `progId` names and answers its dispatch interface. Raises Z5Error 429
// ("ActiveX component can't create object") with the system's HRESULT when the class cannot be
// created; on a system without COM every class fails so.
std::shared_ptr<LateBoundObject> CreateComObject(const std::string& progId);

// COM statuses that callers of outside components tell apart.
namespace hresult {
inline constexpr uint32_t kUnknownName = 0x80020006;     // no member of that name
inline constexpr uint32_t kMemberNotFound = 0x80020003;  // the member, but not for that call
inline constexpr uint32_t kClassString = 0x800401F3;     // no class registered under the ProgID
}  // namespace hresult

// The runtime's error number for a failed COM call's HRESULT: the code of a control error
// (facility 10, as components raise their own numbered errors), the runtime's own number for the
// dispatch errors it knows (438 unknown member, 13 type mismatch, 9 bad index, ...), otherwise the
// HRESULT itself as a signed number.
int32_t ErrNumberForHResult(uint32_t hr);

// True when an error raised by an outside component says that it has no member of the name called.
bool IsUnknownMember(const ErrRecord& record);

}  // namespace z5

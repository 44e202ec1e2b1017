// Windows: the bridge between the program's values and COM's. A Variant becomes a VARIANT and
// back: Empty, Null, Booleans, 16/32-bit integers, doubles, texts (BSTR), dates (VT_DATE), byte
// arrays and text arrays (SAFEARRAYs from index 0), objects (IDispatch). A keyed collection of ours
// goes out as a dispatch object of our own that COM components can call (Item, Add, Count,
// Exists, Remove, Keys) and comes back as the same collection; any other dispatch object comes
// back as a late-bound object.
#pragma once

// windows.h comes first: the COM headers build on it.
#include <windows.h>

#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/collection.h"
#include "platform/error.h"
#include "platform/late_bound.h"
#include "platform/variant.h"

namespace z5 {

// A VARIANT cleared when it goes out of scope.
class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&v_); }
  ~ScopedVariant() { VariantClear(&v_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  VARIANT* Get() { return &v_; }
  const VARIANT& operator*() const { return v_; }

 private:
  VARIANT v_;
};

// Fills `out` (cleared first) with the value; raises Z5Error 13 for an object that cannot go out
// as a dispatch object.
void ToComVariant(const Variant& value, VARIANT& out);
// The program's value for a VARIANT (a by-reference one is read through); raises Z5Error 13 for a
// kind the program has no value for.
Variant FromComVariant(const VARIANT& value);

// The parts that every dispatch object made by this program shares: its reference count (one
// reference for its maker at first), the interfaces it answers (IUnknown, IDispatch and those
// that `Answers` adds) and no type information. Members are found by GetIDsOfNames and called by
// Invoke, which the object itself provides.
class DispatchServer : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;

 protected:
  DispatchServer() = default;
  virtual ~DispatchServer() = default;
  virtual bool Answers(REFIID) const { return false; }

 private:
  std::atomic<ULONG> refs_{1};
};

// The dispatch object through which COM components call one of our collections (a new reference).
IDispatch* CollectionDispatch(std::shared_ptr<Collection> collection);
// Our collection behind a dispatch object, or null when it is not one of ours.
std::shared_ptr<Collection> CollectionBehind(IDispatch* dispatch);

// A late-bound object over a dispatch interface (which it adds a reference to); `name` names it in
// errors (its ProgID, or the member that handed it out).
std::shared_ptr<LateBoundObject> WrapDispatch(IDispatch* dispatch, std::string name);
// The dispatch interface behind a late-bound object made by WrapDispatch, or null.
IDispatch* DispatchBehind(const Object& object);

// The error record of a failed COM call: the runtime's number for the HRESULT (the exception's
// own when `excep` holds one), its source, its description (the system's text for the HRESULT
// when the component gave none) and the HRESULT itself.
ErrRecord ComErrorRecord(HRESULT hr, const EXCEPINFO* excep, const std::string& source);

// Initialises COM (single-threaded apartment) for the calling thread the first time it is needed.
void EnsureComInitialized();

}  // namespace z5

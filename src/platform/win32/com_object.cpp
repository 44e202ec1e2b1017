// Windows: COM classes created by ProgID and called by member name through IDispatch.
#include <cstdio>
#include <map>
#include <vector>

#include "platform/text.h"
#include "platform/win32/com_bridge.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

std::string HexStatus(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The runtime's description of the numbers it gives dispatch errors; "" for others.
std::string RuntimeDescription(int32_t number) {
  switch (number) {
    case errnum::kObjectDoesNotSupport:
      return "Object doesn't support this property or method";
    case errnum::kTypeMismatch:
      return "Type mismatch";
    case errnum::kSubscriptOutOfRange:
      return "Subscript out of range";
    case errnum::kOverflow:
      return "Overflow";
    case errnum::kCannotCreateObject:
      return "ActiveX component can't create object";
    case 449:
      return "Argument not optional";
    case 450:
      return "Wrong number of arguments or invalid property assignment";
    default:
      return "";
  }
}

std::string TakeBstr(BSTR& b) {
  std::string text = b ? Narrow(std::wstring_view(b, SysStringLen(b))) : "";
  SysFreeString(b);
  b = nullptr;
  return text;
}

WORD DispatchFlags(CallKind kind) {
  switch (kind) {
    case CallKind::Method:
      return DISPATCH_METHOD;
    case CallKind::PropertyGet:
      // A read: the runtime lets a parameterless function answer it as well as a property.
      return DISPATCH_PROPERTYGET | DISPATCH_METHOD;
    case CallKind::PropertyPut:
      return DISPATCH_PROPERTYPUT;
  }
  return DISPATCH_METHOD;
}

// The slot that a by-reference argument points at: the variable's value as a VARIANT of its own
// kind (a text as a BSTR, a collection as a dispatch object, ...), so that a component whose
// parameter is typed sees the kind it declared. Empty and Null go as a reference to a VARIANT.
void PointAt(VARIANT& slot, VARIANT& arg) {
  VARTYPE type = V_VT(&slot);
  if (type == VT_EMPTY || type == VT_NULL) {
    V_VT(&arg) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arg) = &slot;
    return;
  }
  V_VT(&arg) = VT_BYREF | type;
  V_BYREF(&arg) = &V_UI1(&slot);  // every member of the value union starts here
}

class DispatchObject final : public LateBoundObject {
 public:
  DispatchObject(IDispatch* dispatch, std::string name)
      : dispatch_(dispatch), name_(std::move(name)) {
    dispatch_->AddRef();
  }
  ~DispatchObject() override { dispatch_->Release(); }
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  IDispatch* Dispatch() const { return dispatch_; }

  Variant Invoke(const std::string& member, CallKind kind,
                 const std::vector<CallArg>& args) override {
    DISPID id = IdOf(member);
    const std::string source = name_ + "." + member;

    // The slots hold the values; the arguments go last first, by value or pointing at a slot.
    size_t n = args.size();
    std::vector<VARIANT> slots(n), argv(n);
    for (VARIANT& v : slots) VariantInit(&v);
    for (VARIANT& v : argv) VariantInit(&v);
    struct Cleanup {
      std::vector<VARIANT>& slots;
      ~Cleanup() {
        for (VARIANT& v : slots) VariantClear(&v);
      }
    } cleanup{slots};
    for (size_t i = 0; i < n; ++i) {
      const CallArg& arg = args[i];
      VARIANT& out = argv[n - 1 - i];
      if (arg.IsOmitted()) {
        V_VT(&out) = VT_ERROR;
        V_ERROR(&out) = DISP_E_PARAMNOTFOUND;
        continue;
      }
      ToComVariant(arg.Value(), slots[i]);
      if (arg.IsByRef())
        PointAt(slots[i], out);
      else
        out = slots[i];  // a shallow view: the slot keeps ownership
    }

    DISPPARAMS params{argv.data(), nullptr, static_cast<UINT>(n), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    if (kind == CallKind::PropertyPut) {
      params.rgdispidNamedArgs = &putId;
      params.cNamedArgs = 1;
    }
    ScopedVariant result;
    EXCEPINFO excep{};
    UINT argError = 0;
    HRESULT hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DispatchFlags(kind), &params,
                                   kind == CallKind::PropertyPut ? nullptr : result.Get(), &excep,
                                   &argError);
    if (FAILED(hr)) {
      ErrRecord record = ComErrorRecord(hr, hr == DISP_E_EXCEPTION ? &excep : nullptr, source);
      throw Z5Error(std::move(record));
    }
    for (size_t i = 0; i < n; ++i)
      if (args[i].IsByRef()) args[i].Return(FromComVariant(slots[i]));
    return FromComVariant(*result);
  }

 private:
  DISPID IdOf(const std::string& member) {
    std::string key = UCase(member);
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    std::wstring wide = Widen(member);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
      ErrRecord record = ComErrorRecord(hr, nullptr, name_);
      record.Description += ": " + name_ + "." + member;
      throw Z5Error(std::move(record));
    }
    ids_[key] = id;
    return id;
  }

  IDispatch* dispatch_;
  std::string name_;
  std::map<std::string, DISPID> ids_;  // member ids learned so far, by upper-case name
};

}  // namespace

void EnsureComInitialized() {
  // Once per thread; the apartment stays for the thread's life, as the program's objects may be
  // released late.
  thread_local const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)initialized;
}

ErrRecord ComErrorRecord(HRESULT hr, const EXCEPINFO* excep, const std::string& source) {
  ErrRecord record;
  record.Source = source;
  HRESULT status = hr;
  if (excep) {
    EXCEPINFO info = *excep;
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    if (info.scode)
      status = info.scode;
    else if (info.wCode)
      status = static_cast<HRESULT>(0x800A0000u | info.wCode);
    std::string from = TakeBstr(info.bstrSource);
    if (!from.empty()) record.Source = from;
    record.Description = TakeBstr(info.bstrDescription);
    record.HelpFile = TakeBstr(info.bstrHelpFile);
    record.HelpContext = static_cast<int32_t>(info.dwHelpContext);
    record.Number = info.wCode ? info.wCode : ErrNumberForHResult(static_cast<uint32_t>(status));
  } else {
    record.Number = ErrNumberForHResult(static_cast<uint32_t>(status));
  }
  record.HResult = static_cast<int32_t>(status);
  if (record.Description.empty()) {
    std::string text = RuntimeDescription(record.Number);
    if (text.empty()) text = Win32ErrorText(static_cast<DWORD>(status));
    if (text.empty()) text = "Automation error";
    record.Description = text + " (" + HexStatus(status) + ")";
  }
  return record;
}

std::shared_ptr<LateBoundObject> WrapDispatch(IDispatch* dispatch, std::string name) {
  return std::make_shared<DispatchObject>(dispatch, std::move(name));
}

IDispatch* DispatchBehind(const Object& object) {
  auto* late = dynamic_cast<const DispatchObject*>(&object);
  return late ? late->Dispatch() : nullptr;
}

std::shared_ptr<LateBoundObject> CreateComObject(const std::string& progId) {
  EnsureComInitialized();
  auto failed = [&](HRESULT hr, const std::string& step) {
    ErrRecord record = ComErrorRecord(hr, nullptr, progId);
    record.Number = errnum::kCannotCreateObject;
    record.Description = "ActiveX component can't create object: " + progId + " (" + step + ": " +
                         [&] {
                           std::string text = Win32ErrorText(static_cast<DWORD>(hr));
                           return text.empty() ? std::string("Automation error") : text;
                         }() +
                         ", " + HexStatus(hr) + ")";
    return Z5Error(std::move(record));
  };
  CLSID clsid{};
  std::wstring wide = Widen(progId);
  HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
  if (FAILED(hr)) throw failed(hr, "CLSIDFromProgID");
  IDispatch* dispatch = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr)) throw failed(hr, "CoCreateInstance");
  auto object = WrapDispatch(dispatch, progId);
  dispatch->Release();
  return object;
}

}  // namespace z5

// Windows: one of our keyed collections as a dispatch object that COM components call by member
// name: Item (the value under a key; setting it sets the key), Add (key, value), Count,
// Exists (key), Remove (key) and Keys (the keys as a text array from index 0).
#include <cwchar>
#include <exception>
#include <vector>

#include "platform/text.h"
#include "platform/win32/com_bridge.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// Asked of a dispatch object to learn whether it is one of ours:
// {5D3C8E0A-7B21-4F6E-9C14-2A8B6E0D3F71}.
constexpr IID kCollectionIid = {
    0x5d3c8e0a, 0x7b21, 0x4f6e, {0x9c, 0x14, 0x2a, 0x8b, 0x6e, 0x0d, 0x3f, 0x71}};

// Item takes DISPID_VALUE, so a caller using the object's default member reaches Item; the other
// members are numbered from 1.
enum Member : DISPID { kItem = DISPID_VALUE, kCount = 1, kAdd, kExists, kRemove, kKeys };

struct MemberName {
  const wchar_t* name;
  DISPID id;
};
constexpr MemberName kMembers[] = {{L"Item", kItem},     {L"Count", kCount},   {L"Add", kAdd},
                                   {L"Exists", kExists}, {L"Remove", kRemove}, {L"Keys", kKeys}};

class CollectionServer final : public DispatchServer {
 public:
  explicit CollectionServer(std::shared_ptr<Collection> collection)
      : collection_(std::move(collection)) {}

  const std::shared_ptr<Collection>& Target() const { return collection_; }

  bool Answers(REFIID iid) const override { return IsEqualIID(iid, kCollectionIid); }

  // Matches the first name case-insensitively against kMembers. Every further name would be a
  // parameter name, which this object has none of, so each gets DISPID_UNKNOWN and the call
  // answers DISP_E_UNKNOWNNAME while still filling ids[0].
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      if (i > 0) {  // this object's members take no named arguments
        hr = DISP_E_UNKNOWNNAME;
        continue;
      }
      for (const MemberName& m : kMembers)
        if (_wcsicmp(names[i], m.name) == 0) ids[i] = m.id;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  // Converts the arguments, runs the member through Dispatch and converts its answer. A Z5Error
  // and a standard exception both become DISP_E_EXCEPTION with their number and text in excep; the
  // standard exception uses number 5.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override {
    if (argError) *argError = 0;
    try {
      // Arguments come last first; a property's new value is the named argument.
      std::vector<Variant> args;
      // rgvarg holds the arguments in reverse, so walking it from the end puts them in call order;
      // for Item(key) = v, rgvarg[0] is the value and args comes out as {key, v}.
      for (UINT i = params->cArgs; i > 0; --i)
        args.push_back(FromComVariant(params->rgvarg[i - 1]));
      Variant answer;
      HRESULT hr = Dispatch(id, flags, args, answer);
      if (FAILED(hr)) return hr;
      // Skipped when the caller asks for no result.
      if (result) ToComVariant(answer, *result);
      return S_OK;
    } catch (const Z5Error& e) {
      return Raise(excep, e.Number(), e.Description());
    } catch (const std::exception& e) {
      return Raise(excep, 5, e.what());
    }
  }

 private:
  // Packs an error number from 1 to 0xFFFF into the low word of 0x800A0000, so 5 becomes
  // 0x800A0005; zero, negative numbers or numbers from 0x10000 up fall back to E_FAIL.
  static HRESULT Raise(EXCEPINFO* excep, int32_t number, const std::string& description) {
    if (excep) {
      *excep = EXCEPINFO{};
      excep->bstrSource = SysAllocString(L"Collection");
      std::wstring wide = Widen(description);
      excep->bstrDescription = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
      excep->scode = number > 0 && number < 0x10000
                         ? static_cast<SCODE>(0x800A0000u | static_cast<uint32_t>(number))
                         : E_FAIL;
    }
    return DISP_E_EXCEPTION;
  }

  // Checks the call kind and argument count for each member and returns a DISP_E_ code for a wrong
  // shape. Conversion and collection failures throw instead and reach the catch in Invoke.
  HRESULT Dispatch(DISPID id, WORD flags, const std::vector<Variant>& args, Variant& answer) {
    Collection& c = *collection_;
    auto need = [&](size_t n) { return args.size() == n; };
    // A method call and a property read both count as reading, so Item(k) and Count work whether
    // the caller invokes them or gets them.
    bool get = flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    switch (id) {
      case kItem:
        // A put needs the key and the new value; anything else must be a one-argument read.
        if ((flags & DISPATCH_PROPERTYPUT) && need(2)) {
          Put(args[0].ToText(), args[1]);
          return S_OK;
        }
        if (!get || !need(1)) return DISP_E_BADPARAMCOUNT;
        answer = c.Get(args[0].ToText());
        return S_OK;
      case kCount:
        if (!get || !need(0)) return DISP_E_BADPARAMCOUNT;
        answer = c.Count();
        return S_OK;
      case kAdd:
        // Add, Exists, Remove and Keys ignore the flags and check only the argument count.
        if (!need(2)) return DISP_E_BADPARAMCOUNT;
        Put(args[0].ToText(), args[1]);
        return S_OK;
      case kExists:
        if (!need(1)) return DISP_E_BADPARAMCOUNT;
        answer = c.Exists(args[0].ToText());
        return S_OK;
      case kRemove:
        if (!need(1)) return DISP_E_BADPARAMCOUNT;
        if (!c.Remove(args[0].ToText()))
          throw Z5Error(errnum::kInvalidProcedureCall, "Collection",
                        "Invalid procedure call or argument: no key \"" + args[0].ToText() + "\"");
        return S_OK;
      case kKeys: {
        if (!need(0)) return DISP_E_BADPARAMCOUNT;
        TextArray keys;
        // Keys come out in the order that Entries yields them.
        for (const auto& entry : c.Entries()) keys.push_back(entry.first);
        answer = std::move(keys);
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // An object value goes through SetObject, any other value through Set.
  void Put(const std::string& key, const Variant& value) {
    if (value.IsObject())
      collection_->SetObject(key, value.Get<ObjectRef>());
    else
      collection_->Set(key, value);
  }

  std::shared_ptr<Collection> collection_;
};

}  // namespace

// The server starts with one reference, which passes to the caller.
IDispatch* CollectionDispatch(std::shared_ptr<Collection> collection) {
  return new CollectionServer(std::move(collection));
}

// Only a CollectionServer answers kCollectionIid, and QueryInterface hands back its this as an
// IDispatch*, so the cast back reaches the right object. The reference that QueryInterface added
// is released once the shared collection is copied out.
std::shared_ptr<Collection> CollectionBehind(IDispatch* dispatch) {
  void* ours = nullptr;
  if (!dispatch || FAILED(dispatch->QueryInterface(kCollectionIid, &ours))) return nullptr;
  auto* server = static_cast<CollectionServer*>(static_cast<IDispatch*>(ours));
  std::shared_ptr<Collection> collection = server->Target();
  server->Release();
  return collection;
}

}  // namespace z5

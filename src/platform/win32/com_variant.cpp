// Windows: Variant to VARIANT and back.
#include <cstring>

#include "platform/win32/com_bridge.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

[[noreturn]] void Mismatch(const std::string& what) {
  throw Z5Error(errnum::kTypeMismatch, "COM", "Type mismatch: " + what);
}

// Raises error 7 when allocation fails; the length passed is that of the widened text, in wide
// characters.
BSTR NewBstr(const std::string& text) {
  std::wstring wide = Widen(text);
  BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!b) throw Z5Error(7, "COM", "Out of memory");
  return b;
}

std::string BstrText(BSTR b) { return b ? Narrow(std::wstring_view(b, SysStringLen(b))) : ""; }

// Seconds are the finest unit carried, and the milliseconds stay 0. A date that
// SystemTimeToVariantTime rejects becomes a type mismatch.
double ToVariantTime(const DateTime& d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(d.Year);
  st.wMonth = static_cast<WORD>(d.Month);
  st.wDay = static_cast<WORD>(d.Day);
  st.wHour = static_cast<WORD>(d.Hour);
  st.wMinute = static_cast<WORD>(d.Minute);
  st.wSecond = static_cast<WORD>(d.Second);
  double time = 0;
  if (!SystemTimeToVariantTime(&st, &time)) Mismatch("the date " + d.GeneralText());
  return time;
}

DateTime FromVariantTime(double time) {
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(time, &st)) Mismatch("a date out of range");
  return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

// A one-dimensional SAFEARRAY from index 0, filled element by element.
SAFEARRAY* NewArray(VARTYPE type, size_t count) {
  // The element count comes first, then the lower bound 0.
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  if (!array) throw Z5Error(7, "COM", "Out of memory");
  return array;
}

SAFEARRAY* TextArrayToCom(const TextArray& texts) {
  SAFEARRAY* array = NewArray(VT_BSTR, texts.size());
  for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
    BSTR b = NewBstr(texts[static_cast<size_t>(i)]);
    // SafeArrayPutElement stores its own copy of a BSTR, so ours is freed right after.
    SafeArrayPutElement(array, &i, b);  // copies the text
    SysFreeString(b);
  }
  return array;
}

SAFEARRAY* BytesToCom(const Bytes& bytes) {
  SAFEARRAY* array = NewArray(VT_UI1, bytes.size());
  // An empty vector skips the data access; the array is then made with zero elements.
  if (!bytes.empty()) {
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
  }
  return array;
}

// The elements of a one-dimensional array, in order whatever its lower bound.
Variant ArrayFromCom(VARTYPE elementType, SAFEARRAY* array) {
  // A null array reads as an empty TextArray, whatever its element kind.
  if (!array) return TextArray{};
  if (SafeArrayGetDim(array) != 1) Mismatch("an array of more than one dimension");
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  if (elementType == VT_UI1) {
    // Each element lands at its index minus the lower bound: bounds 1 to 3 fill bytes[0] to
    // bytes[2].
    Bytes bytes(static_cast<size_t>(upper - lower + 1));
    for (LONG i = lower; i <= upper; ++i) SafeArrayGetElement(array, &i, &bytes[i - lower]);
    return bytes;
  }
  TextArray texts;
  for (LONG i = lower; i <= upper; ++i) {
    if (elementType == VT_BSTR) {
      BSTR b = nullptr;
      SafeArrayGetElement(array, &i, &b);
      texts.push_back(BstrText(b));
      SysFreeString(b);
    } else if (elementType == VT_VARIANT) {
      ScopedVariant element;
      SafeArrayGetElement(array, &i, element.Get());
      // Variant elements are converted and then turned into text, so a number 5 in the array
      // arrives as "5".
      texts.push_back(FromComVariant(*element).ToText());
    } else {
      Mismatch("an array of element kind " + std::to_string(elementType));
    }
  }
  return texts;
}

}  // namespace

void ToComVariant(const Variant& value, VARIANT& out) {
  // VariantClear frees whatever out held and leaves it VT_EMPTY, so a throw further down leaves
  // out empty.
  VariantClear(&out);
  const Variant::Storage& raw = value.Raw();
  if (value.IsEmpty()) {
    V_VT(&out) = VT_EMPTY;
  } else if (value.IsNull()) {
    V_VT(&out) = VT_NULL;
  } else if (auto* b = std::get_if<bool>(&raw)) {
    V_VT(&out) = VT_BOOL;
    V_BOOL(&out) = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (auto* i = std::get_if<int16_t>(&raw)) {
    V_VT(&out) = VT_I2;
    V_I2(&out) = *i;
  } else if (auto* l = std::get_if<int32_t>(&raw)) {
    V_VT(&out) = VT_I4;
    V_I4(&out) = *l;
  } else if (auto* d = std::get_if<double>(&raw)) {
    V_VT(&out) = VT_R8;
    V_R8(&out) = *d;
  } else if (auto* s = std::get_if<std::string>(&raw)) {
    // The value is set before the type, so if NewBstr throws, out stays VT_EMPTY rather than a
    // BSTR kind with no text; dates and arrays follow the same order.
    V_BSTR(&out) = NewBstr(*s);
    V_VT(&out) = VT_BSTR;
  } else if (auto* date = std::get_if<DateTime>(&raw)) {
    V_DATE(&out) = ToVariantTime(*date);
    V_VT(&out) = VT_DATE;
  } else if (auto* bytes = std::get_if<Bytes>(&raw)) {
    V_ARRAY(&out) = BytesToCom(*bytes);
    V_VT(&out) = VT_ARRAY | VT_UI1;
  } else if (auto* texts = std::get_if<TextArray>(&raw)) {
    V_ARRAY(&out) = TextArrayToCom(*texts);
    V_VT(&out) = VT_ARRAY | VT_BSTR;
  } else {
    const ObjectRef& object = std::get<ObjectRef>(raw);
    IDispatch* dispatch = nullptr;
    if (!object) {
      // A null reference goes out as VT_DISPATCH with no pointer, the runtime's Nothing.
      dispatch = nullptr;  // Nothing
    } else if (IDispatch* late = DispatchBehind(*object)) {
      // The VARIANT owns a reference of its own, released by whoever clears it.
      late->AddRef();
      dispatch = late;
    } else if (auto collection = std::dynamic_pointer_cast<Collection>(object)) {
      // CollectionDispatch makes a new object whose first reference now belongs to the VARIANT.
      dispatch = CollectionDispatch(std::move(collection));
    } else {
      Mismatch("an object that COM components cannot call");
    }
    V_VT(&out) = VT_DISPATCH;
    V_DISPATCH(&out) = dispatch;
  }
}

Variant FromComVariant(const VARIANT& value) {
  if (V_VT(&value) & VT_BYREF) {
    // Read through the reference: a copy of what it points at.
    ScopedVariant copy;
    // VariantCopyInd copies the value that is pointed at, so the copy owns it and clears it on
    // return.
    HRESULT hr = VariantCopyInd(copy.Get(), const_cast<VARIANT*>(&value));
    if (FAILED(hr)) Mismatch("a by-reference value that cannot be read");
    return FromComVariant(*copy);
  }
  VARTYPE type = V_VT(&value);
  // VT_TYPEMASK strips the array flag, leaving the element kind for ArrayFromCom.
  if (type & VT_ARRAY) return ArrayFromCom(type & VT_TYPEMASK, V_ARRAY(&value));
  switch (type) {
    case VT_EMPTY:
      return Variant();
    case VT_NULL:
      return Null{};
    case VT_BOOL:
      return V_BOOL(&value) != VARIANT_FALSE;
    case VT_I2:
      return V_I2(&value);
    case VT_I4:
      return static_cast<int32_t>(V_I4(&value));
    case VT_UI1:
      // A byte from 0 to 255 fits a 16-bit integer.
      return static_cast<int16_t>(V_UI1(&value));
    case VT_R8:
      return V_R8(&value);
    case VT_R4:
      return static_cast<double>(V_R4(&value));
    case VT_BSTR:
      return BstrText(V_BSTR(&value));
    case VT_DATE:
      return FromVariantTime(V_DATE(&value));
    case VT_ERROR:
      // An omitted optional argument reads as Empty.
      if (V_ERROR(&value) == DISP_E_PARAMNOTFOUND) return Variant();
      // Other error codes come back as their number.
      return static_cast<int32_t>(V_ERROR(&value));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* unknown = V_UNKNOWN(&value);
      // A null object pointer reads as Nothing.
      if (!unknown) return ObjectRef();
      IDispatch* dispatch = nullptr;
      if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        Mismatch("an object without a dispatch interface");
      // One of our own collections comes back as the same collection, not as a wrapper. The
      // reference from QueryInterface is released on both paths; WrapDispatch adds its own
      // reference first.
      ObjectRef object = CollectionBehind(dispatch);
      if (!object) object = WrapDispatch(dispatch, "object");
      dispatch->Release();
      return object;
    }
    default: {
      // Other numbers (currency, decimals, 64-bit and unsigned integers, ...): a 32-bit integer
      // when they are whole and fit, a double otherwise.
      ScopedVariant converted;
      // Conversion to VT_I4 may round, so the value also goes to a double and stays an integer
      // only when both agree. Currency 2.5 rounds to a whole number, but the double 2.5 differs
      // from it, so the answer is 2.5. Currency 3 gives 3 both ways and comes back as a 32-bit
      // integer.
      if (SUCCEEDED(VariantChangeType(converted.Get(), const_cast<VARIANT*>(&value), 0, VT_I4))) {
        ScopedVariant asDouble;
        VariantChangeType(asDouble.Get(), const_cast<VARIANT*>(&value), 0, VT_R8);
        if (V_VT(asDouble.Get()) == VT_R8 && V_R8(asDouble.Get()) == V_I4(converted.Get()))
          return static_cast<int32_t>(V_I4(converted.Get()));
      }
      if (SUCCEEDED(VariantChangeType(converted.Get(), const_cast<VARIANT*>(&value), 0, VT_R8)))
        return V_R8(converted.Get());
      Mismatch("a value of kind " + std::to_string(type));
    }
  }
}

}  // namespace z5

// Windows: what the program's own dispatch objects share.
#include "platform/win32/com_bridge.h"

namespace z5 {

HRESULT STDMETHODCALLTYPE DispatchServer::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Every interface, including any that Answers accepts, is handed out as the same IDispatch
  // pointer; CollectionBehind relies on this when it casts back.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || Answers(iid)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DispatchServer::AddRef() { return ++refs_; }

// The object deletes itself when the last reference goes; refs_ starts at 1 for its maker.
ULONG STDMETHODCALLTYPE DispatchServer::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE DispatchServer::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DispatchServer::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

}  // namespace z5

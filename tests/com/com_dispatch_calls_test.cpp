// The calls that the installer's adapters make through IDispatch, seen by a fake dispatch object
// that records each call: the member, the dispatch kind and the kind of every argument (by value
// or by reference). The component catalog's calls are checked this way, since the test system
// has no catalog of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "components/catalog_objects.h"
#include "components/login_component.h"
#include "components/outside_components.h"
#include "components/pack_components.h"
#include "platform/win32/com_bridge.h"
#include "platform/win32/wide_text.h"

namespace z5 {
namespace {

using CallLog = std::vector<std::string>;

// The kind of an argument as text: "BSTR", "I4", "&BSTR" (by reference), "~" (omitted).
std::string KindOf(const VARIANT& v) {
  if (V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND) return "~";
  std::string text = (V_VT(&v) & VT_BYREF) ? "&" : "";
  if (V_VT(&v) & VT_ARRAY) text += "ARRAY|";
  switch (V_VT(&v) & VT_TYPEMASK) {
    case VT_BSTR:
      return text + "BSTR";
    case VT_I4:
      return text + "I4";
    case VT_I2:
      return text + "I2";
    case VT_BOOL:
      return text + "BOOL";
    case VT_DISPATCH:
      return text + "DISPATCH";
    case VT_VARIANT:
      return text + "VARIANT";
    case VT_EMPTY:
      return text + "EMPTY";
    default:
      return text + std::to_string(V_VT(&v));
  }
}

std::string FlagsOf(WORD flags) {
  std::string text;
  if (flags & DISPATCH_METHOD) text += "M";
  if (flags & DISPATCH_PROPERTYGET) text += "G";
  if (flags & DISPATCH_PROPERTYPUT) text += "P";
  return text;
}

// A dispatch object with the members its handlers answer; every call is logged as
// "name.Member FLAGS(kinds)". A handler gets the arguments in the caller's order.
class FakeDispatch final : public DispatchServer {
 public:
  using Handler = std::function<Variant(std::vector<VARIANT*>& args)>;
  FakeDispatch(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}

  FakeDispatch* On(const std::string& member, Handler handler) {
    members_.push_back(member);
    handlers_[static_cast<DISPID>(members_.size())] = std::move(handler);
    return this;
  }
  // A reference for the caller, who releases it.
  IDispatch* Ref() {
    AddRef();
    return this;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                          DISPID* ids) override {
    std::string name = Narrow(names[0]);
    for (size_t i = 0; i < members_.size(); ++i)
      if (_stricmp(members_[i].c_str(), name.c_str()) == 0) {
        ids[0] = static_cast<DISPID>(i + 1);
        return S_OK;
      }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT*) override {
    std::vector<VARIANT*> args;
    std::string kinds;
    for (UINT i = params->cArgs; i > 0; --i) {
      args.push_back(&params->rgvarg[i - 1]);
      kinds += (kinds.empty() ? "" : ",") + KindOf(params->rgvarg[i - 1]);
    }
    if (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT) kinds += "=";
    log_.push_back(name_ + "." + members_.at(static_cast<size_t>(id - 1)) + " " + FlagsOf(flags) +
                   "(" + kinds + ")");
    try {
      Variant answer = handlers_.at(id)(args);
      if (result) ToComVariant(answer, *result);
      return S_OK;
    } catch (const Z5Error& e) {
      // The way a catalog reports its failures: an exception with its status and description.
      *excep = EXCEPINFO{};
      excep->scode = e.Record().HResult;
      std::wstring text = Widen(e.Description());
      excep->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return DISP_E_EXCEPTION;
    }
  }

 private:
  std::string name_;
  CallLog& log_;
  std::vector<std::string> members_;
  std::map<DISPID, Handler> handlers_;
};

// The fakes of one test and the call log they share; each fake lives until the test ends.
class Fakes {
 public:
  Fakes() = default;
  Fakes(const Fakes&) = delete;
  Fakes& operator=(const Fakes&) = delete;
  ~Fakes() {
    for (FakeDispatch* fake : all_) fake->Release();
  }
  FakeDispatch* New(const std::string& name) {
    all_.push_back(new FakeDispatch(name, log));
    return all_.back();
  }
  CallLog log;

 private:
  std::vector<FakeDispatch*> all_;
};

// The late-bound object over a fake.
std::shared_ptr<LateBoundObject> Bind(FakeDispatch* fake, const std::string& name) {
  IDispatch* ref = fake->Ref();
  auto object = WrapDispatch(ref, name);
  ref->Release();
  return object;
}

Variant Nothing(std::vector<VARIANT*>&) { return Variant(); }

Variant Dispatch(FakeDispatch* fake) {
  IDispatch* ref = fake->Ref();
  Variant object = ObjectRef(WrapDispatch(ref, "member"));
  ref->Release();
  return object;
}

TEST(ComCatalogCalls, TheComPlusCatalogIsCalledAsTheRegistrationCodeUsesIt) {
  Fakes fakes;
  CallLog& log = fakes.log;
  auto* component =
      fakes.New("component")->On("Value", [](auto&) { return Variant("C:\\Z5\\VXSERVER.DLL"); });
  auto* components = fakes.New("components")
                         ->On("Populate", Nothing)
                         ->On("Count", [](auto&) { return Variant(int32_t{1}); })
                         ->On("Item", [component](auto&) { return Dispatch(component); })
                         ->On("Remove", Nothing)
                         ->On("SaveChanges", [](auto&) { return Variant(int32_t{1}); });
  auto* application = fakes.New("application")
                          ->On("Name", [](auto&) { return Variant("Z5Middleware"); })
                          ->On("Key", [](auto&) { return Variant("{6F1C2A0E}"); });
  auto* applications =
      fakes.New("applications")
          ->On("Populate", Nothing)
          ->On("Count", [](auto&) { return Variant(int32_t{1}); })
          ->On("Item", [application](auto&) { return Dispatch(application); })
          ->On("GetCollection", [components](auto&) { return Dispatch(components); });
  auto* catalog =
      fakes.New("catalog")
          ->On("GetCollection", [applications](auto&) { return Dispatch(applications); })
          ->On("InstallComponent", [](std::vector<VARIANT*>& a) -> Variant {
            if (FromComVariant(*a[0]).ToText() != "Z5Middleware")
              throw Z5Error(
                  ErrRecord{0, "", "应用程序不存在", {}, 0, static_cast<int32_t>(0x80110401u)});
            return Variant();
          });

  auto outside = std::dynamic_pointer_cast<ComAdminCatalog>(
      WrapOutsideComponent(kComPlusCatalogProgId, Bind(catalog, kComPlusCatalogProgId)));
  ASSERT_TRUE(outside);
  auto top = outside->GetCollection("Applications");
  top->Populate();
  ASSERT_EQ(top->Count(), 1);
  auto app = top->Item(0);
  EXPECT_EQ(app->Name(), "Z5Middleware");
  auto below = top->GetCollection("Components", app->Key());
  below->Populate();
  ASSERT_EQ(below->Count(), 1);
  EXPECT_EQ(below->Item(0)->Value("DLL").ToText(), "C:\\Z5\\VXSERVER.DLL");
  below->Remove(0);
  EXPECT_EQ(below->SaveChanges(), 1);
  outside->InstallComponent("Z5Middleware", "C:\\Z5\\VXSERVER.DLL", "", "");

  EXPECT_EQ(
      log,
      (CallLog{"catalog.GetCollection M(BSTR)", "applications.Populate M()",
               "applications.Count MG()", "applications.Item MG(I4)", "application.Name MG()",
               "application.Key MG()", "applications.GetCollection M(BSTR,BSTR)",
               "components.Populate M()", "components.Count MG()", "components.Item MG(I4)",
               "component.Value MG(BSTR)", "components.Remove M(I4)", "components.SaveChanges M()",
               "catalog.InstallComponent M(BSTR,BSTR,BSTR,BSTR)"}));

  // The catalog's failure keeps its status and description.
  try {
    outside->InstallComponent("Nope", "C:\\Z5\\VXSERVER.DLL", "", "");
    FAIL() << "installed";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Description(), "应用程序不存在");
    EXPECT_EQ(static_cast<uint32_t>(e.Record().HResult), 0x80110401u);
    EXPECT_EQ(static_cast<uint32_t>(e.Number()), 0x80110401u);
  }
}

TEST(ComCatalogCalls, TheTransactionCatalogInstallsThroughTheUtilityObject) {
  Fakes fakes;
  CallLog& log = fakes.log;
  auto* util = fakes.New("util")->On("InstallComponent", Nothing);
  auto* components =
      fakes.New("components")->On("GetUtilInterface", [util](auto&) { return Dispatch(util); });
  auto* packages = fakes.New("packages")->On("GetCollection", [components](auto&) {
    return Dispatch(components);
  });
  auto* catalog =
      fakes.New("catalog")->On("GetCollection", [packages](auto&) { return Dispatch(packages); });
  auto outside = std::dynamic_pointer_cast<Catalog>(
      WrapOutsideComponent(kTransactionCatalogProgId, Bind(catalog, kTransactionCatalogProgId)));
  ASSERT_TRUE(outside);
  outside->GetCollection("Packages")
      ->GetCollection("ComponentsInPackage", "{1}")
      ->GetUtilInterface()
      ->InstallComponent("C:\\Z5\\VXSERVER.DLL", "", "");
  EXPECT_EQ(
      log, (CallLog{"catalog.GetCollection M(BSTR)", "packages.GetCollection M(BSTR,BSTR)",
                    "components.GetUtilInterface M()", "util.InstallComponent M(BSTR,BSTR,BSTR)"}));
}

// By-reference arguments point at the caller's variables, each of its own kind, and what the
// component leaves there comes back; omitted arguments go as "missing".
TEST(ComComponentCalls, ByReferenceArgumentsComeBackToTheCallersVariables) {
  Fakes fakes;
  CallLog& log = fakes.log;
  auto* login = fakes.New("login")->On("Login", [](std::vector<VARIANT*>& a) {
    // The edition variable, a text by reference: the component replaces it.
    SysFreeString(*V_BSTRREF(a[5]));
    *V_BSTRREF(a[5]) = SysAllocString(L"标准版");
    *V_BOOLREF(a[2]) = VARIANT_FALSE;
    return Variant(int16_t{-1});
  });
  auto component = std::dynamic_pointer_cast<ILogin>(
      WrapOutsideComponent("VXLogin.clsLogin", Bind(login, "VXLogin.clsLogin")));
  ASSERT_TRUE(component);
  std::string code = "Z5PAV", name = "安装", edition = "PRO";
  bool interactive = true;
  EXPECT_EQ(component->Login(code, name, interactive, Variant(), Variant(), edition).ToLong(), -1);
  EXPECT_EQ(edition, "标准版");
  EXPECT_FALSE(interactive);
  EXPECT_EQ(log, CallLog{"login.Login M(&BSTR,&BSTR,&BOOL,~,~,&BSTR)"});

  // A collection by reference: the component sees a dispatch object and writes into it.
  log.clear();
  auto* pack = fakes.New("pack")->On("SavePack", [](std::vector<VARIANT*>& a) {
    auto record = WrapDispatch(*V_DISPATCHREF(a[1]), "record");
    record->Call("Add", {CallArg::ByVal("Saved"), CallArg::ByVal(true)});
    return Variant();
  });
  auto update = std::dynamic_pointer_cast<IPackUpdate>(WrapOutsideComponent(
      "Z5MPAVInstall.clsPackUpdate", Bind(pack, "Z5MPAVInstall.clsPackUpdate")));
  Collection record;
  record.Set("PackName", "DEMO");
  update->SavePack("Database=sqlite:C:\\A.DB", record);
  EXPECT_EQ(record.Get("Saved"), Variant(true));
  // The platform's package component has no CompletePack: nothing to do, no failure.
  EXPECT_NO_THROW(update->CompletePack("Database=sqlite:C:\\A.DB", 7));
  EXPECT_EQ(log, CallLog{"pack.SavePack M(BSTR,&DISPATCH)"});
}

}  // namespace
}  // namespace z5

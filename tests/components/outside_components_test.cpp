// The installer's component interfaces over late-bound outside components: which members are
// called, how (method, property read or write) and with which arguments by reference, and what
// comes back into the installer's variables. The outside components here are scripted objects;
// the Windows tests run the same adapters over COM.
#include "components/outside_components.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "components/catalog_objects.h"
#include "components/class_define_update.h"
#include "components/login_component.h"
#include "components/message_list.h"
#include "components/pack_components.h"
#include "platform/collection.h"
#include "platform/error.h"
#include "registration/mod_z5_install.h"
#include "support/fakes.h"

namespace z5 {
namespace {

// One call as the scripted object saw it: "Login M(&a,b,~)": M method, G property read, P property
// write; "&" marks an argument by reference, "~" an omitted one; texts as they are, other values
// by their text.
using CallLog = std::vector<std::string>;

// Logs every call in the CallLog format above and dispatches to the handler registered for that
// member. A member without a handler throws 438 carrying hresult::kUnknownName.
class Scripted : public LateBoundObject {
 public:
  using Handler = std::function<Variant(const std::vector<CallArg>&)>;
  Scripted(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}

  Scripted& On(const std::string& member, Handler handler) {
    handlers_[member] = std::move(handler);
    return *this;
  }

  Variant Invoke(const std::string& member, CallKind kind,
                 const std::vector<CallArg>& args) override {
    // CallKind is used as an index into "MGP", so its values in order give the letters M, G and P.
    std::string entry = name_ + "." + member + " " + "MGP"[static_cast<int>(kind)] + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) entry += ",";
      if (args[i].IsOmitted()) {
        entry += "~";
        continue;
      }
      if (args[i].IsByRef()) entry += "&";
      // Object values are logged as "obj", and everything else as its text.
      entry += args[i].Value().IsObject() ? "obj" : args[i].Value().ToText();
    }
    log_.push_back(entry + ")");
    auto it = handlers_.find(member);
    if (it == handlers_.end()) {
      ErrRecord record{438, name_, "Object doesn't support this property or method",
                       {},  0,     static_cast<int32_t>(hresult::kUnknownName)};
      throw Z5Error(record);
    }
    return it->second(args);
  }

 private:
  std::string name_;
  CallLog& log_;
  std::map<std::string, Handler> handlers_;
};

// A factory on which `progId` is an outside class: the adapter over `object`.
void RegisterOutside(ComponentFactory& factory, const std::string& progId,
                     std::shared_ptr<Scripted> object) {
  // The lookup answers only for progId. Every creation wraps the same scripted object, so all
  // adapters created from it share one log and one set of handlers.
  factory.SetLookup([progId, object](const std::string& id) -> std::optional<ClassRegistration> {
    if (id != progId) return std::nullopt;
    return ClassRegistration::Outside([id, object] { return WrapOutsideComponent(id, object); });
  });
}

TEST(OutsideComponents, LoginPassesTheCallersVariablesByReference) {
  CallLog log;
  auto login = std::make_shared<Scripted>("login", log);
  // Argument 5 is the caller's edition; Return writes a value back into a by-reference argument.
  login->On("Login", [](const std::vector<CallArg>& a) {
    a[5].Return("STD");  // the component may change the caller's edition variable
    return Variant(int16_t{-1});
  });
  login->On("UserName", [](const std::vector<CallArg>&) { return Variant("张三"); });
  ComponentFactory factory;
  RegisterOutside(factory, "VXLogin.clsLogin", login);

  auto component = factory.CreateAs<ILogin>("VXLogin.clsLogin");
  std::string code = "Z5PAV", name = "安装程序", edition = "PRO";
  bool interactive = true;
  EXPECT_EQ(component->Login(code, name, interactive, Variant(), Variant(), edition).ToLong(), -1);
  EXPECT_EQ(edition, "STD");
  EXPECT_EQ(component->UserName(), "张三");
  // All four caller variables go by reference, and the two empty Variants go as omitted arguments.
  EXPECT_EQ(log, (CallLog{"login.Login M(&Z5PAV,&安装程序,&True,~,~,&PRO)", "login.UserName G()"}));
}

TEST(OutsideComponents, PackageRecordsGoByReferenceAndAMissingCompletePackIsNothingToDo) {
  CallLog log;
  auto update = std::make_shared<Scripted>("pack", log);
  update->On("SavePack", [](const std::vector<CallArg>& a) {
    // The record arrives as an object, and the handler writes "Seen" into that same Collection.
    auto record = std::dynamic_pointer_cast<Collection>(a[1].Value().ToObject());
    EXPECT_EQ(record->Get("PackName").ToText(), "DEMO");
    record->Set("Seen", true);  // what the component writes into the record comes back
    return Variant();
  });
  ComponentFactory factory;
  RegisterOutside(factory, "Z5MPAVInstall.clsPackUpdate", update);
  auto component = factory.CreateAs<IPackUpdate>("Z5MPAVInstall.clsPackUpdate");

  Collection pack;
  pack.Set("PackName", "DEMO");
  component->SavePack("Database=sqlite:C:\\A.DB", pack);
  EXPECT_EQ(pack.Get("Seen"), Variant(true));
  // CompletePack has no handler yet, so the scripted object throws 438. The adapter is expected to
  // absorb that and treat it as nothing to do.
  EXPECT_NO_THROW(component->CompletePack("Database=sqlite:C:\\A.DB", 7));
  EXPECT_EQ(log, (CallLog{"pack.SavePack M(Database=sqlite:C:\\A.DB,&obj)",
                          "pack.CompletePack M(Database=sqlite:C:\\A.DB,7)"}));

  // Any other failure of CompletePack is the component's error.
  update->On("CompletePack", [](const std::vector<CallArg>&) -> Variant {
    throw Z5Error(ErrRecord{
        -2147467259, "pack", "Unspecified error", {}, 0, static_cast<int32_t>(0x80004005u)});
  });
  EXPECT_THROW(component->CompletePack("", 7), Z5Error);
}

TEST(OutsideComponents, PublishingHandsBackTheChangedIdsAndTheComponentsMessages) {
  CallLog log;
  auto messages = std::make_shared<Scripted>("messages", log);
  messages->On("Size", [](const std::vector<CallArg>&) { return Variant(int32_t{2}); });
  messages->On("Item", [](const std::vector<CallArg>& a) {
    return Variant("message " + a[0].Value().ToText());
  });
  auto metadata = std::make_shared<Scripted>("metadata", log);
  // The component hands back the changed-ID collection through argument 2 and a message list
  // through argument 3. The caller's null dctIDChanged is then filled from the first.
  metadata->On("IssueMetadata", [messages](const std::vector<CallArg>& a) {
    auto changed = std::make_shared<Collection>();
    changed->Set("Class:ORDER", 1);
    a[2].Return(ObjectRef(changed));
    a[3].Return(ObjectRef(messages));
    return Variant(Null{});
  });
  ComponentFactory factory;
  RegisterOutside(factory, "Z5MClass.ClassDefineUpdate", metadata);
  auto component = factory.CreateAs<IClassDefineUpdate>("Z5MClass.ClassDefineUpdate");

  std::string connection = "Database=sqlite:C:\\A.DB";
  Collection file;
  std::shared_ptr<Collection> dctIDChanged;  // no collection yet
  ObjectRef list;
  EXPECT_TRUE(component->IssueMetadata(connection, file, dctIDChanged, list).IsNull());
  ASSERT_TRUE(dctIDChanged);
  EXPECT_TRUE(dctIDChanged->Exists("Class:ORDER"));
  auto read = std::dynamic_pointer_cast<IMessageList>(list);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Size(), 2);
  EXPECT_EQ(read->Item(2).ToText(), "message 2");
  // After IssueMetadata the log holds only the test's own Size and Item(2) reads, so each read of
  // the list is a separate call to the scripted object.
  EXPECT_EQ(log, (CallLog{"metadata.IssueMetadata M(Database=sqlite:C:\\A.DB,&obj,&obj,&obj)",
                          "messages.Size G()", "messages.Item G(2)"}));
}

// The system's component catalog, scripted in memory: applications (packages) with their
// components, as the catalog's collections show them.
class ScriptedCatalog {
 public:
  // One application or package, with the DLL paths registered in it, in order.
  struct Package {
    std::string name, key;
    std::vector<std::string> dlls;
  };

  ScriptedCatalog(CallLog& log, std::vector<Package> packages)
      : log_(log), packages_(std::move(packages)) {}

  // Only the COM+ form supports InstallComponent on the catalog. An unknown package there throws,
  // with a description that the failure test expects at the end of its result line.
  std::shared_ptr<Scripted> Catalog(bool comPlus) {
    auto catalog = std::make_shared<Scripted>("catalog", log_);
    // The collection name is ignored: every call returns a new top collection over the same
    // packages.
    catalog->On("GetCollection", [this](const std::vector<CallArg>&) { return Variant(Top()); });
    if (comPlus)
      catalog->On("InstallComponent", [this](const std::vector<CallArg>& a) {
        Package* p = Find(a[0].Value().ToText());
        if (!p)
          throw Z5Error(ErrRecord{-2146368458,
                                  "COMAdminCatalog",
                                  "对象不存在",
                                  {},
                                  0,
                                  static_cast<int32_t>(0x80110436u)});
        p->dlls.push_back(a[1].Value().ToText());
        return Variant();
      });
    return catalog;
  }
  const std::vector<Package>& Packages() const { return packages_; }

 private:
  // Matches the package name exactly, including case.
  Package* Find(const std::string& name) {
    for (Package& p : packages_)
      if (p.name == name) return &p;
    return nullptr;
  }

  // Item indexes from 0 through at(), so an index past the end throws. GetCollection picks a
  // package by the key in argument 1 and returns an empty Variant when none matches.
  ObjectRef Top() {
    auto top = std::make_shared<Scripted>("top", log_);
    top->On("Populate", [](const std::vector<CallArg>&) { return Variant(); });
    top->On("Count", [this](const std::vector<CallArg>&) {
      return Variant(static_cast<int32_t>(packages_.size()));
    });
    top->On("Item", [this](const std::vector<CallArg>& a) {
      const Package& p = packages_.at(static_cast<size_t>(a[0].Value().ToLong()));
      auto item = std::make_shared<Scripted>(p.name, log_);
      item->On("Name", [p](const std::vector<CallArg>&) { return Variant(p.name); });
      item->On("Key", [p](const std::vector<CallArg>&) { return Variant(p.key); });
      return Variant(ObjectRef(item));
    });
    top->On("GetCollection", [this](const std::vector<CallArg>& a) {
      for (Package& p : packages_)
        if (p.key == a[1].Value().ToText()) return Variant(Components(p));
      return Variant();
    });
    return top;
  }

  // The handlers hold package by reference, so packages_ must not reallocate while a components
  // collection is in use. Remove only records an index in pending, which is shared with
  // SaveChanges.
  ObjectRef Components(Package& package) {
    auto components = std::make_shared<Scripted>("components", log_);
    auto pending = std::make_shared<std::vector<size_t>>();
    components->On("Populate", [](const std::vector<CallArg>&) { return Variant(); });
    components->On("Count", [&package](const std::vector<CallArg>&) {
      return Variant(static_cast<int32_t>(package.dlls.size()));
    });
    // Every Value read returns the DLL, whatever value name is asked for.
    components->On("Item", [this, &package](const std::vector<CallArg>& a) {
      std::string dll = package.dlls.at(static_cast<size_t>(a[0].Value().ToLong()));
      auto item = std::make_shared<Scripted>("component", log_);
      item->On("Value", [dll](const std::vector<CallArg>&) { return Variant(dll); });
      return Variant(ObjectRef(item));
    });
    components->On("Remove", [pending](const std::vector<CallArg>& a) {
      pending->push_back(static_cast<size_t>(a[0].Value().ToLong()));
      return Variant();
    });
    components->On("SaveChanges", [&package, pending](const std::vector<CallArg>&) {
      // Pending indexes are erased in the order they were removed, so two saved together would
      // shift each other; the module saves after each removal, which keeps one index per save.
      for (size_t index : *pending) package.dlls.erase(package.dlls.begin() + index);
      auto changed = static_cast<int32_t>(pending->size());
      pending->clear();
      return Variant(changed);
    });
    components->On("GetUtilInterface", [this, &package](const std::vector<CallArg>&) {
      auto util = std::make_shared<Scripted>("util", log_);
      util->On("InstallComponent", [&package](const std::vector<CallArg>& a) {
        package.dlls.push_back(a[0].Value().ToText());
        return Variant();
      });
      return Variant(ObjectRef(util));
    });
    return components;
  }

  CallLog& log_;
  std::vector<Package> packages_;
};

constexpr const char* kDll = "C:\\Z5\\MIDDLEWARE\\VXSERVER.DLL";

class OutsideCatalog : public ::testing::TestWithParam<bool> {
 protected:
  bool ComPlus() const { return GetParam(); }
  modZ5Install Module() {
    // COM+ runs report the Windows 2000 version code and get the COM+ catalog; the others report
    // NT 4 and get the transaction catalog.
    int32_t code = ComPlus() ? winver::kWindows2000 : winver::kNt4;
    std::string progId = ComPlus() ? kComPlusCatalogProgId : kTransactionCatalogProgId;
    RegisterOutside(t.factory, progId, catalog.Catalog(ComPlus()));
    return modZ5Install(t.ctx, [code] { return code; });
  }

  test::TestContext t;
  CallLog log;
  // Z5Middleware holds kDll at index 0 and a lower-case spelling of it at index 2; Other also
  // holds kDll.
  ScriptedCatalog catalog{
      log,
      {{"Other", "{1}", {kDll}},
       {"Z5Middleware", "{2}", {kDll, "C:\\Z5\\A.DLL", "c:\\z5\\middleware\\vxserver.dll"}}}};
};

// The module finds the package by name regardless of case, reading only Name for Other. It then
// walks the components from the last index down: index 2 matches and is removed and saved, index 1
// is kept, and index 0 is removed and saved. Other keeps its copy of kDll.
TEST_P(OutsideCatalog, RemovesEveryRegistrationOfTheFileFromTheLastIndexAndSavesEachRemoval) {
  EXPECT_TRUE(Module().RegisterComFile(kDll, "z5middleware", false));
  EXPECT_EQ(catalog.Packages()[1].dlls, std::vector<std::string>{"C:\\Z5\\A.DLL"});
  EXPECT_EQ(catalog.Packages()[0].dlls, std::vector<std::string>{kDll});
  const std::string top = ComPlus() ? "Applications" : "Packages";
  const std::string below = ComPlus() ? "Components" : "ComponentsInPackage";
  EXPECT_EQ(log, (CallLog{"catalog.GetCollection M(" + top + ")",
                          "top.Populate M()",
                          "top.Count G()",
                          "top.Item G(0)",
                          "Other.Name G()",
                          "top.Count G()",
                          "top.Item G(1)",
                          "Z5Middleware.Name G()",
                          "Z5Middleware.Key G()",
                          "top.GetCollection M(" + below + ",{2})",
                          "components.Populate M()",
                          "components.Count G()",
                          "components.Item G(2)",
                          "component.Value G(DLL)",
                          "components.Remove M(2)",
                          "components.SaveChanges M()",
                          "components.Item G(1)",
                          "component.Value G(DLL)",
                          "components.Item G(0)",
                          "component.Value G(DLL)",
                          "components.Remove M(0)",
                          "components.SaveChanges M()"}));
}

// COM+ installs through the catalog with the package name, while the transaction catalog installs
// through the package's utility object. A successful install writes no result line.
TEST_P(OutsideCatalog, InstallsThroughTheCatalogOfTheSystem) {
  EXPECT_TRUE(Module().RegisterComFile("C:\\Z5\\B.DLL", "Z5Middleware", true));
  EXPECT_EQ(catalog.Packages()[1].dlls.back(), "C:\\Z5\\B.DLL");
  EXPECT_EQ(log.back(), ComPlus() ? "catalog.InstallComponent M(Z5Middleware,C:\\Z5\\B.DLL,,)"
                                  : "util.InstallComponent M(C:\\Z5\\B.DLL,,)");
  EXPECT_TRUE(t.steps.ResultLines().empty());
}

INSTANTIATE_TEST_SUITE_P(BothCatalogs, OutsideCatalog, ::testing::Bool());

TEST(OutsideCatalogFailure, TheCatalogsDescriptionEndsTheResultLine) {
  test::TestContext t;
  CallLog log;
  // No packages at all, so InstallComponent throws, and the single result line must end with the
  // catalog's own description.
  ScriptedCatalog catalog{log, {}};
  RegisterOutside(t.factory, kComPlusCatalogProgId, catalog.Catalog(true));
  modZ5Install module(t.ctx, [] { return winver::kWindows2000; });
  EXPECT_FALSE(module.RegisterComFile(kDll, "Nope", true));
  ASSERT_EQ(t.steps.ResultLines().size(), 1u);
  EXPECT_EQ(t.steps.ResultLines()[0],
            std::string("注册 COM+ 组件: ") + kDll + " 时出现错误: 对象不存在");
}

// For 0x800A codes the number is the low 16 bits, so 0x800A802B gives 0x802B = 32811 and
// 0x800A0005 gives 5. Listed HRESULTs map to fixed numbers, and anything else comes back as the
// HRESULT read as a signed 32-bit value.
TEST(OutsideComponentErrors, NumbersFollowTheRuntime) {
  struct Case {
    uint32_t hr;
    int32_t number;
  } cases[] = {
      {0x800A802B, 32811},                              // a component's own numbered error
      {0x800A0005, 5},                                  //
      {hresult::kUnknownName, 438},                     // no such member
      {hresult::kMemberNotFound, 438},                  //
      {0x80020005, 13},                                 // type mismatch
      {0x8002000B, 9},                                  // bad index
      {0x8002000F, 449},                                // argument not optional
      {hresult::kClassString, 429},                     // no class under that ProgID
      {0x80004005, static_cast<int32_t>(0x80004005u)},  // anything else: the HRESULT
  };
  for (const Case& c : cases) EXPECT_EQ(ErrNumberForHResult(c.hr), c.number) << std::hex << c.hr;
}

}  // namespace
}  // namespace z5

// The COM bridge against the system's own late-bound objects (Wine's Scripting.Dictionary), the
// value conversions both ways, and the component factory on the system's registry: COM classes,
// the built-in catalog registered where the system has no component catalog, and classes that
// cannot be created.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "components/catalog_objects.h"
#include "components/component_catalog.h"
#include "components/registry_class_lookup.h"
#include "platform/collection.h"
#include "platform/component_factory.h"
#include "platform/late_bound.h"
#include "platform/registry_store.h"
#include "platform/win32/com_bridge.h"
#include "platform/win32/wide_text.h"

namespace z5 {
namespace {

std::shared_ptr<LateBoundObject> NewDictionary() { return CreateComObject("Scripting.Dictionary"); }

ErrRecord ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Z5Error& e) {
    return e.Record();
  }
  ADD_FAILURE() << "no error";
  return {};
}

TEST(ComDictionary, AddReadBackCountAndKeys) {
  auto dict = NewDictionary();
  dict->Call("Add", {CallArg::ByVal("键"), CallArg::ByVal(int32_t{42})});
  dict->Call("Add", {CallArg::ByVal("text"), CallArg::ByVal("中文 ü €")});
  EXPECT_EQ(dict->Get("Item", {CallArg::ByVal("键")}), Variant(int32_t{42}));
  EXPECT_EQ(dict->Get("Item", {CallArg::ByVal("text")}), Variant("中文 ü €"));
  EXPECT_EQ(dict->Get("Count"), Variant(int32_t{2}));
  EXPECT_EQ(dict->Call("Keys"), Variant(TextArray{"键", "text"}));
  EXPECT_EQ(dict->Call("Exists", {CallArg::ByVal("键")}), Variant(true));

  // A property with an index, written: the key "text" becomes "文本".
  dict->Invoke("Key", CallKind::PropertyPut, {CallArg::ByVal("text"), CallArg::ByVal("文本")});
  EXPECT_EQ(dict->Call("Keys"), Variant(TextArray{"键", "文本"}));
}

TEST(ComDictionary, ErrorsKeepTheirHResultAndDescription) {
  auto dict = NewDictionary();
  dict->Call("Add", {CallArg::ByVal("a"), CallArg::ByVal(1.5)});

  // A missing key: the dictionary's own numbered error (element not found).
  ErrRecord missing = ErrorOf([&] { dict->Call("Remove", {CallArg::ByVal("nope")}); });
  EXPECT_EQ(static_cast<uint32_t>(missing.HResult), 0x800A802Bu);
  EXPECT_EQ(missing.Number, 32811);
  EXPECT_FALSE(missing.Description.empty());

  ErrRecord twice = ErrorOf([&] { dict->Call("Add", {CallArg::ByVal("a"), CallArg::ByVal(2)}); });
  EXPECT_EQ(static_cast<uint32_t>(twice.HResult), 0x800A01C9u);
  EXPECT_EQ(twice.Number, 457);

  ErrRecord unknown = ErrorOf([&] { dict->Call("NoSuchMember"); });
  EXPECT_EQ(static_cast<uint32_t>(unknown.HResult), hresult::kUnknownName);
  EXPECT_EQ(unknown.Number, 438);
  EXPECT_NE(unknown.Description.find("Scripting.Dictionary.NoSuchMember"), std::string::npos)
      << unknown.Description;
  EXPECT_TRUE(IsUnknownMember(unknown));
}

// Every kind of value goes out as a VARIANT and comes back as it was, directly and through a real
// COM object that stores it.
TEST(ComBridge, ValuesRoundTrip) {
  auto collection = std::make_shared<Collection>();
  collection->Set("k", "v");
  auto dict = NewDictionary();
  const Variant values[] = {
      Variant(),
      Variant(Null{}),
      Variant(true),
      Variant(false),
      Variant(int16_t{-7}),
      Variant(int32_t{2147483647}),
      Variant(-0.125),
      Variant(""),
      Variant("中文 ü € 😀"),
      Variant(DateTime{2026, 12, 13, 2, 5, 9}),
      Variant(Bytes{0, 1, 255}),
      Variant(TextArray{}),
      Variant(TextArray{"a", "中", ""}),
      Variant(ObjectRef(collection)),
      Variant(ObjectRef(dict)),
      Variant(ObjectRef()),
  };
  int key = 0;
  for (const Variant& value : values) {
    SCOPED_TRACE(++key);
    ScopedVariant com;
    ToComVariant(value, *com.Get());
    Variant back = FromComVariant(*com);
    if (value.IsObject()) {
      ASSERT_TRUE(back.IsObject());
      if (!value.Get<ObjectRef>()) {
        EXPECT_FALSE(back.Get<ObjectRef>());
      } else if (value.Get<ObjectRef>() == collection) {
        EXPECT_EQ(back.Get<ObjectRef>(), collection);  // our own collection comes back as itself
      } else {
        EXPECT_EQ(DispatchBehind(*back.Get<ObjectRef>()), DispatchBehind(*dict));
      }
    } else {
      EXPECT_EQ(back, value);
    }
    dict->Call("Add", {CallArg::ByVal(std::to_string(key)), CallArg::ByVal(value)});
    Variant stored = dict->Get("Item", {CallArg::ByVal(std::to_string(key))});
    if (!value.IsObject()) {
      EXPECT_EQ(stored, value);
    }
  }
}

TEST(ComBridge, ACollectionOfOursIsCallableByMemberName) {
  auto collection = std::make_shared<Collection>();
  collection->Set("PackName", "DEMO");
  ScopedVariant com;
  ToComVariant(Variant(ObjectRef(collection)), *com.Get());
  // Called through the bridge as any other dispatch object.
  auto object = WrapDispatch(V_DISPATCH(com.Get()), "collection");
  EXPECT_EQ(object->Get("Item", {CallArg::ByVal("PackName")}), Variant("DEMO"));
  object->Call("Add", {CallArg::ByVal("FPackID"), CallArg::ByVal(int32_t{7})});
  object->Invoke("Item", CallKind::PropertyPut, {CallArg::ByVal("PackName"), CallArg::ByVal("新")});
  EXPECT_EQ(object->Get("Count"), Variant(int32_t{2}));
  EXPECT_EQ(object->Call("Keys"), Variant(TextArray{"PackName", "FPackID"}));
  EXPECT_EQ(collection->Get("PackName"), Variant("新"));
  EXPECT_EQ(collection->Get("FPackID"), Variant(int32_t{7}));
  ErrRecord gone = ErrorOf([&] { object->Call("Remove", {CallArg::ByVal("nope")}); });
  EXPECT_EQ(gone.Number, 5);
  EXPECT_NE(gone.Description.find("nope"), std::string::npos);
}

TEST(ComFactory, AClassThatCannotBeCreatedIs429WithTheSystemsHResult) {
  ErrRecord unknown = ErrorOf([] { CreateComObject("Z5Test.NoSuchClass"); });
  EXPECT_EQ(unknown.Number, 429);
  EXPECT_EQ(static_cast<uint32_t>(unknown.HResult), hresult::kClassString);
  EXPECT_NE(unknown.Description.find("Z5Test.NoSuchClass"), std::string::npos);
}

// The factory on the system's registry: each test uses ProgIDs of its own.
class SystemClasses : public ::testing::Test {
 protected:
  SystemClasses()
      : root_(std::filesystem::temp_directory_path() /
              std::filesystem::u8path("z5-com-测试-" + std::to_string(GetCurrentProcessId()))),
        store_("HKEY_LOCAL_MACHINE", static_cast<int>(GetACP())) {
    std::filesystem::create_directories(root_);
    machine_ = Machine::Open(Narrow(root_.wstring()));
    factory_.SetLookup(MachineClassLookup(*machine_));
    AddComponentCatalogBuiltins(factory_, *machine_);
  }
  ~SystemClasses() override {
    for (const std::string& key : keys_) store_.DeleteTree(regroot::kLocalMachine, key);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string OwnProgId(const std::string& name) {
    std::string progId = "Z5Test." + name + std::to_string(GetCurrentProcessId());
    keys_.push_back(ClassKeyPath(progId));
    return progId;
  }
  void SetDefault(const std::string& key, const std::string& text) {
    ASSERT_EQ(store_.CreateKey(regroot::kLocalMachine, key), 0);
    ASSERT_EQ(store_.SetValue(regroot::kLocalMachine, key,
                              TextValue("", regtype::kSz, text, store_.Ansi())),
              0);
  }

  std::filesystem::path root_;
  RegistryStore store_;
  std::unique_ptr<Machine> machine_;
  ComponentFactory factory_;
  std::vector<std::string> keys_;
};

TEST_F(SystemClasses, ARegisteredCOMClassIsCreatedAndCalledByName) {
  auto dict = std::dynamic_pointer_cast<LateBoundObject>(factory_.Create("Scripting.Dictionary"));
  ASSERT_TRUE(dict);
  dict->Call("Add", {CallArg::ByVal("x"), CallArg::ByVal("y")});
  EXPECT_EQ(dict->Get("Count"), Variant(int32_t{1}));

  // A ProgID whose CLSID names no class that the system has: 429 with the system's HRESULT.
  std::string broken = OwnProgId("Broken");
  SetDefault(ClassKeyPath(broken) + "\\CLSID", "{5D3C8E0A-0000-4F6E-9C14-2A8B6E0D3F72}");
  ErrRecord error = ErrorOf([&] { factory_.Create(broken); });
  EXPECT_EQ(error.Number, 429);
  EXPECT_EQ(static_cast<uint32_t>(error.HResult), 0x80040154u);  // class not registered
  // Not registered at all: 429, and no COM call is made.
  EXPECT_EQ(ErrorOf([&] { factory_.Create(OwnProgId("Missing")); }).Number, 429);
}

// Where the system has no component catalog (Wine has neither), the built-in catalog is
// registered under the catalogs' ProgIDs, and the installer's calls reach it. The registration is
// the one a machine set-up makes, and it stays.
TEST_F(SystemClasses, TheBuiltinCatalogStandsInWhereTheSystemHasNone) {
  for (const char* progId : {kComPlusCatalogProgId, kTransactionCatalogProgId}) {
    if (store_.OpenKey(regroot::kLocalMachine, ClassKeyPath(progId) + "\\CLSID",
                       regaccess::kQueryValue) == 0)
      GTEST_SKIP() << "this system has its own " << progId;
    SetDefault(ClassKeyPath(progId), progId);
  }
  auto comPlus = factory_.CreateAs<ComAdminCatalog>(kComPlusCatalogProgId);
  auto applications = comPlus->GetCollection("Applications");
  applications->Populate();
  EXPECT_EQ(applications->Count(), 0);
  auto transaction = factory_.CreateAs<Catalog>(kTransactionCatalogProgId);
  EXPECT_TRUE(transaction->GetCollection("Packages"));
}

}  // namespace
}  // namespace z5

// Fakes of the login, shared-properties and resource-loader components, which record how the
// account-set services call them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/login_component.h"
#include "components/res_loader.h"
#include "components/shared_props.h"
#include "platform/component_factory.h"
#include "platform/error.h"

namespace z5::test {

// Holds the arguments of one Login call, kept for the tests to compare.
struct LoginCall {
  std::string callerCode, callerName, edition;
  bool interactive = false;
};

class FakeLogin : public Object, public ILogin {
 public:
  // Records the in/out arguments as received without changing them, and returns `result`. The two
  // unnamed Variant arguments are ignored.
  Variant Login(std::string& callerCode, std::string& callerName, bool& interactive, const Variant&,
                const Variant&, std::string& edition) override {
    calls.push_back({callerCode, callerName, edition, interactive});
    return result;
  }
  std::string UserName() const override { return userName; }
  std::string PropsString() const override {
    // The 440 thrown here is the number that the localisation test expects in its failure record.
    if (propsFails) throw Z5Error(440, "VXLogin.clsLogin", "the login has no properties");
    return propsString;
  }
  Variant logstatus() const override { return int32_t{7}; }
  std::string AcctName() const override { return acctName; }
  std::string SetupType() const override { return "SERVER"; }
  std::string UUID() const override { return "U-1"; }

  // The tests use -1 for a successful login and 0 for a refused one.
  Variant result = int32_t{-1};
  std::string userName = "WANG";
  std::string propsString = "Language=CHS;Z5Version=QRA";
  std::string acctName = "ACCT01";
  bool propsFails = false;
  std::vector<LoginCall> calls;
};

// Shared properties in memory: one map for every object that a test creates.
class FakeShareProps : public Object, public IShareProps {
 public:
  using Store = std::map<std::pair<int32_t, std::string>, Variant>;
  // Every object created through FakeSessionComponents shares one store and one log, so a value
  // written by one MMTS is seen by another in the same test.
  explicit FakeShareProps(std::shared_ptr<Store> store,
                          std::shared_ptr<std::vector<std::string>> log)
      : store_(std::move(store)), log_(std::move(log)) {}

  // Overwrites any earlier value under the same pid and name, but logs the name on every call, so
  // a repeated write appears twice in the log.
  void addproperty(int32_t& processId, const std::string& name, const Variant& value) override {
    (*store_)[{processId, name}] = value;
    log_->push_back(name);
  }
  Variant GetProperty(int32_t& processId, const std::string& name) override {
    auto it = store_->find({processId, name});
    // An unknown name throws instead of returning empty, so the code under test must handle that
    // failure.
    if (it == store_->end()) throw Z5Error(5, "PropsMgr.ShareProps", name + " is not set");
    return it->second;
  }

 private:
  std::shared_ptr<Store> store_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// While it lives, the factory's login is `login` and its shared properties live in `store`
// (`writes` lists the names written, in order).
struct FakeSessionComponents {
  // The lambdas capture this, so every creation returns the current `login`, even after a test
  // replaces it. The guards are declared last, so they are built after the shared objects and
  // removed before them.
  explicit FakeSessionComponents(ComponentFactory& factory)
      : loginGuard(factory, "VXLogin.clsLogin", [this] { return login; }),
        propsGuard(factory, "PropsMgr.ShareProps",
                   [this] { return std::make_shared<FakeShareProps>(store, writes); }) {}

  std::shared_ptr<FakeLogin> login = std::make_shared<FakeLogin>();
  std::shared_ptr<FakeShareProps::Store> store = std::make_shared<FakeShareProps::Store>();
  std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
  ComponentFactory::Override loginGuard;
  ComponentFactory::Override propsGuard;
};

// A loader that puts brackets around every text and counts how it is configured.
class FakeResLoader : public Object, public IResLoader {
 public:
  std::string ResFileBaseName() const override { return base; }
  // Counting the sets lets a test tell that MMTS configures the loader only when a value differs.
  void SetResFileBaseName(const std::string& name) override {
    base = name;
    ++baseSets;
  }
  std::string LanguageID() const override { return language; }
  void SetLanguageID(const std::string& id) override {
    language = id;
    ++languageSets;
  }
  std::string LoadString(const std::string& text) override {
    asked.push_back(text);
    // The brackets carry the language the loader held at the call, so a test can see both what was
    // asked and under which language.
    return "[" + language + ":" + text + "]";
  }

  std::string base, language;
  int baseSets = 0, languageSets = 0;
  std::vector<std::string> asked;
};

}  // namespace z5::test

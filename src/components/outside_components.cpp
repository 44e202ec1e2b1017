#include "components/outside_components.h"

#include <functional>
#include <map>

#include "components/catalog_objects.h"
#include "components/class_define_update.h"
#include "components/class_update.h"
#include "components/deploy_wizard.h"
#include "components/login_component.h"
#include "components/message_list.h"
#include "components/pack_components.h"
#include "components/res_loader.h"
#include "components/shared_props.h"
#include "components/vx_log.h"
#include "platform/collection.h"
#include "platform/text.h"

namespace z5 {

namespace {

using LateRef = std::shared_ptr<LateBoundObject>;

// The base of every adapter: the late-bound object it calls.
class Outside : public Object {
 public:
  explicit Outside(LateRef object) : object_(std::move(object)) {}

 protected:
  LateBoundObject& O() const { return *object_; }

 private:
  LateRef object_;
};

// A variable of the installer's passed by reference: the component sees `value` and may change
// it; when the call is over, `back` hands what the component left there to the installer's
// variable (also after a failed call, where the component may have changed it before it failed).
class ByRefVariable {
 public:
  ByRefVariable(Variant value, std::function<void(const Variant&)> back)
      : value_(std::move(value)), back_(std::move(back)) {}
  ~ByRefVariable() { back_(value_); }
  ByRefVariable(const ByRefVariable&) = delete;
  ByRefVariable& operator=(const ByRefVariable&) = delete;
  CallArg Arg() { return CallArg::ByRef(value_); }

 private:
  Variant value_;
  std::function<void(const Variant&)> back_;
};

ObjectRef ObjectIn(const Variant& value) {
  return value.IsObject() ? value.Get<ObjectRef>() : nullptr;
}

// A text variable: what the component leaves in it comes back as text, as a typed text variable
// keeps it.
ByRefVariable TextVariable(std::string& text) {
  return ByRefVariable(text, [&text](const Variant& v) {
    if (v.IsText()) text = v.Get<std::string>();
  });
}

// A keyed collection: the component works on a copy that it may keep, and the installer's
// collection gets the copy's entries back after the call (or the entries of another of our
// collections that the component put in the variable instead).
ByRefVariable CollectionVariable(Collection& collection) {
  return ByRefVariable(std::make_shared<Collection>(collection), [&collection](const Variant& v) {
    if (auto back = std::dynamic_pointer_cast<Collection>(ObjectIn(v))) collection = *back;
  });
}

// The changed-identifier collection, a reference that may refer to no collection yet: the
// component may create one or extend it. A collection of the component's own kind cannot be kept
// as ours: the reference then stays what it was.
ByRefVariable CollectionReference(std::shared_ptr<Collection>& reference) {
  return ByRefVariable(ObjectRef(reference), [&reference](const Variant& v) {
    if (!v.IsObject()) return;
    ObjectRef object = v.Get<ObjectRef>();
    if (!object)
      reference = nullptr;
    else if (auto ours = std::dynamic_pointer_cast<Collection>(object))
      reference = std::move(ours);
  });
}

// The message list that a publishing component hands back.
class OutsideMessageList : public Outside, public IMessageList {
 public:
  using Outside::Outside;
  int32_t Size() const override { return O().Get("Size").ToLong(); }
  Variant Item(int32_t position) const override {
    return O().Get("Item", {CallArg::ByVal(position)});
  }
};

// The message list variable: the component sets it; a list of the component's kind is called
// through the adapter above.
ByRefVariable MessagesVariable(ObjectRef& messages) {
  return ByRefVariable(messages, [&messages](const Variant& v) {
    ObjectRef object = ObjectIn(v);
    if (auto late = std::dynamic_pointer_cast<LateBoundObject>(object))
      messages = std::make_shared<OutsideMessageList>(std::move(late));
    else
      messages = std::move(object);
  });
}

class OutsideLogin : public Outside, public ILogin {
 public:
  using Outside::Outside;
  Variant Login(std::string& callerCode, std::string& callerName, bool& interactive,
                const Variant& reserved4, const Variant& reserved5, std::string& edition) override {
    ByRefVariable code = TextVariable(callerCode), name = TextVariable(callerName),
                  editionArg = TextVariable(edition);
    Variant flag(interactive);
    auto optional = [](const Variant& v) {
      return v.IsEmpty() ? CallArg::Omitted() : CallArg::ByVal(v);
    };
    Variant result =
        O().Call("Login", {code.Arg(), name.Arg(), CallArg::ByRef(flag), optional(reserved4),
                           optional(reserved5), editionArg.Arg()});
    if (flag.Holds<bool>()) interactive = flag.Get<bool>();
    return result;
  }
  std::string UserName() const override { return Text("UserName"); }
  std::string PropsString() const override { return Text("PropsString"); }
  Variant logstatus() const override { return O().Get("logstatus"); }
  std::string AcctName() const override { return Text("AcctName"); }
  std::string SetupType() const override { return Text("SetupType"); }
  std::string UUID() const override { return Text("UUID"); }

 private:
  std::string Text(const char* property) const { return O().Get(property).ToText(); }
};

class OutsideShareProps : public Outside, public IShareProps {
 public:
  using Outside::Outside;
  void addproperty(int32_t& processId, const std::string& name, const Variant& value) override {
    Variant id(processId);
    O().Call("addproperty", {CallArg::ByRef(id), CallArg::ByVal(name), CallArg::ByVal(value)});
    processId = id.ToLong();
  }
  Variant GetProperty(int32_t& processId, const std::string& name) override {
    Variant id(processId);
    Variant value = O().Call("GetProperty", {CallArg::ByRef(id), CallArg::ByVal(name)});
    processId = id.ToLong();
    return value;
  }
};

class OutsideResLoader : public Outside, public IResLoader {
 public:
  using Outside::Outside;
  std::string ResFileBaseName() const override { return O().Get("ResFileBaseName").ToText(); }
  void SetResFileBaseName(const std::string& name) override { O().Put("ResFileBaseName", name); }
  std::string LanguageID() const override { return O().Get("LanguageID").ToText(); }
  void SetLanguageID(const std::string& language) override { O().Put("LanguageID", language); }
  std::string LoadString(const std::string& text) override {
    return O().Call("LoadString", {CallArg::ByVal(text)}).ToText();
  }
};

class OutsidePackUpdate : public Outside, public IPackUpdate {
 public:
  using Outside::Outside;
  void SavePack(const std::string& propsString, Collection& packInfo) override {
    ByRefVariable record = CollectionVariable(packInfo);
    O().Call("SavePack", {CallArg::ByVal(propsString), record.Arg()});
  }
  void SaveFile(const std::string& propsString, Collection& fileInfo) override {
    ByRefVariable record = CollectionVariable(fileInfo);
    O().Call("SaveFile", {CallArg::ByVal(propsString), record.Arg()});
  }
  // The platform's own package component records a package in one step and has no such member:
  // then there is nothing to complete.
  void CompletePack(const std::string& propsString, int32_t packId) override {
    try {
      O().Call("CompletePack", {CallArg::ByVal(propsString), CallArg::ByVal(packId)});
    } catch (const Z5Error& e) {
      if (!IsUnknownMember(e.Record())) throw;
    }
  }
};

class OutsidePackInfo : public Outside, public IPackInfo {
 public:
  using Outside::Outside;
  Variant GetPackID(const std::string& propsString, std::string& packName) override {
    ByRefVariable name = TextVariable(packName);
    return O().Call("GetPackID", {CallArg::ByVal(propsString), name.Arg()});
  }
};

class OutsideClassDefineUpdate : public Outside, public IClassDefineUpdate {
 public:
  using Outside::Outside;
  Variant IssueMetadata(std::string& connection, Collection& metadata,
                        std::shared_ptr<Collection>& dctIDChanged, ObjectRef& messages) override {
    ByRefVariable metadataArg = CollectionVariable(metadata);
    ByRefVariable changed = CollectionReference(dctIDChanged);
    ByRefVariable list = MessagesVariable(messages);
    return O().Call("IssueMetadata",
                    {CallArg::ByVal(connection), metadataArg.Arg(), changed.Arg(), list.Arg()});
  }
};

class OutsideDeploywizard : public Outside, public IClsDeploywizard {
 public:
  using Outside::Outside;
  Variant DeployToVXMain(std::string& sourcePath, std::shared_ptr<Collection>& dctIDChanged,
                         ObjectRef& messages) override {
    ByRefVariable path = TextVariable(sourcePath);
    ByRefVariable changed = CollectionReference(dctIDChanged);
    ByRefVariable list = MessagesVariable(messages);
    return O().Call("DeployToVXMain", {path.Arg(), changed.Arg(), list.Arg()});
  }
};

class OutsideClassUpdate : public Outside, public IClassUpdate {
 public:
  using Outside::Outside;
  Variant UpdateBatch(std::string& connection, TextArray& statements) override {
    ByRefVariable connectionArg = TextVariable(connection);
    Variant list(statements);
    Variant result = O().Call("UpdateBatch", {connectionArg.Arg(), CallArg::ByRef(list)});
    if (list.Holds<TextArray>()) statements = list.Get<TextArray>();
    return result;
  }
};

class OutsideLog : public Outside, public VXLogMsgLog {
 public:
  using Outside::Outside;
  int32_t LogStart(const std::string& procedureName) override {
    Variant name(procedureName);
    return O().Call("LogStart", {CallArg::ByRef(name)}).ToLong();
  }
  void LogEnd(int32_t handle, int32_t endKind) override {
    Variant h(handle), kind(endKind);
    O().Call("LogEnd", {CallArg::ByRef(h), CallArg::ByRef(kind)});
  }
  bool IsEnabled() override { return O().Get("IsEnabled").ToBool(); }
};

template <typename Adapter>
ObjectRef Make(LateRef object) {
  return std::make_shared<Adapter>(std::move(object));
}

}  // namespace

ObjectRef WrapOutsideComponent(const std::string& progId, std::shared_ptr<LateBoundObject> object) {
  static const std::map<std::string, ObjectRef (*)(LateRef)> adapters = {
      {UCase("VXLogin.clsLogin"), &Make<OutsideLogin>},
      {UCase("PropsMgr.ShareProps"), &Make<OutsideShareProps>},
      {UCase("Z5ResLoader.Loader"), &Make<OutsideResLoader>},
      {UCase("Z5MPAVInstall.clsPackUpdate"), &Make<OutsidePackUpdate>},
      {UCase("Z5MPAVInstall.clsPackInfo"), &Make<OutsidePackInfo>},
      {UCase("Z5MClass.ClassDefineUpdate"), &Make<OutsideClassDefineUpdate>},
      {UCase("Z5ClassDeploy.ClsDeploywizard"), &Make<OutsideDeploywizard>},
      {UCase("Z5MClass.ClassUpdate"), &Make<OutsideClassUpdate>},
      {UCase(kVXLogProgId), &Make<OutsideLog>},
  };
  std::string key = UCase(progId);
  if (key == UCase(kTransactionCatalogProgId) || key == UCase(kComPlusCatalogProgId))
    return WrapOutsideCatalog(progId, std::move(object));
  if (auto it = adapters.find(key); it != adapters.end()) return it->second(std::move(object));
  return object;
}

}  // namespace z5

// The middleware session of MMTS: login, the shared session record, and the login's properties.
#include <unistd.h>

#include "components/login_component.h"
#include "services/error_handling.h"
#include "services/mmts.h"

namespace z5 {

namespace {

constexpr const char* kLoginProgId = "VXLogin.clsLogin";
constexpr const char* kSharePropsProgId = "PropsMgr.ShareProps";

}  // namespace

// The process id is the key of every shared property read or written here.
int32_t MMTS::CurrentProcessId() { return static_cast<int32_t>(getpid()); }

std::shared_ptr<ILogin> MMTS::Login() const {
  // loginObject_ may hold the login itself or an object taken from a shared record; either must
  // expose ILogin, or the call throws.
  auto login = std::dynamic_pointer_cast<ILogin>(loginObject_);
  if (!login)
    throw Z5Error(errnum::kObjectDoesNotSupport, kLoginProgId,
                  "Object doesn't support this property or method: the login object");
  return login;
}

int32_t MMTS::LoginMiddleware(const std::string& edition) {
  auto login = factory_.CreateAs<ILogin>(kLoginProgId);
  // Stored before the dialog so that PublishSession can reach the login through Login().
  loginObject_ = std::dynamic_pointer_cast<Object>(login);
  // Read before logging in, so that a session published earlier under this process id can be taken
  // over when this login does not succeed.
  std::shared_ptr<Collection> record = CollectSharedSession();
  std::string code = LoginCallerCode;
  std::string name = LoginCallerName;
  std::string editionCode = edition;
  bool interactive = true;
  int32_t result =
      login->Login(code, name, interactive, Variant(), Variant(), editionCode).ToLong();
  // A result of -1 means logged in, and the new login's properties are published.
  if (result == -1) {
    PublishSession();
    return -1;
  }
  // On any other result, a complete earlier record replaces the login object and is written back.
  // Without one, loginObject_ stays the unsuccessful login.
  if (record) {
    loginObject_ = record->GetObject("VXLogin", nullptr);
    AdoptSharedSession(record);
  }
  return 0;
}

std::shared_ptr<Collection> MMTS::CollectSharedSession() {
  auto record = std::make_shared<Collection>();
  int32_t pid = CurrentProcessId();
  sharedProps_ = factory_.CreateAs<IShareProps>(kSharePropsProgId);
  IShareProps& props = *sharedProps_;
  // Each property is read on its own and an unreadable one is skipped, so the record's count shows
  // how many arrived.
  ResumeNext([&] { record->SetObject("VXLogin", props.GetProperty(pid, "VXLogin").ToObject()); });
  for (const char* name : {"UserName", "PropsString", "LogStatus", "AcctName", "AcctType",
                           "Setuptype", "AcctID", "UUID"})
    ResumeNext([&] { record->Set(name, props.GetProperty(pid, name)); });
  // Nine is VXLogin plus the eight names above, so one missing property discards the whole record.
  return record->Count() >= 9 ? record : nullptr;
}

void MMTS::PublishSession() {
  int32_t pid = CurrentProcessId();
  // Seven of the nine are written here; AcctType and AcctID are not.
  sharedProps_ = factory_.CreateAs<IShareProps>(kSharePropsProgId);
  std::shared_ptr<ILogin> login = Login();
  sharedProps_->addproperty(pid, "UserName", login->UserName());
  sharedProps_->addproperty(pid, "PropsString", login->PropsString());
  sharedProps_->addproperty(pid, "LogStatus", login->logstatus());
  sharedProps_->addproperty(pid, "AcctName", login->AcctName());
  sharedProps_->addproperty(pid, "VXLogin", loginObject_);
  sharedProps_->addproperty(pid, "Setuptype", login->SetupType());
  sharedProps_->addproperty(pid, "UUID", login->UUID());
}

void MMTS::AdoptSharedSession(const std::shared_ptr<Collection>& record) {
  if (!record) return;
  int32_t pid = CurrentProcessId();
  sharedProps_ = factory_.CreateAs<IShareProps>(kSharePropsProgId);
  for (const char* name : {"UserName", "PropsString", "LogStatus", "AcctName", "VXLogin",
                           "AcctType", "Setuptype", "AcctID", "UUID"})
    sharedProps_->addproperty(pid, name, record->Get(name));
}

Variant MMTS::GetSharedProperty(const std::string& name) {
  Variant value;
  ResumeNext([&] {
    int32_t pid = CurrentProcessId();
    // A new store object is created for each call and is not kept in sharedProps_.
    auto props = factory_.CreateAs<IShareProps>(kSharePropsProgId);  // for this call only
    // The first read tells an object from a plain value; the second one gives the result.
    bool isObject = props->GetProperty(pid, name).IsObject();
    value = isObject ? Variant(props->GetProperty(pid, name).ToObject())
                     : props->GetProperty(pid, name);
  });
  return value;
}

std::string MMTS::GetPropsString() {
  // Without a login object the value comes from the shared store; with one, it comes from the
  // login.
  if (!loginObject_) return GetSharedProperty("PropsString").ToText();
  return Login()->PropsString();
}

std::string MMTS::GetAcctName() {
  if (!loginObject_) return GetSharedProperty("AcctName").ToText();
  return Login()->AcctName();
}

}  // namespace z5

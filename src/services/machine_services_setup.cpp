/*
 * Prepares the shared-properties store. For a login it writes the profile and then creates the
 * account set that the profile names. Each step stops at the first failing Status.
 */
#include "services/machine_services_setup.h"

#include "components/account_set_setup.h"
#include "components/login_profile.h"
#include "components/shared_props.h"

namespace z5 {

LoginSetup ProductLogin(const std::string& edition) {
  return {"ADMIN", "Z5", "C:\\Z5\\ACCT\\Z5.DB", edition};
}

Status InitAccountServices(const Machine& machine, bool demo) {
  if (Status s = PrepareSharedPropsStore(machine); !s) return s;
  // A non-demo machine gets no login here.
  if (!demo) return Status::Success();
  return InitLogin(machine, {"DEMO", "DEMO", kDemoAccountSet, "QRA"});
}

Status InitLogin(const Machine& machine, const LoginSetup& login) {
  // For example, DEMO.DB with edition QRA gives
  // Database=sqlite:C:\Z5\ACCT\DEMO.DB;Language=CHS;Z5Version=QRA.
  const std::string props =
      "Database=sqlite:" + login.accountSet + ";Language=CHS;Z5Version=" + login.edition;
  if (Status s = WriteLoginProfile(machine.Root(), {{"UserName", login.userName},
                                                    {"AcctName", login.acctName},
                                                    {"PropsString", props},
                                                    {"SetupType", "MIDDLEWARE"},
                                                    {"UUID", NewUuid()}});
      !s)
    return s;
  try {
    // Only a Z5Error becomes a failed Status, and the profile already written stays in place.
    CreateAccountSet(ParseAccountSet(props), machine, false);
  } catch (const Z5Error& e) {
    return Status::Failure(e.Number(), e.Description());
  }
  return Status::Success();
}

}  // namespace z5

#include "services/machine_services_setup.h"

#include <filesystem>

#include "components/account_set.h"
#include "components/login_profile.h"
#include "components/package_records.h"
#include "components/shared_props.h"
#include "platform/host_access.h"

namespace z5 {

Status InitAccountServices(const Machine& machine, bool demo) {
  if (Status s = PrepareSharedPropsStore(machine); !s) return s;
  if (!demo) return Status::Success();

  const std::string props =
      std::string("Database=sqlite:") + kDemoAccountSet + ";Language=CHS;Z5Version=QRA";
  if (Status s = WriteLoginProfile(machine.Root(), {{"UserName", "DEMO"},
                                                    {"AcctName", "DEMO"},
                                                    {"PropsString", props},
                                                    {"SetupType", "MIDDLEWARE"},
                                                    {"UUID", NewUuid()}});
      !s)
    return s;
  std::string host;
  if (Status s = machine.ToHost(kDemoAccountSet, host); !s) return s;
  std::error_code ec;
  std::filesystem::create_directories(HostFsPath(host).parent_path(), ec);
  if (ec) return Status::FromErrno("create folder", kDemoAccountSet, ec.value());
  try {
    auto db = OpenAccountSet(ParseAccountSet(props), machine, DatabaseAccess::kCreate);
    PackageRecords records(*db);
  } catch (const Z5Error& e) {
    return Status::Failure(e.Number(), e.Description());
  }
  return Status::Success();
}

}  // namespace z5

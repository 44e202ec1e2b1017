// Windows: the machine is the host, so setting it up is only the program's data folder with the
// login profile login.ini (the one section of facts that the system does not hold). The folder
// may be there already (an earlier set-up, or runs that wrote shared properties and traces): what
// is in it stays.
#include "platform/machine_setup.h"

#include <filesystem>

#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/win32/wide_text.h"

namespace z5 {

std::string DefaultMachineIni(const MachineSetupOptions&) {
  return "; The login profile of the middleware login on this computer (see the administrator's\r\n"
         "; guide); the Windows facts (version, folders, code page, locale) are the system's.\r\n"
         "; This file is UTF-8.\r\n"
         "\r\n"
         "[Login]\r\n";
}

Status InitMachine(const std::string& root, const MachineSetupOptions& options) {
  // Every parent of the data folder (normally %ProgramData%, which exists); the folder itself
  // keeps the access it inherits: every user reads, administrators change the login profile.
  std::error_code ec;
  std::filesystem::create_directories(HostFsPath(HostDirName(root)), ec);
  if (Status s = MakeHostFolder(root, HostAccess::kOwnerWrites); !s) return s;
  std::string login = Machine::LoginFileOf(root);
  if (GetFileAttributesW(Widen(login).c_str()) != INVALID_FILE_ATTRIBUTES)
    return Status::Success();  // a login profile that is there is the administrator's
  return WriteHostFileAtomic(login, DefaultMachineIni(options));
}

}  // namespace z5

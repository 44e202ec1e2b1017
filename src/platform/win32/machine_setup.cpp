// Windows: the machine is the host, so a fresh machine is only the program's data folder with a
// machine.ini for the facts that the system does not hold.
#include "platform/machine_setup.h"

#include <filesystem>

#include "platform/code_page.h"
#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/win32/wide_text.h"

namespace z5 {

std::string DefaultMachineIni(const MachineSetupOptions&) {
  return "; The program's own facts of this machine; the Windows facts (version, folders, code\r\n"
         "; page, locale) are the system's. This file is UTF-8.\r\n"
         "\r\n"
         "[Login]\r\n"
         "; The login profile of the middleware login (see the administrator's guide).\r\n";
}

Status InitMachine(const std::string& root, const MachineSetupOptions& options) {
  if (static_cast<UINT>(options.CodePage) != GetACP())
    return Status::Failure(87, "the code page of this machine is the system's (" +
                                   std::to_string(GetACP()) + "), not " +
                                   std::to_string(options.CodePage));
  std::error_code ec;
  std::filesystem::path folder = HostFsPath(root);
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec))
    return Status::Failure(145, "\"" + root + "\" exists and is not empty; choose a new folder");
  std::filesystem::create_directories(folder, ec);
  if (ec) return Win32Failure("create folder", root, static_cast<DWORD>(ec.value()));
  return WriteHostFileAtomic(root + "\\machine.ini", DefaultMachineIni(options));
}

}  // namespace z5

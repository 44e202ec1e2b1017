// The machine.ini of a fresh machine folder: the same text on every system.
#include "platform/machine_setup.h"

namespace z5 {

// The text is fixed except for the CodePage line, which writes options.CodePage in decimal.
// Default MachineSetupOptions give "CodePage=936", and a code page of 65001 gives
// "CodePage=65001".
std::string MachineFolderIni(const MachineSetupOptions& options) {
  // Adjacent literals join into one array at compile time, so the only run-time joins are the two
  // + around std::to_string. Each is legal only because one side is a std::string; a + between two
  // bare literals would not compile. Drive C resolves to drive_c below the machine folder, and Z
  // to the host's root.
  return "; The facts of this machine. Edit with care: the installer reads them as the platform's\n"
         "; own answers. This file is UTF-8.\n"
         "\n"
         "[Drives]\n"
         "; letter=host folder (relative to this machine folder, or absolute)\n"
         "C=drive_c\n"
         "Z=/\n"
         "\n"
         "[Windows]\n"
         "; The version record: platform family (0 Win32s, 1 Windows 95 family, 2 NT family),\n"
         "; major and minor version, build and service-pack text.\n"
         "PlatformId=2\n"
         "MajorVersion=6\n"
         "MinorVersion=3\n"
         "BuildNumber=9600\n"
         "CSDVersion=\n"
         "WindowsDir=C:\\Windows\n"
         "SystemDir=C:\\Windows\\system32\n"
         "; The folder of 32-bit system files on a 64-bit system; empty on a 32-bit one.\n"
         "SystemWow64Dir=\n"
         "TempDir=C:\\Windows\\Temp\\\n"
         "ProgramFilesDir=C:\\Program Files\n"
         "CommonFilesDir=C:\\Program Files\\Common Files\n"
         "; The ANSI code page of profile files and registry text (936 GBK, 65001 UTF-8).\n"
         "CodePage=" +
         std::to_string(options.CodePage) +
         "\n"
         "; The system default locale (2052 Chinese PRC, 1028 Chinese Taiwan, 1033 English US).\n"
         "SystemLocale=2052\n"
         "\n"
         "[Login]\n"
         "; The login profile of the middleware login (see the administrator's guide).\n";
}

}  // namespace z5

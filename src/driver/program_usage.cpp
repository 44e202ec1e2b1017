/*
 * Builds the texts that z5pavinstall prints for --help and --version: the version line, a meaning
 * for each exit status, and the usage text. The usage text's status table is generated from
 * RunExitMeaning, so the two cannot differ. InstallerFlagText decides whether a command line asks
 * for either text at all.
 */
#include "driver/program_usage.h"

#include <filesystem>
#include <string_view>

#ifndef Z5_VERSION
// Used when the build defines no version, so the version line then reads as the program name
// followed by 0.0.
#define Z5_VERSION "0.0"
#endif

namespace z5 {

std::string ProgramVersionText(const std::string& program) { return program + " " + Z5_VERSION; }

std::string RunExitMeaning(int status) {
  // The numbers follow the values of RunExit, from kInstalled (0) to kUnexpectedError (6).
  switch (status) {
    case 0:
      return "every entry installed";
    case 1:
      return "the walk ended, but something failed (the result lines say what)";
    case 2:
      return "the install list is not valid";
    case 3:
      return "the machine was refused (not the middleware server of the package's version)";
    case 4:
      return "the user is not an administrator";
    case 5:
      return "the login failed";
    case 6:
      return "an unexpected error ended the run, or the run could not begin (machine, Z5_UI, "
             "Z5_ANSWER)";
    default:
      return "";
  }
}

std::string InstallerUsageText() {
  std::string statuses;
  // Runs over exactly the statuses 0 to 6 that RunExitMeaning knows, one indented line each, such
  // as "  3  the machine was refused ...".
  for (int status = 0; status <= 6; ++status)
    statuses += "  " + std::to_string(status) + "  " + RunExitMeaning(status) + "\n";
  return R"(Usage: z5pavinstall [LIST]
Installs a deployment package. LIST is the path of its install list "Z5PAVINSTALL.LST", a Windows
path of the machine or a host path; without it the installer installs the list beside itself
(the package folder when it is started through the package's Z5PAVInstall link).

Environment:
  Z5_MACHINE     the machine folder (default: $XDG_DATA_HOME/z5pav/machine)
  Z5_UI          gui, console or silent (default: gui with a display, else console)
  Z5_ANSWER      yes or no: the answer to an overwrite question that cannot be asked (default no)
  Z5_PASSWORD    the login password, when the machine's login has one
  Z5_REPORT      a file to receive the run report (JSON) when the run ends
  Z5_TRACE       1 writes procedure scopes to the trace file, 0 never
  Z5_LOCALE_DIR  the folder of the translation catalogs

Exit status:
)" + statuses +
         R"(
The install log is Z5PAVINSTALL.LOG in the machine's Windows folder; see docs/install-log.md.
)";
}

std::optional<std::string> InstallerFlagText(int argc, const char* const* argv) {
  if (argc != 2) return std::nullopt;
  std::string_view arg = argv[1];
  if (arg != "--help" && arg != "--version") return std::nullopt;
  std::error_code ec;
  // An existing file named --help or --version is taken as the install list instead. A failing
  // check leaves `ec` set and reads as no such file, so the flag text is printed.
  if (std::filesystem::exists(std::filesystem::path(argv[1]), ec)) return std::nullopt;
  return arg == "--help" ? InstallerUsageText() : ProgramVersionText("z5pavinstall") + "\n";
}

}  // namespace z5

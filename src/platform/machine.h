// The machine: one folder that holds a Windows installation in miniature. machine.ini holds its
// facts ([Drives], [Windows], [Login]); registry/ holds the registry hives; drive_c/ is the C:
// drive. Windows paths of the program are turned into host paths through the drive map here.
// On Windows the host is the machine: the folder is the program's data folder
// (%ProgramData%\Z5PAV), which holds the login profile login.ini and the stores that every user
// writes; registry, drives and the [Windows] facts are the system's.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/folder_index.h"

namespace z5 {

class Machine {
 public:
  // Opens the machine at `root`. Throws std::runtime_error with a clear text when the folder has
  // no readable machine.ini or names an unknown code page.
  static std::unique_ptr<Machine> Open(const std::string& root);
  // Opens the machine folder at `root` (made by InitMachineFolder) as a machine of its own on
  // every system: the drive map and facts of its machine.ini and a registry that no other machine
  // shares. On Linux every machine is one, and this is Open. On Windows the programs open the host
  // (Open); tests open machine folders so that each stands on a machine of its own.
  static std::unique_ptr<Machine> OpenFolder(const std::string& root);
  // `Z5_MACHINE` when set; otherwise $XDG_DATA_HOME/z5pav/machine (~/.local/share/z5pav/machine),
  // and on Windows %ProgramData%\Z5PAV.
  static std::string DefaultRoot();
  // True when the machine is the host itself (Windows): its registry, drives and facts belong to
  // the system, so setting a machine up adds only what is missing and replaces nothing.
  static bool IsHost();
  // The host path of the file whose [Login] section is the login profile of the machine in
  // `root`: machine.ini here, login.ini on Windows.
  static std::string LoginFileOf(const std::string& root);

  const std::string& Root() const { return root_; }
  // True for a machine opened from a machine folder (every machine on Linux), false for the host.
  bool IsFolderMachine() const { return folderMachine_; }
  // A host path inside the machine folder, for example HostFile("registry/HKLM.reg"); on
  // Windows with the system's separator.
  std::string HostFile(const std::string& relative) const;

  // A value of machine.ini (section and key matched without regard to case); `fallback` when the
  // key is missing.
  std::string Fact(const std::string& section, const std::string& key,
                   const std::string& fallback = "") const;
  const std::vector<std::pair<std::string, std::string>>& FactSection(
      const std::string& section) const;

  // The machine's ANSI code page, in which profile files and registry text are stored.
  const CodePage& Ansi() const { return *ansi_; }

  // Turns a Windows path into a host path. "X:\..." goes through the drive map, "\..." is on the
  // drive of the current folder (Z:, the host root), a relative path is below the current folder,
  // and an absolute host path ("/...") is below the host root. Every existing component is found
  // without regard to case, the exact name first; the rest is kept as given. Fails for a drive
  // that is not mapped, a network path and a name that Windows does not allow.
  Status ToHost(const std::string& windowsPath, std::string& hostPath) const;
  // ToHost for a caller that looks at the file itself right after (a profile read takes the
  // file's stamp): a path that resolved whole before, every component found, comes back from
  // memory without a look at the disk, as long as the name given for its last component is still
  // missing where it was found in another spelling. `fromMemory` then says that nothing proved the
  // host path still there: when the caller finds no file there, it calls ToHost, which resolves
  // afresh, and tries the new host path if it differs.
  Status ToHostRemembered(const std::string& windowsPath, std::string& hostPath,
                          bool& fromMemory) const;
  // The host path of a Windows path, or "" when it cannot be resolved (see ToHost).
  std::string HostOf(const std::string& windowsPath) const;
  // A host path as a Windows path, through the Z: drive: "/opt/pkg" -> "Z:\opt\pkg".
  static std::string ToWindows(const std::string& hostPath);

  // The host folder of a drive letter, or "" when the letter is not mapped.
  std::string DriveFolder(char letter) const;

  // The caller created `hostPath` (or renamed a file onto it) / removed it: the folder names
  // that ToHost keeps for its searches without regard to case take the change in without
  // reading the folder again.
  void NoteCreated(const std::string& hostPath) const;
  void NoteRemoved(const std::string& hostPath) const;

 private:
  Machine() = default;
  // Takes the ANSI code page from machine.ini's [Windows] CodePage (936 when missing); throws
  // std::runtime_error for a code page that is not known.
  void UseCodePageFact();
  std::string root_;
  bool folderMachine_ = false;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> facts_;  // upper-cased
  std::map<char, std::string> drives_;
  std::unique_ptr<CodePage> ansi_;
  // The names of the folders that ToHost searched, kept for the life of the machine object (one
  // run): a cache, so const lookups may fill it.
  mutable FolderIndex folders_;
  // Folder parts of Windows paths (with the host folder they start from) -> their host folder.
  mutable std::unordered_map<std::string, std::string> resolvedFolders_;
  // A Windows path that ToHostRemembered resolved whole: its host path, and the host path of the
  // last component as it was given when the disk held it in another spelling ("" when not).
  struct WholePath {
    std::string host;
    std::string givenSpelling;
  };
  // Resolves as ToHost does; `whole` receives the result when every component was found.
  Status Resolve(const std::string& windowsPath, std::string& hostPath, WholePath* whole) const;
  // Windows paths (not relative ones) -> their whole resolution, for ToHostRemembered.
  mutable std::unordered_map<std::string, WholePath> resolvedPaths_;
};

// Parses the simple INI text of machine.ini (UTF-8): "[Section]" lines and "key=value" lines,
// blanks around names and values removed, lines starting with ";" ignored. Sections are keyed
// upper-case.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ParseMachineIni(
    const std::string& text);

}  // namespace z5

// Linux: a fresh machine folder.
#include "platform/machine_setup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace z5 {

namespace {

// Returns true only when the folder opens and lists nothing but "." and "..". A folder that cannot
// be opened counts as not empty, so InitMachine refuses it.
bool IsEmptyFolder(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  bool empty = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  closedir(dir);
  return empty;
}

// Creates the folder and every missing parent.
Status MakeDirs(const std::string& path, mode_t mode) {
  // Calls mkdir on each prefix that ends before a '/' and then on the whole path; "a/b" tries "a",
  // then "a/b". Starting at 1 means a leading '/' never gives an empty prefix, and EEXIST on any
  // prefix is passed over.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
      return Status::FromErrno("create folder", prefix, errno);
  }
  return Status::Success();
}

}  // namespace

std::string DefaultMachineIni(const MachineSetupOptions& options) {
  return MachineFolderIni(options);
}

Status InitMachine(const std::string& root, const MachineSetupOptions& options) {
  // The code page is checked before anything is created, so a bad option leaves the disk
  // untouched.
  if (!CodePage::IsKnown(options.CodePage))
    return Status::Failure(87, "unknown code page " + std::to_string(options.CodePage));
  struct stat st {};
  // An existing root is accepted only as an empty folder; a missing one is created below along
  // with its parents.
  if (stat(root.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode))
      return Status::Failure(183, "\"" + root + "\" exists and is not a folder");
    if (!IsEmptyFolder(root))
      return Status::Failure(145, "\"" + root + "\" exists and is not empty; choose a new folder");
  }
  if (Status s = MakeDirs(root, 0755); !s) return s;
  if (Status s = MakeDirs(root + "/registry", 0755); !s) return s;
  if (Status s = MakeDirs(root + "/drive_c", 0755); !s) return s;
  if (Status s = WriteHostFileAtomic(root + "/machine.ini", DefaultMachineIni(options)); !s)
    return s;
  std::unique_ptr<Machine> machine;
  try {
    // An exception from opening the new machine becomes a failing Status instead of leaving this
    // call.
    machine = Machine::Open(root);
  } catch (const std::exception& e) {
    return Status::Failure(13, e.what());
  }
  for (const char* key : kMachineFolderFacts) {
    std::string folder = machine->Fact("Windows", key);
    if (folder.empty()) continue;
    WindowsPath p = ParseWindowsPath(folder);
    // Only drive-absolute facts are created. Their parts are appended to the drive's host folder,
    // so parts Windows and Temp under a drive folder /m/c give /m/c/Windows/Temp.
    if (p.kind != WindowsPath::Kind::kDriveAbsolute) continue;
    std::string host = machine->DriveFolder(p.drive);
    if (host.empty() || host == "/") continue;  // never create folders on the host's own drive
    for (const auto& part : p.parts) host += "/" + part;
    if (Status s = MakeDirs(host, 0755); !s) return s;
  }
  // Every user's run writes its temporary files here.
  std::string temp = machine->HostOf(machine->Fact("Windows", "TempDir"));
  // 01777 gives every user write access plus the sticky bit, so users cannot remove each other's
  // files; a chmod failure is ignored.
  if (!temp.empty()) chmod(temp.c_str(), 01777);
  return Status::Success();
}

Status InitMachineFolder(const std::string& root, const MachineSetupOptions& options) {
  return InitMachine(root, options);
}

}  // namespace z5

// Linux back end of the machine: machine.ini facts and the drive map onto host folders.
#include "platform/machine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "platform/host_files.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace z5 {

namespace {

bool Exists(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0;
}

// The entry of `folder` named `name` without regard to case; "" when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (EqualsNoCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string CurrentFolder() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}

std::string JoinHost(const std::string& base, const std::string& part) {
  return base == "/" ? "/" + part : base + "/" + part;
}

}  // namespace

std::string Machine::DefaultRoot() {
  if (const char* m = std::getenv("Z5_MACHINE"); m && *m) return m;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/z5pav/machine";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/root") + "/.local/share/z5pav/machine";
}

std::unique_ptr<Machine> Machine::Open(const std::string& rootIn) {
  std::string root = rootIn;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!root.empty() && root[0] != '/') root = CurrentFolder() + "/" + root;
  std::string text;
  Status s = ReadHostFile(root + "/machine.ini", text);
  if (!s)
    throw std::runtime_error("no machine at \"" + root + "\": " + s.Text +
                             " (make one with: z5machine init " + root + ")");
  std::unique_ptr<Machine> m(new Machine());
  m->root_ = root;
  m->facts_ = ParseMachineIni(text);
  for (const auto& [letter, folder] : m->FactSection("Drives")) {
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) continue;
    std::string host = folder;
    if (host.empty()) continue;
    if (host[0] != '/') host = root + "/" + host;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    m->drives_[UCase(letter)[0]] = host;
  }
  if (!m->drives_.count('C')) m->drives_['C'] = root + "/drive_c";
  if (!m->drives_.count('Z')) m->drives_['Z'] = "/";
  std::string cp = m->Fact("Windows", "CodePage", "936");
  int number = std::atoi(cp.c_str());
  if (!CodePage::IsKnown(number))
    throw std::runtime_error("machine \"" + root + "\": unknown code page \"" + cp + "\"");
  m->ansi_ = std::make_unique<CodePage>(number);
  return m;
}

Status Machine::ToHost(const std::string& windowsPath, std::string& hostPath) const {
  WindowsPath p = ParseWindowsPath(windowsPath);
  std::string base;
  switch (p.kind) {
    case WindowsPath::Kind::kHostAbsolute:
      hostPath = windowsPath;
      return Status::Success();
    case WindowsPath::Kind::kUnc:
      return Status::Failure(53, "resolve \"" + windowsPath + "\": " + p.problem);
    case WindowsPath::Kind::kInvalid:
      return Status::Failure(123, "resolve \"" + windowsPath + "\": " + p.problem);
    case WindowsPath::Kind::kDriveAbsolute:
      base = DriveFolder(p.drive);
      if (base.empty())
        return Status::Failure(3, "resolve \"" + windowsPath + "\": there is no drive " +
                                      std::string(1, p.drive) + ": on this machine");
      break;
    case WindowsPath::Kind::kRooted:
      base = DriveFolder('Z');
      break;
    case WindowsPath::Kind::kRelative:
      base = CurrentFolder();
      break;
  }
  std::string current = base;
  bool looking = true;
  for (const std::string& part : p.parts) {
    std::string exact = JoinHost(current, part);
    if (looking && !Exists(exact)) {
      std::string found = FindNoCase(current, part);
      if (found.empty()) {
        looking = false;
      } else {
        current = JoinHost(current, found);
        continue;
      }
    }
    current = exact;
  }
  hostPath = current;
  return Status::Success();
}

std::string Machine::ToWindows(const std::string& hostPath) {
  std::string out = "Z:";
  if (hostPath.empty() || hostPath[0] != '/') out += "\\";
  for (char c : hostPath) out.push_back(c == '/' ? '\\' : c);
  if (out == "Z:") out = "Z:\\";
  return out;
}

}  // namespace z5

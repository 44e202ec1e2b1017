// Linux back end of the machine: machine.ini facts and the drive map onto host folders.
#include "platform/machine.h"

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

// lstat does not follow links, so a dangling link still counts as existing.
bool Exists(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Enough for the folders of any package; past it the remembered folders start afresh.
constexpr size_t kMaxResolvedFolders = 4096;
// The same for the files whose paths ToHostRemembered keeps (the profile files of a run: a few).
constexpr size_t kMaxResolvedPaths = 256;

// Falls back to "/" when getcwd fails, for instance for a path longer than the 4096-byte buffer.
std::string CurrentFolder() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}

// Avoids a doubled slash at the root: ("/", "etc") gives "/etc", while ("/a", "b") gives "/a/b".
std::string JoinHost(const std::string& base, const std::string& part) {
  return base == "/" ? "/" + part : base + "/" + part;
}

}  // namespace

// Order: Z5_MACHINE, then XDG_DATA_HOME, then HOME, then "/root". A variable that is set but empty
// counts as unset.
std::string Machine::DefaultRoot() {
  if (const char* m = std::getenv("Z5_MACHINE"); m && *m) return m;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/z5pav/machine";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/root") + "/.local/share/z5pav/machine";
}

bool Machine::IsHost() { return false; }

std::string Machine::LoginFileOf(const std::string& root) { return root + "/machine.ini"; }

std::string Machine::HostFile(const std::string& relative) const { return root_ + "/" + relative; }

// Trailing slashes are cut, except for a lone "/". A relative root is made absolute: "m/" with
// current folder /home/u becomes "/home/u/m". A missing or unreadable machine.ini throws.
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
  m->folderMachine_ = true;
  m->facts_ = ParseMachineIni(text);
  // Only one-letter alphabetic keys with a non-empty folder count. A relative folder is taken from
  // root, and lower-case letters are stored upper-case.
  for (const auto& [letter, folder] : m->FactSection("Drives")) {
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) continue;
    std::string host = folder;
    if (host.empty()) continue;
    if (host[0] != '/') host = root + "/" + host;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    m->drives_[UCase(letter)[0]] = host;
  }
  // Defaults apply only to letters that the Drives section did not set.
  if (!m->drives_.count('C')) m->drives_['C'] = root + "/drive_c";
  if (!m->drives_.count('Z')) m->drives_['Z'] = "/";
  m->UseCodePageFact();
  return m;
}

std::unique_ptr<Machine> Machine::OpenFolder(const std::string& root) { return Open(root); }

// No whole-path entry is kept, but Resolve still uses and fills the folder cache.
Status Machine::ToHost(const std::string& windowsPath, std::string& hostPath) const {
  return Resolve(windowsPath, hostPath, nullptr);
}

Status Machine::ToHostRemembered(const std::string& windowsPath, std::string& hostPath,
                                 bool& fromMemory) const {
  auto hit = resolvedPaths_.find(windowsPath);
  // A hit is reused unless its last component was matched under another spelling and the exact
  // given spelling now exists, which would take precedence.
  if (hit != resolvedPaths_.end() &&
      (hit->second.givenSpelling.empty() || !Exists(hit->second.givenSpelling))) {
    hostPath = hit->second.host;
    fromMemory = true;
    return Status::Success();
  }
  fromMemory = false;
  WholePath whole;
  Status s = Resolve(windowsPath, hostPath, &whole);
  if (!whole.host.empty()) {
    // At 256 entries the whole map is dropped rather than evicting single entries.
    if (resolvedPaths_.size() >= kMaxResolvedPaths) resolvedPaths_.clear();
    resolvedPaths_[windowsPath] = std::move(whole);
  } else if (hit != resolvedPaths_.end()) {
    resolvedPaths_.erase(hit);
  }
  return s;
}

Status Machine::Resolve(const std::string& windowsPath, std::string& hostPath,
                        WholePath* whole) const {
  WindowsPath p = ParseWindowsPath(windowsPath);
  std::string base;
  // Each kind picks a starting host folder; UNC and invalid paths fail, each with its own code. A
  // rooted path starts at drive Z.
  switch (p.kind) {
    case WindowsPath::Kind::kHostAbsolute:
      base = "/";
      break;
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
  // The folder part of the path, when it was resolved before and is still a folder, costs one
  // stat instead of one per component.
  const size_t folderParts = p.parts.empty() ? 0 : p.parts.size() - 1;
  std::string folderKey;
  size_t first = 0;
  if (folderParts > 0) {
    // Key example: base "/m/drive_c" with parts Windows, System32, x.dll gives
    // "/m/drive_c\0Windows\System32\", mapped to the host folder found for the first two parts.
    folderKey = base + '\0';
    for (size_t i = 0; i < folderParts; ++i) folderKey += p.parts[i] + '\\';
    auto hit = resolvedFolders_.find(folderKey);
    // The cached folder is checked with IsFolder, so a removed folder falls back to the walk from
    // the base.
    if (hit != resolvedFolders_.end() && IsFolder(hit->second)) {
      current = hit->second;
      first = folderParts;
    }
  }
  std::string givenSpelling;  // of the last component, when another spelling was found
  for (size_t i = first; i < p.parts.size(); ++i) {
    const std::string& part = p.parts[i];
    // The folder part is stored only when it was walked now rather than taken from the cache, and
    // every folder component was found.
    if (i == folderParts && i > first && looking) {
      if (resolvedFolders_.size() >= kMaxResolvedFolders) resolvedFolders_.clear();
      resolvedFolders_[folderKey] = current;
    }
    std::string exact = JoinHost(current, part);
    // The exact spelling wins when it exists; otherwise folders_ looks for another spelling in
    // current. Once a component is not found, the rest are appended as given.
    if (looking && !Exists(exact)) {
      std::string found = folders_.Find(current, part);
      if (found.empty()) {
        looking = false;
      } else {
        current = JoinHost(current, found);
        // Only the last component's given spelling is kept, for the check in ToHostRemembered.
        if (i == folderParts) givenSpelling = std::move(exact);
        continue;
      }
    }
    current = exact;
  }
  // Success is returned even when components were not found; the caller gets the spelling as given
  // for those parts.
  hostPath = current;
  // A relative path is not kept: the current folder may change between two calls.
  if (whole && looking && !p.parts.empty() && p.kind != WindowsPath::Kind::kRelative)
    *whole = {current, std::move(givenSpelling)};
  return Status::Success();
}

void Machine::NoteCreated(const std::string& hostPath) const {
  size_t slash = hostPath.rfind('/');
  // A path without a slash tells folders_ nothing.
  if (slash != std::string::npos) folders_.Added(HostDirName(hostPath), hostPath.substr(slash + 1));
}

void Machine::NoteRemoved(const std::string& hostPath) const {
  folders_.Removed(HostDirName(hostPath));
}

std::string Machine::ToWindows(const std::string& hostPath) {
  std::string out = "Z:";
  if (hostPath.empty() || hostPath[0] != '/') out += "\\";
  for (char c : hostPath) out.push_back(c == '/' ? '\\' : c);
  if (out == "Z:") out = "Z:\\";
  return out;
}

}  // namespace z5

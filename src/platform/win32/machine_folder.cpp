// Windows: a machine folder of its own, the same folder as on Linux (machine.ini with its drive
// map and facts, drive_c/ as the C: drive), for tests. The programs work on the host; a test that
// stands on a machine folder shares neither the host's C: drive nor its facts with any other
// test. Its registry is a key of its own (see machine_folder.h).
#include <filesystem>
#include <stdexcept>

#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/machine_setup.h"
#include "platform/text.h"
#include "platform/win32/machine_folder.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// A folder of the drive map as a host folder: "/" (the host's root on Linux) is the host's own
// drive of that letter, a relative folder lies in the machine folder, a Windows path is itself.
std::string DriveHostFolder(char letter, const std::string& folder, const std::string& root) {
  if (folder == "/") return std::string(1, letter) + ":\\";
  std::string host = Machine::ToWindows(folder);
  const bool absolute = (host.size() >= 2 && host[1] == ':') || StartsWith(host, "\\\\");
  if (!absolute) host = root + "\\" + host;
  while (host.size() > 3 && host.back() == '\\') host.pop_back();
  return host;
}

}  // namespace

bool IsInMachineFolder(const std::string& path, const std::string& root) {
  return path.size() >= root.size() &&
         EqualsNoCase(std::string_view(path).substr(0, root.size()), root) &&
         (path.size() == root.size() || path[root.size()] == '\\');
}

std::wstring MachineFolderHiveName(const std::string& root) {
  std::wstring name = Widen(UCase(Machine::ToWindows(root)));
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  return name;
}

std::unique_ptr<Machine> Machine::OpenFolder(const std::string& rootIn) {
  std::string root = ToWindows(rootIn);
  while (root.size() > 3 && root.back() == '\\') root.pop_back();
  std::string text;
  Status s = ReadHostFile(root + "\\machine.ini", text);
  if (!s) throw std::runtime_error("no machine at \"" + root + "\": " + s.Text);
  std::unique_ptr<Machine> m(new Machine());
  m->root_ = root;
  m->folderMachine_ = true;
  m->facts_ = ParseMachineIni(text);
  // The login profile is login.ini here as on the host, where its changes are written.
  std::string login;
  if (ReadHostFile(LoginFileOf(root), login)) {
    auto profile = ParseMachineIni(login);
    if (auto section = profile.find("LOGIN"); section != profile.end())
      m->facts_["LOGIN"] = std::move(section->second);
  }
  for (const auto& [letter, folder] : m->FactSection("Drives")) {
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) ||
        folder.empty())
      continue;
    const char drive = UCase(letter)[0];
    m->drives_[drive] = DriveHostFolder(drive, folder, root);
  }
  if (!m->drives_.count('C')) m->drives_['C'] = root + "\\drive_c";
  m->UseCodePageFact();
  return m;
}

Status InitMachineFolder(const std::string& rootIn, const MachineSetupOptions& options) {
  if (!CodePage::IsKnown(options.CodePage))
    return Status::Failure(87, "unknown code page " + std::to_string(options.CodePage));
  const std::string root = Machine::ToWindows(rootIn);
  const std::filesystem::path folder = HostFsPath(root);
  std::error_code ec;
  if (std::filesystem::exists(folder, ec)) {
    if (!std::filesystem::is_directory(folder, ec))
      return Status::Failure(183, "\"" + root + "\" exists and is not a folder");
    if (!std::filesystem::is_empty(folder, ec))
      return Status::Failure(145, "\"" + root + "\" exists and is not empty; choose a new folder");
  }
  for (const std::filesystem::path& made : {folder, folder / "drive_c"})
    if (!std::filesystem::create_directories(made, ec) && ec)
      return Win32Failure("CreateDirectoryW", HostPathText(made), ec.value());
  if (Status s = WriteHostFileAtomic(root + "\\machine.ini", MachineFolderIni(options)); !s)
    return s;
  std::unique_ptr<Machine> machine;
  try {
    machine = Machine::OpenFolder(root);
  } catch (const std::exception& e) {
    return Status::Failure(13, e.what());
  }
  // The machine's own Windows folders, on its own drives only (never on the host's).
  for (const char* key : kMachineFolderFacts) {
    std::string host = machine->HostOf(machine->Fact("Windows", key));
    if (host.empty() || !IsInMachineFolder(host, machine->Root())) continue;
    std::filesystem::create_directories(HostFsPath(host), ec);
    if (ec) return Win32Failure("CreateDirectoryW", host, ec.value());
  }
  // Every user's run writes its temporary files here.
  std::string temp = machine->HostOf(machine->Fact("Windows", "TempDir"));
  if (!temp.empty() && IsInMachineFolder(temp, machine->Root()))
    return ShareHostPath(temp, HostAccess::kEveryoneAddsFiles);
  return Status::Success();
}

}  // namespace z5

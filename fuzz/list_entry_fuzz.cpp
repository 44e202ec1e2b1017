// libFuzzer target for reading an install list and its file entries. The bytes are the list: it
// is read as the install run reads it ("Version" and "PackName" of "Common", the entry names of
// "Files" up to the tenth missing number), then every entry is read by clsFile with the
// installer's rules. Whatever the bytes: nothing crashes or hangs, the walk meets as many entries
// as the count says, and an entry that was read without a failure holds what the installer relies
// on: its paths and names upper-cased and not empty, its names one plain name each, its target
// name trimmed (or the source name), its overwrite code 0 to 4.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "deploy/cls_file.h"
#include "deploy/entry_names.h"
#include "driver/mod_main.h"
#include "driver/run_state.h"
#include "fuzz_support.h"
#include "platform/machine_setup.h"
#include "platform/numbered_walk.h"
#include "platform/text.h"
#include "ui/silent_frontend.h"

namespace {

void Check(bool ok, const char* what) { z5::fuzz::Check(ok, "list entry fuzz", what); }

// Steps are not kept; StepLog counts the failures among them.
class QuietSteps : public z5::StepLog {
 public:
  void LogStep(const std::string&, bool) override {}
};

class NoTrace : public z5::DiagnosticLog {
 public:
  int32_t LogStart(const std::string&) override { return 0; }
  void LogEnd(int32_t, int32_t) override {}
};

class NoRegistry : public z5::RegistryReader {
 public:
  std::string Read(const std::string&, const std::string&,
                   const std::string& defaultText) const override {
    return defaultText;
  }
};

// A fresh machine folder in memory-backed storage when there is one, removed at exit.
std::string MachineFolder(std::string& parent) {
  parent =
      (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/z5-list-fuzz-XXXXXX");
  Check(mkdtemp(parent.data()) != nullptr, "no temporary folder");
  const std::string root = parent + "/machine";
  Check(z5::InitMachine(root).Ok(), "no machine");
  mkdir((root + "/drive_c/PKG").c_str(), 0755);
  mkdir((root + "/drive_c/MW").c_str(), 0755);
  std::ofstream(root + "/drive_c/MW/VOZIDUVAZI.REV")
      << "[Packages]\r\nPackage1=Z5Middleware\r\n[Z5Middleware]\r\nFile1=Z5DEMOSVR.DLL\r\n";
  return root;
}

// One run's services over one machine for all inputs; the list is written anew for each. Its
// folders are named by host paths, which the machine takes as they are (no search for letter
// case), so that an input costs the reading of the list and little else.
struct Harness {
  Harness()
      : root(MachineFolder(parent)),
        machine(z5::Machine::Open(root)),
        listHost(root + "/drive_c/PKG/Z5PAVINSTALL.LST"),
        ctx(*machine, factory, registry, ui, lang, steps, trace, profiles, root + "/drive_c/PKG"),
        state(*machine, profiles, ui),
        comPlus(ctx, [this] { return windows.GetWindowsVersion(); }),
        processes([this] { return windows.GetWindowsVersion(); }),
        services{
            ctx,       state.InstallListIni, state.ProductPaths, mmts, windows, comPlus, processes,
            "Z5PAVIns"},
        driver(services, state, listHost) {
    state.ProductPaths[0] = root + "/drive_c/MW";
  }
  ~Harness() { std::filesystem::remove_all(parent); }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  std::string parent;
  std::string root;
  std::unique_ptr<z5::Machine> machine;
  std::string listHost;
  z5::ComponentFactory factory;
  NoRegistry registry;
  z5::SilentFrontend ui{false};  // a question is answered No, as an unattended run answers it
  z5::BaseLanguage lang;
  QuietSteps steps;
  NoTrace trace;
  z5::ProfileStore profiles;
  z5::Context ctx;
  z5::MMTS mmts{factory, ui};
  z5::RunState state;
  z5::modWindowsInfo windows{ctx};
  z5::modZ5Install comPlus;
  z5::modKillProcess processes;
  z5::InstallServices services;
  z5::modMain driver;
};

// Reads the list at h.listHost as the run does and checks every entry.
void ReadList(Harness& h) {
  z5::modMain& driver = h.driver;
  QuietSteps& steps = h.steps;
  z5::InstallServices& services = h.services;

  // The checks of the run: a version, and a package name that is one folder name.
  z5::clsINI& list = h.state.InstallListIni;
  list.Filename(h.listHost);
  list.SectionKey("Common");
  list.ValueKey("Version");
  list.Default(z5::kNoVersion);
  if (list.Value() == z5::kNoVersion) return;
  list.ValueKey("PackName");
  list.Default("Z5PAVIns");
  if (!z5::IsPlainName(list.Value())) return;

  const int32_t count = driver.CountFileEntries();
  int32_t met = 0;
  z5::WalkNumbered([&](int32_t n) {
    const std::string name = driver.ReadFileEntryName(n);
    if (name == z5::kNoFile) return z5::WalkStep::kMissing;
    ++met;
    const int32_t failures = steps.Failures();
    z5::clsFile file(services);
    file.File(name);
    Check(file.File() == name, "the entry forgets its section");
    if (steps.Failures() != failures) return z5::WalkStep::kPresent;
    for (const std::string* text : {&file.SourcePath(), &file.TargetPath(), &file.SourceName()})
      Check(!text->empty() && *text == z5::UCase(*text), "a path or name not upper-cased");
    Check(z5::IsPlainName(file.SourceName()) && z5::IsPlainName(file.TargetName()),
          "a name that is no plain name");
    // The target name is trimmed, unless it is the source name (which is not).
    Check(!file.TargetName().empty() && (file.TargetName() == z5::Trim(file.TargetName()) ||
                                         file.TargetName() == file.SourceName()),
          "a target name that is empty or not trimmed");
    Check(file.OverWrite() >= 0 && file.OverWrite() <= 4, "an overwrite code out of range");
    Check(file.ComPackName() == z5::Trim(file.ComPackName()), "a package name not trimmed");
    return z5::WalkStep::kPresent;
  });
  Check(met == count, "the walk meets another number of entries than the count");
}

void Run(Harness& h, const std::string& bytes) {
  {
    std::ofstream out(h.listHost, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // With an old time the list is trusted, so that it is parsed once for all the reads.
  timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, h.listHost.c_str(), old, 0);
  ReadList(h);
  // The parsed list is forgotten before the input ends: the next input may have the same size
  // and time, and an input that ends with more allocations than frees makes libFuzzer run it
  // again to look for a leak.
  h.profiles.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  Run(harness, std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

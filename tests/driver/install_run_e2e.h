// The real z5pavinstall on a demo machine made by z5machine init --demo, with a package folder
// beside it: runs the installer and reads what it left (the install log, the knowledge base,
// the package records).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/account_set.h"
#include "components/package_records.h"
#include "driver/install_log.h"
#include "platform/cls_ini.h"
#include "platform/machine.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {

using LogLines = std::vector<std::pair<std::string, std::string>>;

struct LogSection {
  std::string name;
  LogLines lines;
  // The value of a key, "" when the section has none.
  std::string Value(const std::string& key) const {
    for (const auto& [k, v] : lines)
      if (k == key) return v;
    return "";
  }
  bool Has(const std::string& key) const {
    for (const auto& line : lines)
      if (line.first == key) return true;
    return false;
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const auto& [k, v] : lines)
      if (k.rfind("Step ", 0) == 0) steps.push_back(v);
    return steps;
  }
};

class InstallRunE2E : public testing::Test {
 protected:
  void SetUp() override {
    ProgramResult r = RunProgram(BinaryPath("z5machine"), {"init", MachineRoot(), "--demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    machine = Machine::Open(MachineRoot());
  }

  // A new demo machine and no package, for the next case of a test.
  void Fresh() {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      std::filesystem::remove_all(entry.path());
    SetUp();
  }

  std::string MachineRoot() const { return dir / "m"; }
  // The host path of a Windows path on the machine.
  std::string Host(const std::string& windowsPath) const { return machine->HostOf(windowsPath); }

  // Writes the package into `folder` below the test folder: the install list (in the machine's
  // code page) and the files that its entries name; returns the list's host path.
  std::string Package(const std::string& list, const std::string& folder = "pkg") {
    for (const char* name : {"a.dll", "b.txt", "c.txt"})
      WriteText(dir / (folder + "/" + name), std::string("content of ") + name);
    std::string path = dir / (folder + "/Z5PAVINSTALL.LST");
    WriteText(path, machine->Ansi().FromUtf8(list).Text);
    return path;
  }
  // A list whose entries A, B and C copy the package's files into the middleware folder, replacing
  // what is there.
  std::string List(const std::string& files, const std::string& version = "QRA_5.0",
                   const std::string& folder = "pkg") const {
    std::string list =
        "[Common]\r\nVersion=" + version + "\r\nPackName=DEMOPKG\r\n[Files]\r\n" + files;
    const std::string source = Machine::ToWindows(dir / folder) + "\\";
    for (const char* entry : {"A:a.dll", "B:b.txt", "C:c.txt"}) {
      std::string e = entry;
      list += "[" + e.substr(0, 1) + "]\r\nSetupType=FILE\r\nSourcePath=" + source +
              "\r\nTargetPath=%VXMIDDLEWARE%\r\nSourceName=" + e.substr(2) + "\r\nOverWrite=1\r\n";
    }
    return list;
  }

  // Runs the installer (or `program`) on the machine, silent unless `env` says otherwise.
  ProgramResult Install(const std::vector<std::string>& args,
                        std::map<std::string, std::string> env = {},
                        const std::string& program = BinaryPath("z5pavinstall")) {
    env.emplace("Z5_MACHINE", MachineRoot());
    env.emplace("Z5_UI", "silent");
    env.emplace("Z5_ANSWER", "");
    return RunProgram(program, args, env);
  }

  // Every run's section of the install log, in file order.
  std::vector<LogSection> LogSections() const {
    ProfileStore profiles;
    clsINI ini(*machine, profiles);
    ini.Filename(std::string("C:\\Windows\\") + kInstallLogName);
    std::vector<std::string> names;
    int32_t count = 0;
    ini.GetAllSectionNames(names, count);
    std::vector<LogSection> sections;
    for (int32_t i = 0; i < count; ++i) {
      LogSection section{names[i], {}};
      ini.SectionKey(names[i]);
      std::vector<std::string> keys, values;
      int32_t n = 0;
      ini.ReadSection(keys, values, n);
      for (int32_t k = 0; k < n; ++k) section.lines.emplace_back(keys[k], values[k]);
      sections.push_back(std::move(section));
    }
    return sections;
  }
  bool LogExists() const {
    return HostExists(Host(std::string("C:\\Windows\\") + kInstallLogName));
  }

  std::vector<PackageRow> Packages() const {
    auto db = OpenAccountSet("Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB", *machine);
    return PackageRecords(*db, false).Packages();
  }
  std::string KnowledgeBaseCopy(const std::string& packName = "DEMOPKG") const {
    return Host("C:\\Z5\\MIDDLEWARE\\Z5PAV\\" + packName + "\\Z5PAVINSTALL.LST");
  }

  TempDir dir;
  std::unique_ptr<Machine> machine;
};

}  // namespace z5::test

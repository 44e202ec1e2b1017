// A run's services for clsFile, built as the install run builds them on a demo middleware: the
// real registry, component catalog, login, shared properties, package records, publishing and
// batch components on a test machine, its demo account set C:\Z5\ACCT\DEMO.DB (SQLite), a real
// install list C:\PKG\Z5PAVINSTALL.LST read through clsINI, and the package DEMOPKG recorded.
// Only the front end (scripted answers), the install log (recorded steps) and the diagnostic log
// (recorded scopes) are fakes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/account_service_components.h"
#include "components/account_set.h"
#include "components/component_catalog.h"
#include "components/login_profile.h"
#include "components/package_records.h"
#include "components/publishing_components.h"
#include "components/registry_class_lookup.h"
#include "deploy/cls_file.h"
#include "deploy/publishing_session.h"
#include "platform/cls_registry.h"
#include "platform/machine_registry_setup.h"
#include "platform/registry_machine_reader.h"
#include "services/machine_services_setup.h"
#include "services/save_pack.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace z5::test {

inline constexpr const char* kMiddleware = "C:\\Z5\\MIDDLEWARE";
inline constexpr const char* kPackageFolder = "C:\\PKG";
inline constexpr const char* kListPath = "C:\\PKG\\Z5PAVINSTALL.LST";
inline constexpr const char* kKnowledgeBase = "C:\\Z5\\MIDDLEWARE\\Z5PAV\\DEMOPKG";

using Keys = std::vector<std::pair<std::string, std::string>>;

class InstallRun {
 public:
  // A demo middleware whose login works with the product edition `edition`.
  explicit InstallRun(std::string edition = "QRA") : edition_(std::move(edition)) {
    const Machine& m = t.machine.Get();
    for (const std::string& folder : productPaths)
      if (!folder.empty()) MakeFolder(folder);
    MakeFolder(kPackageFolder);
    WriteFile(std::string(kMiddleware) + "\\VOZIDUVAZI.REV",
              "[Packages]\r\nPackage1=Z5Middleware\r\n[Z5Middleware]\r\nFile1=Z5DEMOSVR.DLL\r\n");

    AddAccountServiceComponents(t.factory, m, t.ui);
    AddComponentCatalogBuiltins(t.factory, m);
    AddPublishingComponents(t.factory, m, mmts, RunPublishingSession(mmts));
    t.factory.SetLookup(MachineClassLookup(m));
    mmts.UseErrorRecord(ctx.Err);
    EXPECT_EQ(mmts.LoginMiddleware("QRA"), -1);

    Collection pack;
    pack.Set("PackName", "DEMOPKG");
    pack.Set("Version", "QRA_5.0");
    clsSavePack records(ctx, mmts);
    EXPECT_TRUE(records.SavePack(pack));
    packId = records.GetPackID("DEMOPKG");
    EXPECT_GT(packId, 0);
    list.Filename(kListPath);
    common = {{"Version", "QRA_5.0"}, {"PackName", "DEMOPKG"}};
    Forget();
  }

  // Forgets the install-log steps, failures and diagnostic scopes so far.
  void Forget() {
    t.steps.steps.clear();
    failuresSeen_ = t.steps.Failures();
    scopesSeen_ = 0;
    for (const std::string& call : t.trace.calls)
      if (call.rfind("start ", 0) == 0) ++scopesSeen_;
  }

  // The steps reported as failures since Forget(): what makes the run end with status 1.
  int32_t Failures() const { return t.steps.Failures() - failuresSeen_; }

  // The diagnostic scopes opened since Forget(), in the order they were opened, each as its name
  // and how it was closed: "Z5PAVInstall.clsFile.File 0" (normal), "... 1" (failed), "... open".
  std::vector<std::string> Scopes() const {
    std::vector<std::string> names, ends;
    for (const std::string& call : t.trace.calls) {
      if (call.rfind("start ", 0) == 0) {
        names.push_back(call.substr(6));
        ends.push_back("open");
      } else {
        size_t handle = std::stoul(call.substr(4));
        ends.at(handle - 1) = call.substr(call.rfind(' ') + 1);
      }
    }
    std::vector<std::string> out;
    for (size_t i = scopesSeen_; i < names.size(); ++i) out.push_back(names[i] + " " + ends[i]);
    return out;
  }

  // --- The install list ---------------------------------------------------------------------
  // Adds an entry section (in the order given); WriteList() writes the list.
  void Entry(const std::string& section, Keys keys) { entries.emplace_back(section, keys); }
  void WriteList() {
    std::string text = "[Common]\r\n";
    for (const auto& [k, v] : common) text += k + "=" + v + "\r\n";
    text += "[Files]\r\n";
    for (size_t i = 0; i < entries.size(); ++i)
      text += "File " + std::to_string(i + 1) + "=" + entries[i].first + "\r\n";
    for (const auto& [section, keys] : entries) {
      text += "[" + section + "]\r\n";
      for (const auto& [k, v] : keys) text += k + "=" + v + "\r\n";
    }
    WriteFile(kListPath, t.machine.Get().Ansi().FromUtf8(text).Text);
  }

  // What the install run does with one entry: read it, give it the package id and install it
  // when it has a target folder.
  std::unique_ptr<clsFile> Install(const std::string& section) {
    auto file = std::make_unique<clsFile>(services);
    file->File(section);
    file->PackID(packId);
    if (!file->TargetPath().empty()) file->Install(changed);
    return file;
  }

  // --- The machine --------------------------------------------------------------------------
  std::string Host(const std::string& windowsPath) const { return t.machine.Host(windowsPath); }
  void WriteFile(const std::string& windowsPath, const std::string& content) const {
    WriteText(Host(windowsPath), content);
  }
  std::string ReadFile(const std::string& windowsPath) const { return ReadText(Host(windowsPath)); }
  bool Exists(const std::string& windowsPath) const { return HostExists(Host(windowsPath)); }
  void MakeFolder(const std::string& windowsPath) const {
    std::filesystem::create_directories(Host(windowsPath));
  }
  void SetRegistryText(const std::string& key, const std::string& name, const std::string& value) {
    clsRegistry reg(t.machine.Get());
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey(key);
    reg.ValueKey(name);
    reg.ValueType(regtype::kSz);
    reg.Value(value);
    ASSERT_TRUE(reg.RegError().empty()) << reg.RegError();
  }
  // Every file below a host folder, as paths relative to it.
  static std::vector<std::string> FilesBelow(const std::string& hostFolder) {
    std::vector<std::string> files;
    if (!std::filesystem::exists(hostFolder)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(hostFolder))
      if (e.is_regular_file())
        files.push_back(std::filesystem::relative(e.path(), hostFolder).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // --- The account set ----------------------------------------------------------------------
  std::unique_ptr<Database> AccountSet() const {
    return OpenAccountSet(mmts.GetPropsString(), t.machine.Get());
  }
  std::vector<FileRow> RecordedFiles() const {
    auto db = AccountSet();
    return PackageRecords(*db).Files(packId);
  }
  std::optional<Variant> RecordedContent(const std::string& name) const {
    auto db = AccountSet();
    return PackageRecords(*db).FileContent(packId, name);
  }

  const std::string edition_;
  TestContext t{936, [this](const std::string& root) { PrepareDemoMachine(root, edition_); }};
  MachineRegistryReader registry{t.machine.Get()};
  mutable MMTS mmts{t.factory, t.ui};
  Context ctx{t.machine.Get(), t.factory, registry,   t.ui,          mmts,
              t.steps,         t.trace,   t.profiles, kPackageFolder};
  clsINI list{ctx};
  ProductPathTable productPaths{kMiddleware, "C:\\Z5\\CLIENT", "C:\\Z5\\WEB", "C:\\Z5\\PAV", "",
                                ""};
  modWindowsInfo windows{ctx};
  modZ5Install comPlus{ctx, [this] { return windows.GetWindowsVersion(); }};
  modKillProcess processes{[this] { return windows.GetWindowsVersion(); }};
  InstallServices services{
      ctx,     list,    productPaths, mmts,
      windows, comPlus, processes,    "Z5PAVIns" + DateTime::Now().ShortDateText()};
  int32_t packId = 0;
  std::shared_ptr<Collection> changed;
  Keys common;
  std::vector<std::pair<std::string, Keys>> entries;

 private:
  size_t scopesSeen_ = 0;
  int32_t failuresSeen_ = 0;

  static void Check(const Status& s) {
    if (!s) throw std::runtime_error(s.Text);
  }

  // The demo middleware: registry, component catalog, login profile with its account set, and
  // the installed product's keys.
  static void PrepareDemoMachine(const std::string& root, const std::string& edition) {
    std::unique_ptr<Machine> m = Machine::OpenFolder(root);
    Check(InitMachineRegistry(*m, true));
    InitComponentCatalog(*m, true);
    Check(InitAccountServices(*m, true));
    if (edition != "QRA")
      Check(WriteLoginProfile(root,
                              {{"PropsString", std::string("Database=sqlite:") + kDemoAccountSet +
                                                   ";Language=CHS;Z5Version=" + edition}}));
    clsRegistry reg(*m);
    reg.ClassKey(regroot::kLocalMachine);
    reg.ValueType(regtype::kSz);
    for (const char* part : {"VXMIDDLEWARE", "VXPRODUCT", "VXWEBSERVER", "VXPAV"}) {
      reg.SectionKey(std::string("SOFTWARE\\VORANTE\\") + part + "\\QRA");
      reg.ValueKey("Version");
      reg.Value("5.0");
    }
    reg.SectionKey("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA");
    reg.ValueKey("SerialNO");
    reg.Value("DEMO-0001");
    if (!reg.RegError().empty()) throw std::runtime_error(reg.RegError());
  }
};

}  // namespace z5::test

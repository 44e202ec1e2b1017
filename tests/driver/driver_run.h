// An install run over a test machine: the driver's procedures with the run's real state and
// install log, the session components faked (logged in as told), the package components real on a
// SQLite account set, and the front end scripted.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/account_service_components.h"
#include "driver/mod_main.h"
#include "driver/run_state.h"
#include "platform/cls_ini.h"
#include "platform/cls_registry.h"
#include "services/session_fakes.h"
#include "support/account_set.h"
#include "support/fakes.h"

namespace z5::test {

// The program's own folder in these runs.
inline constexpr const char* kAppFolder = "C:\\APP";

struct DriverRun {
  explicit DriverRun(std::string commandLine = "", modMain::EntryStep entry = {})
      : driver(services, state, std::move(commandLine), std::move(entry)) {
    AddAccountServiceComponents(t.factory, t.machine.Get(), t.ui);
    t.factory.SetLookup([](const std::string& progId) { return progId; });
    mmts.UseErrorRecord(ctx.Err);
    session.login->propsString = accountSet.PropsEntry() + ";Language=CHS;Z5Version=QRA";
  }

  // A file on the machine, by its Windows path below C:.
  void Write(const std::string& windowsPath, const std::string& content) {
    WriteText(t.machine.Host(windowsPath), content);
  }
  // A profile file on the machine, written in the machine's code page as the platform keeps it.
  std::string WriteAnsi(const std::string& windowsPath, const std::string& utf8) {
    std::string ansi = t.machine.Get().Ansi().FromUtf8(utf8).Text;
    WriteText(t.machine.Host(windowsPath), ansi);
    return ansi;
  }
  // A product part in the registry: "Version" and, unless null, "Path".
  void Product(const std::string& key, const std::string& version, const char* path) {
    clsRegistry reg(t.machine.Get());
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey(key);
    reg.ValueType(static_cast<int32_t>(regtype::kSz));
    reg.ValueKey("Version");
    reg.Value(Variant(version));
    if (!path) return;
    reg.ValueKey("Path");
    reg.Value(Variant(path));
  }
  // The demo product's middleware: edition QRA, version 5.0, in C:\Z5\MIDDLEWARE.
  void Middleware() {
    Product("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", "5.0", "C:\\Z5\\MIDDLEWARE");
    std::filesystem::create_directories(t.machine.Host("C:\\Z5\\MIDDLEWARE"));
  }

  // The lines of this run's section of the install log, in file order.
  std::vector<std::pair<std::string, std::string>> LogLines() {
    clsINI ini(t.machine.Get(), t.profiles);
    ini.Filename(state.Log.LogFile());
    ini.SectionKey(state.Log.Section());
    std::vector<std::string> keys, values;
    int32_t count = 0;
    ini.ReadSection(keys, values, count);
    std::vector<std::pair<std::string, std::string>> lines;
    for (int32_t i = 0; i < count; ++i) lines.emplace_back(keys[i], values[i]);
    return lines;
  }
  // The texts of the steps, in order.
  std::vector<std::string> Steps() {
    std::vector<std::string> steps;
    for (const auto& [key, value] : LogLines())
      if (key.rfind("Step ", 0) == 0) steps.push_back(value);
    return steps;
  }
  bool LogHas(const std::string& key) {
    for (const auto& line : LogLines())
      if (line.first == key) return true;
    return false;
  }
  std::vector<std::string> ResultLines() const {
    const SpooledLines* list = state.Log.ResultList();
    return list ? list->Items() : std::vector<std::string>{};
  }

  TestContext t;
  FakeSessionComponents session{t.factory};
  TestAccountSet accountSet{DatabaseKind::kSqlite, t.machine.Get()};
  MMTS mmts{t.factory, t.ui};
  RunState state{t.machine.Get(), t.profiles, t.ui};
  Context ctx{t.machine.Get(), t.factory, t.registry, t.ui,      mmts,
              state.Log,       t.trace,   t.profiles, kAppFolder};
  modWindowsInfo windowsInfo{ctx};
  modZ5Install comPlus{ctx, [this] { return windowsInfo.GetWindowsVersion(); }};
  modKillProcess processes{[this] { return windowsInfo.GetWindowsVersion(); }};
  InstallServices services{ctx,
                           state.InstallListIni,
                           state.ProductPaths,
                           mmts,
                           windowsInfo,
                           comPlus,
                           processes,
                           kDefaultPackName + state.PackageDate};
  modMain driver;
};

}  // namespace z5::test

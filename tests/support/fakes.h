// Fakes of the run's services, for unit tests: they record what the code under test did and answer
// as the test says.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/context.h"
#include "platform/machine.h"
#include "support/temp_dir.h"

namespace z5::test {

// Install-log steps as written, with their result-list flag.
class RecordingStepLog : public StepLog {
 public:
  void LogStep(const std::string& text, bool addToResults) override {
    steps.emplace_back(text, addToResults);
  }
  std::vector<std::string> Texts() const;
  std::vector<std::string> ResultLines() const;
  std::vector<std::pair<std::string, bool>> steps;
};

struct ShownMessage {
  std::string text;
  int style;
  std::string title;
};

// Records every message, status and result window; answers message boxes from a queue, then with
// `defaultAnswer`. A box that only informs (OK) needs no answer; a question that the test did not
// script is a test failure and is answered No, the unattended answer of the product.
class ScriptedFrontend : public Frontend {
 public:
  // An answer that makes ShowMessage throw: a front end that cannot show the question.
  static constexpr int kCannotShow = -1;

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void ShowProgress(const std::string& title) override {
    progressTitle = title;
    progressShown = true;
  }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void SetProgress(int done, int total) override { progress = {done, total}; }
  void HideProgress() override { progressShown = false; }
  void SetStatusFont(const UiFont& font) override { statusFont = font; }
  void SetBusy(bool busy) override { busyChanges.push_back(busy); }
  void ShowResults(const std::string& title, const std::string& okCaption, LineView lines) override;
  void SetResultFont(const UiFont& font) override { resultFont = font; }
  std::optional<std::string> AskPassword(const std::string& prompt) override;

  std::deque<int> answers;
  int defaultAnswer = 0;  // 0: OK for a box that only informs; no answer for a question
  std::deque<std::string> passwords;
  std::vector<ShownMessage> messages;
  std::vector<std::string> statuses;
  std::pair<int, int> progress{0, 0};
  std::string progressTitle;
  bool progressShown = false;
  std::vector<bool> busyChanges;
  std::optional<UiFont> statusFont;
  std::optional<UiFont> resultFont;
  std::vector<std::string> resultLines;
  std::string resultTitle;
  int resultWindows = 0;
};

// A registry reader over a map of "KEY PATH|VALUE NAME" (upper-cased) to text.
class MapRegistryReader : public RegistryReader {
 public:
  std::string Read(const std::string& keyPath, const std::string& valueName,
                   const std::string& defaultText) const override;
  void Put(const std::string& keyPath, const std::string& valueName, const std::string& value);

 private:
  std::map<std::string, std::string> values_;
};

// Diagnostic scopes as opened and closed: ("start", name) and ("end", kind).
class RecordingDiagnosticLog : public DiagnosticLog {
 public:
  int32_t LogStart(const std::string& name) override {
    calls.emplace_back("start " + name);
    return ++last_;
  }
  void LogEnd(int32_t handle, int32_t kind) override {
    calls.emplace_back("end " + std::to_string(handle) + " " + std::to_string(kind));
  }
  std::vector<std::string> calls;

 private:
  int32_t last_ = 0;
};

// What a test does to a fresh machine folder before the machine is opened (the opened machine
// keeps the facts of machine.ini as they were when it was opened).
using MachinePreparation = std::function<void(const std::string& root)>;

// A fresh machine folder in a temporary folder (code page 936 unless told), prepared, then opened:
// a machine of its own, also on Windows, where the programs work on the host (the folder's drive
// map and facts, and its HKEY_LOCAL_MACHINE in a key of its own that the temporary folder's
// removal deletes).
class TestMachine {
 public:
  explicit TestMachine(int codePage = 936, const MachinePreparation& prepare = nullptr);
  const Machine& Get() const { return *machine_; }
  const std::string& Root() const { return machine_->Root(); }
  // The host path of a Windows path on this machine.
  std::string Host(const std::string& windowsPath) const { return machine_->HostOf(windowsPath); }
  TempDir& Temp() { return temp_; }

 private:
  TempDir temp_;
  std::unique_ptr<Machine> machine_;
};

// A machine with every service of a run faked; `ctx` is what code under test receives.
struct TestContext {
  explicit TestContext(int codePage = 936, const MachinePreparation& prepare = nullptr);
  TestMachine machine;
  ComponentFactory factory;
  MapRegistryReader registry;
  ScriptedFrontend ui;
  BaseLanguage lang;
  RecordingStepLog steps;
  RecordingDiagnosticLog trace;
  ProfileStore profiles;
  Context ctx;
};

}  // namespace z5::test

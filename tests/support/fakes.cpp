/*
 * Implements the recording fakes: views over the logged steps, a front end that answers boxes and
 * password prompts from queues, a case-insensitive map registry, and the machine and context that
 * join them into one Context. TestContext's members are built in declaration order, so the machine
 * and every service exist before ctx takes references to them.
 */
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/machine_setup.h"
#include "platform/text.h"

namespace z5::test {

std::vector<std::string> RecordingStepLog::Texts() const {
  std::vector<std::string> out;
  for (const auto& [text, flag] : steps) out.push_back(text);
  return out;
}

std::vector<std::string> RecordingStepLog::ResultLines() const {
  std::vector<std::string> out;
  // Keeps, in logged order, only the steps logged with addToResults.
  for (const auto& [text, flag] : steps)
    if (flag) out.push_back(text);
  return out;
}

int ScriptedFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  messages.push_back({text, style, title});
  // Queued answers are used one per box and are consumed even when the box then throws; after the
  // queue runs out, defaultAnswer applies. With 0, an OK-only box returns kOk, while an unscripted
  // Yes/No question records a failure and returns kNo. Any other unscripted question returns
  // kCancel.
  int answer = defaultAnswer;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  if (answer == kCannotShow) throw std::runtime_error("the front end cannot show: " + text);
  if (answer) return answer;
  // The low four bits of the style select the button set.
  const int buttons = style & 0x0F;
  if (buttons == msgbox::kOkOnly) return msgbox::kOk;
  ADD_FAILURE() << "a question that the test did not script: " << text;
  return buttons == msgbox::kYesNo || buttons == msgbox::kYesNoCancel ? msgbox::kNo
                                                                      : msgbox::kCancel;
}

void ScriptedFrontend::ShowResults(const std::string& title, const std::string&, LineView lines) {
  resultTitle = title;
  resultLines = lines.Strings();
  ++resultWindows;
}

std::optional<std::string> ScriptedFrontend::AskPassword(const std::string&) {
  // Each prompt takes the next queued password; an empty queue gives no value.
  if (passwords.empty()) return std::nullopt;
  std::string p = passwords.front();
  passwords.pop_front();
  return p;
}

std::string MapRegistryReader::Read(const std::string& keyPath, const std::string& valueName,
                                    const std::string& defaultText) const {
  // Both Read and Put upper-case the key path and value name and join them with "|", so lookups
  // ignore case.
  auto it = values_.find(UCase(keyPath) + "|" + UCase(valueName));
  return it == values_.end() ? defaultText : it->second;
}

void MapRegistryReader::Put(const std::string& keyPath, const std::string& valueName,
                            const std::string& value) {
  values_[UCase(keyPath) + "|" + UCase(valueName)] = value;
}

TestMachine::TestMachine(int codePage, const MachinePreparation& prepare) {
  MachineSetupOptions options;
  options.CodePage = codePage;
  Status s = InitMachineFolder(temp_ / "machine", options);
  // A failed folder setup throws, so no test runs on a half-made machine. The preparation runs on
  // the folder before Machine::OpenFolder reads it.
  if (!s) throw std::runtime_error("InitMachineFolder: " + s.Text);
  if (prepare) prepare(temp_ / "machine");
  machine_ = Machine::OpenFolder(temp_ / "machine");
}

TestContext::TestContext(int codePage, const MachinePreparation& prepare)
    : machine(codePage, prepare),
      ctx(machine.Get(), factory, registry, ui, lang, steps, trace, profiles,
          Machine::ToWindows(machine.Root() + "/app")) {}

}  // namespace z5::test

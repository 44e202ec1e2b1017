// The silent front end: shows and prints nothing; every question gets the unattended answer.
#pragma once

#include "platform/frontend.h"

namespace z5 {

class SilentFrontend : public Frontend {
 public:
  explicit SilentFrontend(bool answerYes) : answerYes_(answerYes) {}

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void ShowProgress(const std::string&) override {}
  void ShowStatus(const std::string&) override {}
  void SetProgress(int, int) override {}
  void HideProgress() override {}
  void SetBusy(bool) override {}
  void ShowResults(const std::string&, const std::string&, LineView) override {}
  std::optional<std::string> AskPassword(const std::string&) override { return std::nullopt; }

 private:
  bool answerYes_;
};

}  // namespace z5

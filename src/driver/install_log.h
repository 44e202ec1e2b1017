// The install log: the profile file "Z5PAVINSTALL.LOG" in the Windows folder, shared by every run.
// Each run adds a section of its own, named by the time its header is written followed by
// " Installation Log", with the header keys, one numbered key per step ("Step 1", "Step 2", ...)
// and "End Time". The lines of a run that are meant for the user are also collected in the
// result list, which the result window shows at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/cls_ini.h"
#include "platform/date_time.h"
#include "platform/localizer.h"
#include "platform/machine.h"
#include "platform/profile_store.h"
#include "platform/spooled_lines.h"
#include "platform/step_log.h"
#include "platform/windows_info.h"

namespace z5 {

inline constexpr const char* kInstallLogName = "Z5PAVINSTALL.LOG";
inline constexpr const char* kLogSectionSuffix = " Installation Log";

// The texts of the Windows codes in the header; nullptr for a code that has none (its key is
// then not written).
const char* WindowsVersionText(int32_t code);
const char* ServicePackText(int32_t code);
const char* WindowsTypeText(int32_t code);

class InstallLog : public StepLog {
 public:
  InstallLog(const Machine& machine, ProfileStore& profiles);

  // Opens the log for the run and writes its header; creates the result list. Each step that
  // fails is skipped. When the section of that second is already in the file (another run began
  // in the same second), the run takes the same name followed by " (2)", " (3)", ... so that no
  // run writes over another's steps.
  void WriteLogHeader(const modWindowsInfo& windows, Localizer& lang,
                      const std::string& CommandLinePath);
  // Writes the text under the next step key and, with the flag, adds it to the result list. The
  // line is in the file at once (a killed run loses nothing); it reaches the disk at EndEntry.
  void LogStep(const std::string& text, bool addToResults) override;
  // The walk finished an entry: flushes its steps to disk, so a power cut loses at most the steps
  // of the entry in progress.
  void EndEntry();
  // Writes "End Time", flushes and closes the log.
  void WriteLogFooter();

  // The lines for the result window; null before the header.
  const SpooledLines* ResultList() const { return ResultList_.get(); }
  // The same list, for a reader that holds it (the result window at the end of the run).
  std::shared_ptr<const SpooledLines> SharedResultList() const { return ResultList_; }
  int32_t StepCounter() const { return StepCounter_; }
  // The log file (a Windows path) and this run's section; "" before the header.
  const std::string& LogFile() const { return logFile_; }
  const std::string& Section() const { return section_; }

  // Where the date-and-time texts come from.
  std::function<DateTime()> Clock = &DateTime::Now;

 private:
  // Names the run's section and writes "Satrt Time" into it, under a lock that runs of other
  // processes take too, so that two runs never choose the same free name.
  void OpenSection(clsINI& ini);
  static bool SectionInUse(clsINI& ini);

  const Machine& machine_;
  ProfileStore& profiles_;
  std::unique_ptr<clsINI> InstallLogIni_;
  std::shared_ptr<SpooledLines> ResultList_;
  int32_t StepCounter_ = 0;
  std::string logFile_;
  std::string logHost_;  // the log file's host path, resolved once
  std::string section_;
};

}  // namespace z5

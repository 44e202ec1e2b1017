/*
 * Writes the shared install log. WriteLogHeader creates the profile reader and the result list,
 * resolves the log's host path, picks a free section and writes the header keys. LogStep then
 * appends numbered steps straight to the host file through the profile store, and EndEntry flushes
 * them. WriteLogFooter appends End Time, flushes with the true flag and drops the reader. Writes
 * are skipped while the reader or the host path is missing, so a step logged before the header
 * only advances the counter.
 */
#include "driver/install_log.h"

#include <array>
#include <vector>

#include "platform/host_files.h"
#include "platform/is_administrator.h"
#include "platform/path_function.h"
#include "services/error_handling.h"

namespace z5 {

namespace {

template <size_t N>
const char* CodeText(const std::array<const char*, N>& table, int32_t code) {
  // Negative or too-large codes give nullptr. For example, service pack code 7 is past the
  // seven-entry table, so its key is not written.
  if (code < 0 || static_cast<size_t>(code) >= N) return nullptr;
  return table[static_cast<size_t>(code)];
}

constexpr std::array<const char*, 10> kWindowsVersions = {
    "Unknow",      "Windows 95",   "Windows NT 3.51", "Windows 98",          "Windows ME",
    "Windows NT4", "Windows 2000", "Windows XP",      "Windows Server 2003", "New Version"};
constexpr std::array<const char*, 7> kServicePacks = {
    "Unknow",         "Service Pack 1", "Service Pack 2", "Service Pack 3",
    "Service Pack 4", "Service Pack 5", "Service Pack 6"};
constexpr std::array<const char*, 4> kWindowsTypes = {
    "Windows 9X", "Windows NT", "Windows NT Server", "Windows NT Server Lanman"};

void WriteKey(clsINI& ini, const std::string& key, const std::string& value) {
  ini.ValueKey(key);
  ini.Value(value);
}

void WriteCode(clsINI& ini, const char* key, const char* text) {
  if (text) WriteKey(ini, key, text);
}

}  // namespace

const char* WindowsVersionText(int32_t code) { return CodeText(kWindowsVersions, code); }
const char* ServicePackText(int32_t code) { return CodeText(kServicePacks, code); }
const char* WindowsTypeText(int32_t code) { return CodeText(kWindowsTypes, code); }

InstallLog::InstallLog(const Machine& machine, ProfileStore& profiles)
    : machine_(machine), profiles_(profiles) {}

void InstallLog::WriteLogHeader(const modWindowsInfo& windows, Localizer& lang,
                                const std::string& CommandLinePath) {
  ResumeNext([&] {
    // If creating the reader fails, it stays null and the header stops at the check below.
    InstallLogIni_ = std::make_unique<clsINI>(machine_, profiles_);
    ResultList_ = std::make_shared<SpooledLines>();
  });
  if (!InstallLogIni_) return;
  clsINI& ini = *InstallLogIni_;
  ResumeNext([&] {
    // The host path is resolved once here; LogStep, EndEntry and the footer write through it
    // rather than through the clsINI.
    logFile_ = JoinPath(windows.GetWindowsFolder(), kInstallLogName);
    logHost_ = machine_.HostOf(logFile_);
    ini.Filename(logFile_);
  });
  // The section must be chosen before any header key, since each WriteKey goes to the current
  // section key.
  ResumeNext([&] { OpenSection(ini); });
  ResumeNext(
      [&] { WriteCode(ini, "Windows Version", WindowsVersionText(windows.GetWindowsVersion())); });
  ResumeNext([&] {
    WriteCode(ini, "Windows Service Pack Version", ServicePackText(windows.GetServicePack()));
  });
  ResumeNext([&] { WriteCode(ini, "Windows Type", WindowsTypeText(windows.GetWindowsType())); });
  ResumeNext([&] { WriteKey(ini, "Windows Directory", windows.GetWindowsFolder()); });
  ResumeNext([&] { WriteKey(ini, "Windows System Directory", windows.GetSystemFolder()); });
  ResumeNext([&] {
    WriteKey(ini, "Program Files Directory", windows.GetSpecialFolder(csidl::kProgramFiles));
  });
  ResumeNext(
      [&] { WriteKey(ini, "IsSystemAdminstrator", IsAdministrator(machine_) ? "True" : "False"); });
  ResumeNext([&] {
    std::string text =
        CommandLinePath.empty()
            ? lang.LoadLangString("从当前程序所在文件夹配置文件开始安装")
            : lang.FormatLangString("从命令行 [ %1 ] 配置文件开始安装", {CommandLinePath});
    WriteKey(ini, "Command Line", text);
  });
}

void InstallLog::OpenSection(clsINI& ini) {
  // Every candidate name shares the clock text of this moment. For example, a second run in the
  // same second tries base first, then base + " (2)".
  const std::string base = Clock().GeneralText() + kLogSectionSuffix;
  const std::string& host = logHost_;
  // The lock file sits beside the log; one that cannot be made (a user who may not write the
  // Windows folder) leaves the choice unlocked, and such a run cannot write the log anyway.
  std::unique_ptr<HostFileLock> lock;
  // The lock lives until the function returns. It covers both the search for a free name and the
  // Satrt Time write that claims that name.
  if (!host.empty()) lock = std::make_unique<HostFileLock>(host + ".section");
  section_ = base;
  ini.SectionKey(section_);
  // Numbering starts at 2, so the first duplicate becomes " (2)". The loop ends at the first
  // section that has no keys.
  for (int n = 2; SectionInUse(ini); ++n) {
    section_ = base + " (" + std::to_string(n) + ")";
    ini.SectionKey(section_);
  }
  WriteKey(ini, "Satrt Time", Clock().GeneralText());
}

bool InstallLog::SectionInUse(clsINI& ini) {
  std::vector<std::string> keys, values;
  int32_t count = 0;
  ini.ReadSection(keys, values, count);
  // A section counts as taken only when it has at least one key, so an empty section of that name
  // is reused.
  return count > 0;
}

void InstallLog::LogStep(const std::string& text, bool addToResults) {
  // The counter rises even when nothing is written, so step numbers follow calls rather than
  // writes.
  ++StepCounter_;
  // A step key is new in the run's own section: it goes to the end of the file kept open. Its
  // failures, as every write failure of the log, are not reported.
  if (InstallLogIni_ && !logHost_.empty())
    profiles_.AppendKey(logHost_, machine_.Ansi(), section_, "Step " + std::to_string(StepCounter_),
                        text);
  if (ResultList_ && addToResults) ResultList_->Append(text);
}

void InstallLog::EndEntry() {
  if (InstallLogIni_ && !logHost_.empty()) profiles_.Flush(logHost_, false);
}

void InstallLog::WriteLogFooter() {
  ResumeNext([&] {
    if (InstallLogIni_ && !logHost_.empty())
      profiles_.AppendKey(logHost_, machine_.Ansi(), section_, "End Time", Clock().GeneralText());
  });
  // The final flush runs whenever a host path was resolved, even if the End Time append failed.
  // Resetting the reader afterwards makes later LogStep calls write nothing.
  if (!logHost_.empty()) profiles_.Flush(logHost_, true);
  InstallLogIni_.reset();
}

}  // namespace z5

/*
 * Implements the profile-file reader and writer. Each operation clears the error fields, checks
 * that a file name is set, resolves it to a host path through the Machine and then calls the
 * shared ProfileStore. Every failure passes through SetSystemError, which turns a platform Status
 * into errorNumber_ and errorDescription_. Value reads resolve the path from memory and reread
 * once with a fresh path when that read fails. The section methods return the recorded number, and
 * 0 on success.
 */
#include "platform/cls_ini.h"

#include "platform/registry_platform.h"

#include <utility>

namespace z5 {

clsINI::clsINI(const Machine& machine, ProfileStore& profiles)
    : machine_(machine), profiles_(profiles) {}

clsINI::clsINI(Context& ctx) : clsINI(ctx.machine, ctx.profiles) {}

clsINI::~clsINI() {
  filename_.clear();
  sectionKey_.clear();
  valueKey_.clear();
  value_.clear();
  default_.clear();
  ClearError();
}

std::string clsINI::SystemMessage(int32_t code) {
  std::string text;
  int32_t lastError = 0;
  return FormatSystemMessage(code, text, lastError) ? text : "";
}

void clsINI::ClearError() {
  errorNumber_ = 0;
  errorDescription_.clear();
}

bool clsINI::CheckFilename() {
  if (!filename_.empty()) return true;
  errorNumber_ = kNoFilename;
  errorDescription_ = kNoFilenameText;
  return false;
}

// A failed Status whose Win32 code is 0 still records kUnknownError, so after a failure
// errorNumber_ is never 0, which callers would read as success.
void clsINI::SetSystemError(const Status& lastError) {
  errorNumber_ = lastError.Win32;
  if (errorNumber_ == 0) {
    errorNumber_ = kUnknownError;
    errorDescription_ = kUnknownErrorText;
    return;
  }
  errorDescription_ = SystemMessage(errorNumber_);
  // A code without a system text keeps what the call said, so that no error reads as empty.
  if (errorDescription_.empty()) errorDescription_ = lastError.Text + "\r\n";
}

// When the name no longer resolves, the store's copy is not forgotten, but the name is cleared all
// the same.
void clsINI::Release() {
  std::string host;
  if (!filename_.empty() && machine_.ToHost(filename_, host)) profiles_.Forget(host);
  filename_.clear();
}

bool clsINI::HostFile(std::string& host) {
  Status s = machine_.ToHost(filename_, host);
  if (s) return true;
  SetSystemError(s);
  return false;
}

int32_t clsINI::Result(const Status& lastError) {
  if (lastError) return 0;
  SetSystemError(lastError);
  return errorNumber_;
}

std::string clsINI::Value() {
  ClearError();
  valueCut_ = false;
  // Without a file name the Default becomes the value and the kNoFilename error stays recorded.
  if (!CheckFilename()) return value_ = default_;
  // The list is read key by key: its path is resolved once, and each read's look at the file (its
  // stamp) shows whether the remembered path still leads to it.
  std::string host;
  bool fromMemory = false;
  Status resolved = machine_.ToHostRemembered(filename_, host, fromMemory);
  // When resolution failed, the store's copy of the Default, sized to the same buffer, stands in
  // for the read, so the cut check below also applies to the Default.
  auto read = [&](size_t buffer) {
    return resolved ? profiles_.GetString(host, machine_.Ansi(), sectionKey_, valueKey_, default_,
                                          buffer)
                    : ProfileStore::DefaultText(machine_.Ansi(), default_, buffer, resolved);
  };
  ProfileStore::Text text = read(kValueBuffer);
  if (fromMemory && !text.lastError) {
    // The file is gone from there (or cannot be read): resolve afresh.
    std::string fresh;
    resolved = machine_.ToHost(filename_, fresh);
    if (!resolved || fresh != host) {
      host = std::move(fresh);
      text = read(kValueBuffer);
    }
  }
  // A read that fills the buffer up to its last whole character may have been cut: a larger
  // buffer tells.
  constexpr size_t kLongestCharacter = 4;
  // With kValueBuffer 255, a read of 251 bytes (251 + 4 >= 255) triggers a second read with 510
  // bytes, and a longer result marks the value as cut. A read of 250 bytes is taken as whole
  // without a second read.
  valueCut_ =
      text.count + kLongestCharacter >= kValueBuffer && read(2 * kValueBuffer).count > text.count;
  // A read of zero bytes counts as failure, so an empty stored value also yields Default and
  // records an error.
  if (text.count != 0) return value_ = std::string(UpToNul(text.text));
  SetSystemError(text.lastError);
  return value_ = default_;
}

// The new text is kept in value_ before any check, so it stays there even when no file is named or
// the write fails.
void clsINI::Value(const std::string& New_Value) {
  ClearError();
  value_ = New_Value;
  if (!CheckFilename()) return;
  std::string host;
  if (!HostFile(host)) return;
  Result(profiles_.WriteString(host, machine_.Ansi(), sectionKey_, valueKey_, value_));
}

// Writing an empty list of lines replaces the section's contents, which leaves the header in
// place.
int32_t clsINI::CreateSection() {
  ClearError();
  if (!CheckFilename()) return errorNumber_;
  std::string host;
  if (!HostFile(host)) return errorNumber_;
  return Result(
      profiles_.WriteSection(host, machine_.Ansi(), sectionKey_, std::vector<std::string>{}));
}

int32_t clsINI::DeleteSection() {
  ClearError();
  if (!CheckFilename()) return errorNumber_;
  std::string host;
  if (!HostFile(host)) return errorNumber_;
  return Result(profiles_.WriteSection(host, machine_.Ansi(), sectionKey_, std::nullopt));
}

int32_t clsINI::DeleteValueKey() {
  ClearError();
  if (!CheckFilename()) return errorNumber_;
  std::string host;
  if (!HostFile(host)) return errorNumber_;
  return Result(profiles_.WriteString(host, machine_.Ansi(), sectionKey_, valueKey_, std::nullopt));
}

int32_t clsINI::GetAllSectionNames(std::vector<std::string>& psSectionNames,
                                   int32_t& plSectionCount) {
  ClearError();
  if (!CheckFilename()) return errorNumber_;
  // The outputs are cleared only after the file-name check, so without a file name the caller's
  // vectors and count keep their old contents.
  psSectionNames.clear();
  plSectionCount = 0;
  std::string host;
  if (!HostFile(host)) return errorNumber_;
  ProfileStore::List list = profiles_.GetSectionNames(host, machine_.Ansi(), kListBuffer);
  // An empty result counts as failure, so a file with no sections records an error and returns a
  // nonzero number.
  if (list.count == 0) {
    SetSystemError(list.lastError);
    return errorNumber_;
  }
  psSectionNames = std::move(list.entries);
  plSectionCount = static_cast<int32_t>(psSectionNames.size());
  return 0;
}

int32_t clsINI::ReadSection(std::vector<std::string>& psKeys, std::vector<std::string>& psValues,
                            int32_t& plKeyCount) {
  ClearError();
  if (!CheckFilename()) return errorNumber_;
  psKeys.clear();
  psValues.clear();
  plKeyCount = 0;
  std::string host;
  if (!HostFile(host)) return errorNumber_;
  ProfileStore::List list = profiles_.GetSection(host, machine_.Ansi(), sectionKey_, kListBuffer);
  if (list.count == 0) {
    SetSystemError(list.lastError);
    return errorNumber_;
  }
  for (const std::string& entry : list.entries) {
    // Each line splits at its first "=": the line "k=a=b" gives key "k" and value "a=b".
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    psKeys.push_back(entry.substr(0, eq));
    psValues.push_back(entry.substr(eq + 1));
  }
  plKeyCount = static_cast<int32_t>(psKeys.size());
  return 0;
}

}  // namespace z5

// clsINI: the one way the program reads and writes profile files. The caller sets Filename,
// SectionKey, ValueKey (and Default before a read), then reads or assigns Value. Nothing is
// raised: a failed file operation records a number and a text (ErrorDescription), and the section
// methods return the number. Setting a property never touches the file nor the error fields.
//
// Filename is a Windows path of the machine (an absolute host path is accepted too); the file is
// read and written through the run's ProfileStore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/error.h"
#include "platform/machine.h"
#include "platform/profile_store.h"

namespace z5 {

class clsINI {
 public:
  // Error numbers that the object records itself.
  static constexpr int32_t kNoFilename = static_cast<int32_t>(0x80041389u);
  static constexpr int32_t kUnknownError = static_cast<int32_t>(0x800414B4u);
  static constexpr const char* kNoFilenameText = "No filename specified";
  static constexpr const char* kUnknownErrorText = "An unknown error has occured";
  // The buffer sizes of the platform calls.
  static constexpr size_t kValueBuffer = 255;
  static constexpr size_t kListBuffer = 32767;

  clsINI(const Machine& machine, ProfileStore& profiles);
  explicit clsINI(Context& ctx);
  ~clsINI();
  clsINI(const clsINI&) = delete;
  clsINI& operator=(const clsINI&) = delete;

  const std::string& Filename() const { return filename_; }
  void Filename(const std::string& New_FileName) { filename_ = New_FileName; }
  // Names no file any more and gives back the memory of the file's parsed copy (a large install
  // list's, at the end of a run).
  void Release();
  const std::string& ErrorDescription() const { return errorDescription_; }
  const std::string& Default() const { return default_; }
  void Default(const std::string& New_Default) { default_ = New_Default; }
  const std::string& SectionKey() const { return sectionKey_; }
  void SectionKey(const std::string& New_SectionKey) { sectionKey_ = New_SectionKey; }
  const std::string& ValueKey() const { return valueKey_; }
  void ValueKey(const std::string& New_ValueKey) { valueKey_ = New_ValueKey; }

  // Reads the value: the stored text cut to 254 bytes of the file's code page; Default when the
  // file, section or key is missing or the stored value is empty (an empty stored value, and a
  // missing one with an empty Default, also record an error).
  std::string Value();
  // True when the last Value read was cut: the stored text (or the Default copied in its place)
  // is longer than the 254 bytes that a read returns.
  bool ValueCut() const { return valueCut_; }
  // Writes the value, creating the file, section and key as needed; errors only in the fields.
  void Value(const std::string& New_Value);

  // Empties the section (its header stays), creating it when it is missing.
  int32_t CreateSection();
  // Removes the section with all its lines.
  int32_t DeleteSection();
  // Removes the key ValueKey from the section.
  int32_t DeleteValueKey();
  // The section names in file order (0-based).
  int32_t GetAllSectionNames(std::vector<std::string>& psSectionNames, int32_t& plSectionCount);
  // The keys of the section and their values, pair by pair (0-based). Lines without "=" hold no
  // key and are left out.
  int32_t ReadSection(std::vector<std::string>& psKeys, std::vector<std::string>& psValues,
                      int32_t& plKeyCount);

  // The system's text for a platform error code, as the platform words it (with its closing
  // line break); "" for a code it has no text for.
  static std::string SystemMessage(int32_t code);

 private:
  bool CheckFilename();
  void SetSystemError(const Status& lastError);
  void ClearError();
  // The host path of Filename; records the error and returns false when it does not resolve.
  bool HostFile(std::string& host);
  int32_t Result(const Status& lastError);

  const Machine& machine_;
  ProfileStore& profiles_;
  std::string filename_;
  std::string sectionKey_;
  std::string valueKey_;
  std::string value_;
  std::string default_;
  int32_t errorNumber_ = 0;
  std::string errorDescription_;
  bool valueCut_ = false;
};

}  // namespace z5

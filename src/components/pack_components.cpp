/*
 * Carries the two package components' calls into PackageRecords. Each call opens the account set
 * that the properties string names on this machine, reads the named entries of the caller's
 * collection and hands them on, so no state is kept between calls. SaveFile first turns FData and
 * FFileDateTime into the record's optional content and timestamp.
 */
#include "components/pack_components.h"

#include "components/account_set.h"
#include "components/package_records.h"

namespace z5 {

namespace {

// A byte array is kept as the content, and Empty or a numeric zero give no content. Any other
// value, such as the text "abc" or the number 5, raises the type-mismatch error before the account
// set is opened.
std::optional<Bytes> Content(const Variant& data) {
  if (data.IsBytes()) return data.Get<Bytes>();
  // The number 0 (or nothing at all) stands for a file that was empty or could not be read.
  if (data.IsEmpty() || (data.IsNumeric() && data.ToDouble() == 0)) return std::nullopt;
  throw Z5Error(errnum::kTypeMismatch, "Z5MPAVInstall.clsPackUpdate",
                "Type mismatch: \"FData\" is neither a byte array nor the number 0");
}

// A FFileDateTime that is not a date, for example Empty or text, is replaced by the current time,
// so every file record gets a timestamp.
DateTime RecordedAt(const Variant& when) {
  return when.Holds<DateTime>() ? when.Get<DateTime>() : DateTime::Now();
}

}  // namespace

void clsPackUpdate::SavePack(const std::string& propsString, Collection& packInfo) {
  auto db = OpenAccountSet(propsString, machine_);
  PackageRecords records(*db);
  records.SavePackage(packInfo.Get("PackName").ToText(), packInfo.Get("Version").ToText(),
                      DateTime::Now());
}

void clsPackUpdate::SaveFile(const std::string& propsString, Collection& fileInfo) {
  FileRecord file;
  file.packageId = fileInfo.Get("FPackID").ToLong();
  file.fileName = fileInfo.Get("FFileName").ToText();
  file.targetPath = fileInfo.Get("FTargetPath").ToText();
  file.setupType = fileInfo.Get("FSetupType").ToText();
  file.comPackageName = fileInfo.Get("FCOMPackName").ToText();
  file.content = Content(fileInfo.Get("FData"));
  file.recordedAt = RecordedAt(fileInfo.Get("FFileDateTime"));
  auto db = OpenAccountSet(propsString, machine_);
  PackageRecords records(*db);
  records.SaveFile(file);
}

void clsPackUpdate::CompletePack(const std::string& propsString, int32_t packId) {
  auto db = OpenAccountSet(propsString, machine_);
  PackageRecords records(*db);
  records.CompletePackage(packId);
}

Variant clsPackInfo::GetPackID(const std::string& propsString, std::string& packName) {
  auto db = OpenAccountSet(propsString, machine_);
  PackageRecords records(*db);
  return records.PackageId(packName);
}

}  // namespace z5

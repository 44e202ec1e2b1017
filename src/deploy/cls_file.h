// clsFile: one file entry of the install list, from its settings to its installation. The install
// run makes one object per entry, assigns the entry's section name to File (which reads and checks
// the entry's keys), assigns PackID and, when TargetPath is not empty, calls Install. Nothing is
// raised to the caller: every failure becomes a line of the install log (and of the result list).
//
// The members are spread over files by concept: cls_file.cpp (the entry and its keys),
// cls_file_paths.cpp (TruePath), cls_file_copy.cpp (CopyNow), cls_file_install.cpp (Install by
// setup type), cls_file_sql.cpp (ExecuteSqlFile), cls_file_records.cpp (knowledge base, account
// set and install record file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "deploy/install_services.h"
#include "deploy/placeholders.h"
#include "platform/collection.h"

namespace z5 {

class clsFile {
 public:
  explicit clsFile(InstallServices& services);
  ~clsFile();
  clsFile(const clsFile&) = delete;
  clsFile& operator=(const clsFile&) = delete;

  // Installs the entry: resolves its paths, archives it in the knowledge base and then, by setup
  // type and flags, publishes, records, registers or copies it (and runs an SQL script).
  // `dctIDChanged` is the run's collection of changed identifiers, handed on to the publishing
  // components (which create it when it is empty). An entry whose reading failed is not
  // installed: its failure is already on the result list.
  void Install(std::shared_ptr<Collection>& dctIDChanged);
  // The package's record id, written into the file's record in the account set.
  void PackID(int32_t lPackID) { packId_ = lPackID; }
  // Reads and checks the entry of that section name; failures are logged, never raised.
  void File(const std::string& vData);
  const std::string& File() const { return file_; }
  const std::string& ComPackName() const { return comPackName_; }
  bool RegistedCOM() const { return registedCom_; }
  bool RegistedVBR() const { return registedVbr_; }
  bool SelfRegisted() const { return selfRegisted_; }
  // 0 ask, 1 replace, 2 keep, 3 replace when the source is newer, 4 replace.
  int32_t OverWrite() const { return overWrite_; }
  const std::string& TargetName() const { return targetName_; }
  const std::string& SourceName() const { return sourceName_; }
  const std::string& TargetPath() const { return targetPath_; }
  const std::string& SourcePath() const { return sourcePath_; }

 private:
  // The end of the COM+ and copy paths of Install.
  struct Outcome {
    bool success = true;
    std::string text;  // what went wrong (localised)
  };
  static Outcome Success() { return {}; }
  static Outcome Failure(std::string text) { return {false, std::move(text)}; }

  void ResetFields();
  // Reads one key of the entry's section upper-cased; "" when it is missing.
  std::string ReadKey(const std::string& key);
  // Reads a key that must not be empty, logs it as "key: value", and fails with `missing` when it
  // is empty.
  std::string ReadRequiredKey(const std::string& key, const std::string& missing);
  // Fails with the localised name rule when `name` is not one plain name.
  void RequirePlainName(const std::string& name);

  bool CopyNow(const std::string& Source, const std::string& Target, std::string& ErrText,
               bool Force);
  // Whether an existing target may be replaced, by the entry's overwrite policy; the reason why
  // not in `reason`.
  bool PolicyAllowsCopy(const std::string& Source, const std::string& Target, std::string& reason);
  bool AskToReplace(const std::string& Source, const std::string& Target);

  // Fails with a clear text unless the source is an ordinary file that really lies in the package
  // (its links followed).
  void RequirePackageSource(const std::string& source);

  std::string TruePath(const std::string& folder);
  std::string PlaceholderFolder(Placeholder placeholder);

  void PublishMetadata(const std::string& source, const std::string& target,
                       std::shared_ptr<Collection>& dctIDChanged);
  void PublishFunctions(const std::string& source, const std::string& target,
                        std::shared_ptr<Collection>& dctIDChanged);
  // Logs every message of a publishing component's list as a result-list line (Z5Error 91 when
  // the component left no list), then the line that `line` makes of its result.
  void LogPublishing(const Variant& result, const ObjectRef& messages, const char* component,
                     const std::function<std::string(bool published)>& line);
  Outcome InstallComPlus(const std::string& source, const std::string& target);
  Outcome CopyToTarget(const std::string& source, const std::string& target);

  void CopyFileToZ5PAV(const std::string& filePath);
  void SaveFileToDB(const std::string& filePath);
  void WriteInsIni(const std::string& filePath);
  // True when the script was read and run without an error; `why` receives the error otherwise.
  bool ExecuteSqlFile(const std::string& connection, const std::string& scriptPath,
                      std::string* why = nullptr);

  // Runs a procedure's body inside its diagnostic scope. On any error the scope closes as
  // failed and `line`, given the localised error description, becomes a result-list line; the
  // error does not reach the caller. True when the body finished.
  bool Guarded(const std::string& procedure, const std::function<void()>& body,
               const std::function<std::string(const std::string& description)>& line);
  // A failure of this entry's work, with a text already in the user's language.
  [[noreturn]] void Fail(const std::string& text) const;

  InstallServices& services_;
  Context& ctx_;

  std::string file_;
  std::string setupType_;
  std::string sourcePath_;
  std::string targetPath_;
  std::string sourceName_;
  std::string targetName_;
  int32_t overWrite_ = 0;
  bool selfRegisted_ = false;
  bool registedCom_ = false;
  bool registedVbr_ = false;
  std::string comPackName_;
  std::string packName_;
  int32_t packId_ = 0;
  // Set when File read the entry without a failure.
  bool entryRead_ = false;
};

}  // namespace z5

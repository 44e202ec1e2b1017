// clsFile: installing the entry by its setup type and flags.
#include "components/class_define_update.h"
#include "components/deploy_wizard.h"
#include "components/message_list.h"
#include "deploy/cls_file.h"
#include "deploy/entry_names.h"
#include "deploy/package_source.h"
#include "services/error_handling.h"

namespace z5 {

namespace {

// ProgID of the metadata publishing component, and the source that PublishMetadata's and
// LogPublishing's errors name.
constexpr const char* kMetadataProgId = "Z5MClass.ClassDefineUpdate";
// ProgID of the console-function publishing component, used the same way by PublishFunctions.
constexpr const char* kFunctionProgId = "Z5ClassDeploy.ClsDeploywizard";

}  // namespace

// The throw on a missing list leaves Install's try block before any line is logged here, so the
// entry ends with Install's error line instead of this published or failed line.
void clsFile::LogPublishing(const Variant& result, const ObjectRef& messages, const char* component,
                            const std::function<std::string(bool published)>& line) {
  // A null result counts as false.
  const bool published = !result.IsNull() && !result.IsEmpty() && result.ToBool();
  auto list = std::dynamic_pointer_cast<IMessageList>(messages);
  if (!list)
    throw Z5Error(errnum::kObjectVariableNotSet, component,
                  "Object variable or With block variable not set");
  // Items are 1-based: for n = 3, items 1, 2 and 3 are logged in order, all before the summary
  // line.
  for (int32_t i = 1, n = list->Size(); i <= n; ++i)
    ctx_.steps.LogStep(list->Item(i).ToText(), true);
  // The summary goes to LogStep on success and to LogFailure otherwise; Install returns after this
  // without its own completion line for METADATA and FUNCTION entries.
  if (published)
    ctx_.steps.LogStep(line(published), false);
  else
    ctx_.steps.LogFailure(line(published), false);
}

// Converts the source to a host path, loads it into a fresh collection, then hands that collection
// to the component; a load failure is raised with the source path quoted.
void clsFile::PublishMetadata(const std::string& source, const std::string& target,
                              std::shared_ptr<Collection>& dctIDChanged) {
  auto metadata = std::make_shared<Collection>();
  std::string host;
  ctx_.machine.ToHost(source, host).ThrowIfFailed(kMetadataProgId);
  if (Status s = metadata->LoadFromHostFile(host); !s)
    throw Z5Error(s.ErrNumber(), kMetadataProgId, "\"" + source + "\": " + s.Text);
  auto component = ctx_.factory.CreateAs<IClassDefineUpdate>(kMetadataProgId);
  // The same properties string that CopyToTarget hands to ExecuteSqlFile as its connection.
  std::string props = services_.mmts.GetPropsString();
  ObjectRef messages;
  Variant result = component->IssueMetadata(props, *metadata, dctIDChanged, messages);
  LogPublishing(result, messages, kMetadataProgId, [&](bool published) {
    return published ? ctx_.lang.FormatLangString("元数据文件 %1 发布到账套 %2 成功！",
                                                  {target, services_.mmts.GetAcctName()})
                     : ctx_.lang.FormatLangString("元数据文件 %1 发布失败！", {target});
  });
}

// Unlike PublishMetadata, nothing is loaded here: only the source path goes to the component.
void clsFile::PublishFunctions(const std::string& source, const std::string& target,
                               std::shared_ptr<Collection>& dctIDChanged) {
  auto component = ctx_.factory.CreateAs<IClsDeploywizard>(kFunctionProgId);
  std::string path = source;
  ObjectRef messages;
  Variant result = component->DeployToVXMain(path, dctIDChanged, messages);
  LogPublishing(result, messages, kFunctionProgId, [&](bool published) {
    return published ? ctx_.lang.FormatLangString("主控台功能文件 %1 发布到账套 %2 成功！",
                                                  {target, services_.mmts.GetAcctName()})
                     : ctx_.lang.FormatLangString("主控台功能文件 %1 发布失败！", {target});
  });
}

// Order: OS and package-name checks, stopping the server processes, the COM+ check, a first
// RegisterComFile with false, the copy, a second RegisterComFile with true, then the record file.
clsFile::Outcome clsFile::InstallComPlus(const std::string& source, const std::string& target) {
  Localizer& lang = ctx_.lang;
  // A Windows type of 0 ends the entry before any process is stopped.
  if (services_.windowsInfo.GetWindowsType() == 0)
    return Failure(lang.LoadLangString("当前操作系统不支持 COM+，无法注册 COM+ 文件"));
  if (comPackName_.empty())
    return Failure(lang.LoadLangString("没有获得当前 COM+ 组件所在的包名称，无法注册 COM+ 文件"));
  // The server processes that hold the component are stopped first; if they cannot be, the
  // copy below says so.
  services_.processes.KillProcess("VXSVRMGR.EXE");
  // The results of both KillProcess calls are ignored.
  services_.processes.KillProcess("DLLHOST.EXE");
  if (!services_.comPlus.ComPlusAvailable())
    return Failure(lang.LoadLangString(
        "获得 COM+ 对象时错误。当前用户没有操作系统 COM+ 系统管理员权限，无法注册 COM+ 文件"));
  ctx_.steps.LogStep(lang.LoadLangString("获得操作系统 COM+ 对象成功"), false);
  // The result of this first call is ignored; only the second call at the end decides the outcome.
  services_.comPlus.RegisterComFile(target, comPackName_, false);

  std::string errText;
  // CopyNow applies the overwrite policy, so a replacement the policy or the user declines also
  // takes the else branch and does not fail the outcome.
  if (CopyNow(source, target, errText, false)) {
    CopyFileToZ5PAV(source);
    SaveFileToDB(source);
    ctx_.steps.LogStep(lang.FormatLangString("复制文件 %1 到 %2 ", {source, target}), false);
  } else {
    // The file already in place is archived, recorded and registered again.
    CopyFileToZ5PAV(target);
    SaveFileToDB(target);
  }
  // A failure here comes after the file was archived and recorded; the install record file is only
  // written on success.
  if (!services_.comPlus.RegisterComFile(target, comPackName_, true))
    return Failure(lang.LoadLangString("注册 COM+ 文件失败"));
  // Runs after the copy, because WriteInsIni reads the target's modification time.
  WriteInsIni(target);
  return Success();
}

clsFile::Outcome clsFile::CopyToTarget(const std::string& source, const std::string& target) {
  Localizer& lang = ctx_.lang;
  std::string errText;
  if (!CopyNow(source, target, errText, false))
    return Failure(lang.FormatLangString("复制文件到目标路径时出现错误:%1 ", {errText}));
  ctx_.steps.LogStep(lang.FormatLangString("复制文件 %1 到 %2", {source, target}), true);
  // Only SQLFILE entries run a script, and it is the copied target that runs, not the package
  // source.
  if (setupType_ != "SQLFILE") return Success();
  std::string why;
  // ExecuteSqlFile catches every error and reports it through `why`, so nothing escapes from here.
  if (ExecuteSqlFile(services_.mmts.GetPropsString(), target, &why)) return Success();
  // Why the script failed goes into the install log for the administrator; the result line
  // stays the short one.
  ctx_.steps.LogStep(lang.FormatLangString("执行SQL文件 %1 时出现错误: %2", {target, why}), false);
  return Failure(lang.LoadLangString("完成SQL文件复制但执行失败!"));
}

// The kind is checked before the link is followed; for example a source that resolves to a host
// file outside both package folders fails with its real path named.
void clsFile::RequirePackageSource(const std::string& source) {
  Localizer& lang = ctx_.lang;
  const std::string host = ctx_.files.Host(source);
  const FileKind kind = HostFileKind(host);
  if (kind == FileKind::kMissing) Fail(lang.FormatLangString("源文件 %1 不存在", {source}));
  if (kind != FileKind::kFile)
    Fail(lang.FormatLangString("源文件 %1 是%2，不是普通文件", {source, FileKindText(lang, kind)}));
  std::string real;
  // A real path that cannot be found is raised as an error, not as a localised Fail text.
  RealHostPath(host, real).ThrowIfFailed("Z5PAVInstall.clsFile");
  if (!LiesInside(real,
                  PackageFolders(ctx_.files, services_.InstallListIni.Filename(), ctx_.AppFolder)))
    Fail(lang.FormatLangString("源文件 %1 实际位于部署包文件夹之外（%2），不能安装",
                               {source, real}));
}

void clsFile::Install(std::shared_ptr<Collection>& dctIDChanged) {
  // An entry whose reading failed leaves no line and opens no diagnostic scope.
  if (!entryRead_) return;
  DiagnosticScope scope(ctx_.trace, "Z5PAVInstall.clsFile.Install");
  Localizer& lang = ctx_.lang;
  // The caller's error record is restored at the end, so this entry's failure does not reach the
  // next entry.
  const ErrRecord callerError = ctx_.Err;
  // Starts as the bare name so a failure before the target is built still names the file in the
  // error line.
  std::string target = targetName_;
  Outcome outcome;
  try {
    // TruePath swallows resolution errors and may return "", which the full-path check below then
    // rejects.
    const std::string sourceFolder = TruePath(sourcePath_);
    const std::string targetFolder = TruePath(targetPath_);
    const std::string source = sourceFolder + sourceName_;
    target = targetFolder + targetName_;
    // A folder that does not resolve would put the file below whatever the current folder is.
    for (const auto& [folder, written] :
         {std::pair{&sourceFolder, &sourcePath_}, std::pair{&targetFolder, &targetPath_}})
      if (!IsFullPath(*folder))
        Fail(lang.FormatLangString("文件夹 %1 无法解析为完整的路径", {*written}));
    // Nothing of a missing file, or of one that is not the package's, is archived, recorded,
    // published or registered.
    RequirePackageSource(source);

    ctx_.steps.LogStep(lang.LoadLangString("安装文件: ") + sourceName_, true);
    // COM entries are archived inside InstallComPlus instead, after the copy, from the source or
    // from the target already in place.
    if (!registedCom_) CopyFileToZ5PAV(source);

    if (setupType_ == "METADATA") {
      PublishMetadata(source, target, dctIDChanged);
      scope.Done();
      return;
    }
    if (setupType_ == "FUNCTION") {
      PublishFunctions(source, target, dctIDChanged);
      scope.Done();
      return;
    }
    // VBR wins over COM: an entry with both flags only gets its record, and its archive copy was
    // skipped above because registedCom_ is set.
    if (registedVbr_ || (!registedCom_ && selfRegisted_)) {
      SaveFileToDB(source);
      scope.Done();
      return;
    }
    outcome = registedCom_ ? InstallComPlus(source, target) : CopyToTarget(source, target);
  } catch (...) {
    // Every error, including a Fail from the checks above, becomes a failed outcome whose text is
    // the error description.
    ctx_.Err = CaughtError();
    outcome = Failure(lang.LoadLangString(ctx_.Err.Description));
  }
  // Each outcome closes the scope with its own end: a success is a normal end.
  scope.End(outcome.success ? 0 : 1);
  // The result line names the full target path once it was built, otherwise the bare target name.
  if (outcome.success)
    ctx_.steps.LogStep(lang.FormatLangString("安装文件 %1 完成", {target}), false);
  else
    ctx_.steps.LogFailure(
        lang.FormatLangString("安装文件 %1 时出现错误: ", {target}) + outcome.text, true);
  ctx_.Err = callerError;
}

}  // namespace z5

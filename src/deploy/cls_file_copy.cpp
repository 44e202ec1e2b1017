// clsFile: copying a file onto its target under the entry's overwrite policy.
#include "deploy/cls_file.h"
#include "services/error_handling.h"

namespace z5 {

namespace {

// Size and last-modified time of a file as the question shows them; "" for what cannot be read.
std::vector<Variant> SizeAndTime(const FileSystem& files, const std::string& path) {
  std::string size, time;
  uint64_t bytes = 0;
  if (files.FileSize(path, bytes)) size = std::to_string(bytes);
  DateTime modified;
  if (files.FileDateTime(path, modified)) time = modified.GeneralText();
  return {size, time};
}

}  // namespace

bool clsFile::AskToReplace(const std::string& Source, const std::string& Target) {
  Localizer& lang = ctx_.lang;
  const std::string existing =
      lang.FormatLangString(" %1 字节，修改时间: %2 ", SizeAndTime(ctx_.files, Target)) +
      "\r\n\r\n";
  const std::string replacement =
      lang.FormatLangString(" %1 字节，修改时间: %2 ", SizeAndTime(ctx_.files, Source));
  const std::string question =
      lang.FormatLangString("文件 %1 已经存在。", {Target}) + "\r\n\r\n\r\n" +
      lang.FormatLangString("是否将现有文件 %1 替换为：%2 ？", {existing, replacement});
  int answer = msgbox::kNo;
  // A question that cannot be shown is no consent.
  ResumeNext([&] {
    answer = ctx_.ui.ShowMessage(question, msgbox::kYesNo | msgbox::kQuestion,
                                 lang.LoadLangString("确认文件替换"));
  });
  return answer == msgbox::kYes;
}

bool clsFile::PolicyAllowsCopy(const std::string& Source, const std::string& Target,
                               std::string& reason) {
  Localizer& lang = ctx_.lang;
  switch (overWrite_) {
    case 1:
    case 4:
      return true;
    case 2:
      reason = lang.LoadLangString("目标文件已存在且配置文件设定不覆盖原文件。复制放弃");
      break;
    case 3: {
      std::time_t source = 0, target = 0;
      // Times that cannot be read leave the decision to the copy, which then names the failure.
      if (!ctx_.files.FileTime(Source, source) || !ctx_.files.FileTime(Target, target) ||
          source > target) {
        ctx_.steps.LogStep(lang.LoadLangString("源文件较目标文件新，将用源文件覆盖目标文件"),
                           false);
        return true;
      }
      reason = lang.LoadLangString("目标文件较源文件新，复制放弃");
      break;
    }
    default:
      if (AskToReplace(Source, Target)) {
        ctx_.steps.LogStep(lang.LoadLangString("目标文件已存在，用户选择覆盖原文件"), false);
        return true;
      }
      reason = lang.LoadLangString("目标文件已存在，用户选择不覆盖原文件。复制放弃");
      break;
  }
  ctx_.steps.LogStep(reason, false);
  return false;
}

bool clsFile::CopyNow(const std::string& Source, const std::string& Target, std::string& ErrText,
                      bool Force) {
  DiagnosticScope scope(ctx_.trace, "Z5PAVInstall.clsFile.CopyNow");
  bool copy = true;
  std::string reason;
  ResumeNext([&] {
    if (ctx_.files.GetFileState(Target) == 1) return;  // missing: nothing to decide
    // Made writable before the policy is applied, so also when the copy is then abandoned.
    ctx_.files.SetAttributesNormal(Target);
    if (!Force) copy = PolicyAllowsCopy(Source, Target, reason);
  });
  bool copied = false;
  if (copy) {
    Status s = ctx_.files.CopyFile(Source, Target, true);
    copied = s.Ok();
    ErrText = copied ? "" : s.Text;
  } else {
    ErrText = reason;
  }
  scope.Done();
  return copied;
}

}  // namespace z5

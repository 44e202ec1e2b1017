// clsFile: the entry and its keys.
#include "deploy/cls_file.h"

#include "deploy/entry_names.h"
#include "platform/date_time.h"
#include "platform/text.h"
#include "registration/com_pack_name.h"
#include "services/error_handling.h"

namespace z5 {

namespace {

constexpr const char* kSource = "Z5PAVInstall.clsFile";

// The overwrite-policy code of the key's text: "1" to "4" (blanks around them allowed), else 0.
int32_t OverWriteCode(const std::string& text) {
  const std::string code = Trim(text);
  if (code.size() == 1 && code[0] >= '1' && code[0] <= '4') return code[0] - '0';
  return 0;
}

bool FlagOf(const std::string& text) { return Trim(text) == "TRUE"; }

}  // namespace

clsFile::clsFile(InstallServices& services) : services_(services), ctx_(services.ctx) {
  ResetFields();
}

clsFile::~clsFile() { ResetFields(); }

void clsFile::ResetFields() {
  sourcePath_.clear();
  targetPath_.clear();
  sourceName_.clear();
  targetName_.clear();
  comPackName_.clear();
  file_.clear();
  packName_.clear();
  setupType_.clear();
  overWrite_ = 0;
  selfRegisted_ = false;
  registedCom_ = false;
  registedVbr_ = false;
  entryRead_ = false;
}

void clsFile::Fail(const std::string& text) const {
  throw Z5Error(errnum::kInvalidProcedureCall, kSource, text);
}

bool clsFile::Guarded(const std::string& procedure, const std::function<void()>& body,
                      const std::function<std::string(const std::string&)>& line) {
  return RunWorkProcedure(ctx_, procedure, body, line);
}

std::string clsFile::ReadKey(const std::string& key) {
  clsINI& list = services_.InstallListIni;
  list.ValueKey(key);
  std::string value = UCase(list.Value());
  // The entry goes on with what was read, but a name or path cut short is then not found, or not
  // the one meant: the result list says why.
  if (list.ValueCut())
    ctx_.steps.LogStep(ctx_.lang.FormatLangString("%1 的值超过 254 字节，已被截断", {key}), true);
  return value;
}

std::string clsFile::ReadRequiredKey(const std::string& key, const std::string& missing) {
  std::string value = ReadKey(key);
  if (value.empty()) Fail(missing);
  ctx_.steps.LogStep(key + ": " + value, false);
  return value;
}

void clsFile::RequirePlainName(const std::string& name) {
  if (!IsPlainName(name))
    Fail(ctx_.lang.FormatLangString("名称“%1”无效：只能是一个文件名，不能含有 \\、/、: 或 ..",
                                    {name}));
}

void clsFile::File(const std::string& vData) {
  ResetFields();
  file_ = vData;
  auto read = [&] {
    ctx_.steps.LogStep(ctx_.lang.FormatLangString("读取 [ %1 ]", {file_}), false);
    clsINI& list = services_.InstallListIni;
    list.SectionKey(file_);
    list.Default("");

    setupType_ = ReadRequiredKey("SetupType", ctx_.lang.LoadLangString("没有设置源文件类型"));
    sourcePath_ = ReadRequiredKey("SourcePath", ctx_.lang.LoadLangString("没有设置文件源路径"));
    targetPath_ = ReadRequiredKey("TargetPath", ctx_.lang.LoadLangString("没有设置文件目标路径"));
    sourceName_ = ReadRequiredKey("SourceName", ctx_.lang.LoadLangString("没有设置文件名"));
    RequirePlainName(sourceName_);

    targetName_ = Trim(ReadKey("TargetName"));
    if (targetName_.empty()) targetName_ = sourceName_;
    ctx_.steps.LogStep("TargetName: " + targetName_, false);
    RequirePlainName(targetName_);

    overWrite_ = OverWriteCode(ReadKey("OverWrite"));
    ctx_.steps.LogStep("OverWrite: " + std::to_string(overWrite_), false);

    for (auto [key, flag] : {std::pair<const char*, bool*>{"SelfRegisted", &selfRegisted_},
                             {"RegistedCOM", &registedCom_},
                             {"RegistedVBR", &registedVbr_}}) {
      *flag = FlagOf(ReadKey(key));
      ctx_.steps.LogStep(std::string(key) + ": " + (*flag ? "True" : "False"), false);
    }

    // The middleware's package list wins over the entry's own package name.
    if (registedCom_)
      comPackName_ =
          GetComPackName(ctx_.machine, ctx_.profiles, services_.ProductPaths[0], targetName_);
    if (comPackName_.empty()) {
      list.SectionKey(file_);
      list.ValueKey("ComPackName");
      comPackName_ = Trim(list.Value());
    }
    ctx_.steps.LogStep("ComPackName: " + comPackName_, false);

    // A list without a package name uses the name under which the install run records the
    // package and archives the list, so the package's files are archived beside it.
    list.SectionKey("Common");
    list.ValueKey("PackName");
    list.Default(services_.DefaultPackName);
    packName_ = list.Value();
    list.Default("");
    entryRead_ = true;
  };
  Guarded("Z5PAVInstall.clsFile.File", read, [&](const std::string& description) {
    return ctx_.lang.LoadLangString("读取文件信息时出现错误: ") + description;
  });
}

}  // namespace z5

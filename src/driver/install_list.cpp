// The install list: its reading and checking, its file entries, its copy into the knowledge base
// and the package record.
#include "driver/mod_main.h"

#include <algorithm>

#include "deploy/entry_names.h"
#include "deploy/package_source.h"
#include "platform/numbered_walk.h"
#include "platform/path_function.h"
#include "platform/profile_store.h"
#include "platform/text.h"
#include "services/error_handling.h"
#include "services/save_pack.h"

namespace z5 {

std::string modMain::InstallListPath() const {
  if (!state_.CommandLinePath.empty()) return state_.CommandLinePath;
  return JoinPath(ctx_.AppFolder, kInstallListName);
}

bool ListCanBeRead(const FileSystem& files, const std::string& path) {
  const FileKind kind = HostFileKind(files.Host(path));
  return kind == FileKind::kFile || kind == FileKind::kMissing;
}

namespace {

// Why the list at `path` gave no "Version": the first of its faults, in the user's language.
std::string WhyListInvalid(Context& ctx, const std::string& path) {
  Localizer& lang = ctx.lang;
  const FileKind kind = HostFileKind(ctx.files.Host(path));
  if (kind == FileKind::kMissing) return lang.FormatLangString("安装配置文件 %1 不存在", {path});
  if (kind != FileKind::kFile)
    return lang.FormatLangString("安装配置文件 %1 是%2，不是普通文件",
                                 {path, FileKindText(lang, kind)});
  clsINI list(ctx);
  list.Filename(path);
  std::vector<std::string> names;
  int32_t count = 0;
  const int32_t error = list.GetAllSectionNames(names, count);
  if (error == profile_error::kInvalidData)
    return lang.FormatLangString(
        "安装配置文件 %1 含有 NUL 字节（二进制文件或 UTF-16 文本），不是配置文件", {path});
  if (error != 0 && error != clsINI::kUnknownError)
    return lang.FormatLangString(
        "安装配置文件 %1 无法读取：%2",
        {path, lang.LoadLangString(TrimBlanks(ReplaceAll(list.ErrorDescription(), "\r\n", "")))});
  if (std::none_of(names.begin(), names.end(),
                   [](const std::string& name) { return EqualsNoCase(name, "Common"); }))
    return lang.LoadLangString("安装配置文件中没有 [Common] 节");
  list.SectionKey("Common");
  list.ValueKey("Version");
  list.Default("");
  if (!list.Value().empty())
    return lang.FormatLangString("[Common] 节中 Version 的值 %1 不是产品版本", {kNoVersion});
  std::vector<std::string> keys, values;
  list.ReadSection(keys, values, count);
  if (std::none_of(keys.begin(), keys.end(),
                   [](const std::string& key) { return EqualsNoCase(key, "Version"); }))
    return lang.LoadLangString("[Common] 节中没有 Version 键");
  return lang.LoadLangString("[Common] 节中 Version 的值为空");
}

}  // namespace

bool modMain::ReadInstallList(std::string& message) {
  clsINI& list = state_.InstallListIni;
  std::string path;
  ResumeNext([&] { path = InstallListPath(); });
  ResumeNext([&] { ctx_.steps.LogStep("Read Config File : " + path, false); });
  ResumeNext([&] {
    list.Filename(path);
    list.Default(kNoVersion);
    list.SectionKey("Common");
    list.ValueKey("Version");
    // A list that is no file (a FIFO, a device) holds no version: it is refused unread.
    state_.PackageVersion = ListCanBeRead(ctx_.files, path) ? list.Value() : kNoVersion;
  });
  auto readPackName = [&] {
    list.SectionKey("Common");
    list.ValueKey("PackName");
    list.Default(kDefaultPackName + state_.PackageDate);
    return list.Value();
  };
  // The package name names a folder of the knowledge base and the package record: a name that
  // is not one folder name would put the list elsewhere, so it is checked before either is made.
  std::string packName, reason;
  bool valid = state_.PackageVersion != kNoVersion;
  if (!valid) {
    ResumeNext([&] { reason = WhyListInvalid(ctx_, path); });
  } else {
    ResumeNext([&] { packName = readPackName(); });
    valid = IsPlainName(packName);
    if (!valid)
      ResumeNext([&] {
        reason = ctx_.lang.FormatLangString(
            "[Common] 节中 PackName 的值“%1”无效：包名称只能是一个文件夹名，不能含有 \\、/ 或 "
            ":，也不能只由点和空格组成",
            {packName});
      });
  }
  if (!valid) {
    ResumeNext([&] {
      message = ctx_.lang.LoadLangString("没有读取到格式正确的安装配置文件，安装无法进行");
    });
    ResumeNext([&] { ctx_.steps.LogStep("Read Failed : " + message, false); });
    // Why, for the administrator: the message above is the same for every fault.
    if (!reason.empty()) ResumeNext([&] { ctx_.steps.LogStep(reason, false); });
    return false;
  }
  ResumeNext([&] { ctx_.steps.LogStep("Read Success", false); });
  ResumeNext([&] { DiscoverProductPaths(); });
  if (MachineRefused()) RefuseMachine();

  ResumeNext([&] { CopyListToProductFolder(path, packName); });
  ResumeNext([&] {
    Collection PackageProperties;
    PackageProperties.Set("PackName", readPackName());
    PackageProperties.Set("Version", state_.PackageVersion);
    clsSavePack saver(ctx_, mmts_);
    if (!saver.SavePack(PackageProperties))
      state_.PackageId = -1;
    else
      state_.PackageId = saver.GetPackID(PackageProperties.Get("PackName").ToText());
  });
  return true;
}

void modMain::CompletePackageRecord() {
  if (state_.PackageId <= 0) return;
  ResumeNext([&] { clsSavePack(ctx_, mmts_).CompletePack(state_.PackageId); });
}

std::string modMain::ReadFileEntryName(int32_t n) {
  clsINI& list = state_.InstallListIni;
  list.SectionKey("Files");
  list.Default(kNoFile);
  list.ValueKey("File " + std::to_string(n));
  return list.Value();
}

int32_t modMain::CountFileEntries() {
  int32_t count = 0;
  WalkNumbered([&](int32_t n) {
    if (ReadFileEntryName(n) == kNoFile) return WalkStep::kMissing;
    ++count;
    return WalkStep::kPresent;
  });
  return count;
}

void modMain::CopyListToProductFolder(const std::string& listPath, const std::string& packName) {
  const FileSystem& files = ctx_.files;
  try {
    // An empty middleware folder would put the knowledge base below whatever folder the program
    // was started in.
    if (state_.ProductPaths[0].empty())
      throw Z5Error(errnum::kPathNotFound, "Z5PAVInstall.modMain",
                    "Path not found: the middleware folder is empty");
    auto ensureFolder = [&](const std::string& folder) {
      if (!files.FolderExists(folder))
        files.CreateFolder(folder).ThrowIfFailed("Z5PAVInstall.modMain");
    };
    std::string folder = AddBackslash(state_.ProductPaths[0]) + "Z5PAV\\";
    ensureFolder(folder);
    folder += packName + "\\";
    ensureFolder(folder);
    std::string target = folder + kInstallListName;
    if (files.GetFileState(target) != 1)
      files.SetAttributesNormal(target).ThrowIfFailed("Z5PAVInstall.modMain");
    files.CopyFile(listPath, target, true).ThrowIfFailed("Z5PAVInstall.modMain");
  } catch (...) {
    ctx_.Err = CaughtError();
    std::vector<Variant> args{listPath, ctx_.lang.LoadLangString(ctx_.Err.Description)};
    ctx_.steps.LogFailure(ctx_.lang.FormatLangString("拷贝文件 %1 时出现错误:%2", args), true);
    ctx_.Err.Clear();
  }
}

}  // namespace z5

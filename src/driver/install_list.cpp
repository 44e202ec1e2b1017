// The install list: its reading and checking, its file entries, its copy into the knowledge base
// and the package record.
#include "driver/mod_main.h"

#include "platform/numbered_walk.h"
#include "platform/path_function.h"
#include "services/error_handling.h"
#include "services/save_pack.h"

namespace z5 {

std::string modMain::InstallListPath() const {
  if (!state_.CommandLinePath.empty()) return state_.CommandLinePath;
  return JoinPath(ctx_.AppFolder, kInstallListName);
}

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
    state_.PackageVersion = list.Value();
  });
  if (state_.PackageVersion == kNoVersion) {
    ResumeNext([&] {
      message = ctx_.lang.LoadLangString("没有读取到格式正确的安装配置文件，安装无法进行");
    });
    ResumeNext([&] { ctx_.steps.LogStep("Read Failed : " + message, false); });
    return false;
  }
  ResumeNext([&] { ctx_.steps.LogStep("Read Success", false); });
  ResumeNext([&] { DiscoverProductPaths(); });
  if (MachineRefused()) RefuseMachine();

  auto readPackName = [&] {
    list.SectionKey("Common");
    list.ValueKey("PackName");
    list.Default(kDefaultPackName + state_.PackageDate);
    return list.Value();
  };
  std::string packName;
  ResumeNext([&] { packName = readPackName(); });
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

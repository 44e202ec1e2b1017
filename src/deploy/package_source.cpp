#include "deploy/package_source.h"

#include "platform/host_files.h"

namespace z5 {

std::string FileKindText(Localizer& lang, FileKind kind) {
  switch (kind) {
    case FileKind::kFolder:
      return lang.LoadLangString("文件夹");
    case FileKind::kPipe:
      return lang.LoadLangString("管道（FIFO）");
    case FileKind::kDevice:
      return lang.LoadLangString("设备");
    case FileKind::kOther:
      return lang.LoadLangString("特殊文件");
    case FileKind::kMissing:
    case FileKind::kFile:
      break;
  }
  return "";
}

std::vector<std::string> PackageFolders(const FileSystem& files, const std::string& listPath,
                                        const std::string& appFolder) {
  std::vector<std::string> folders;
  std::string real;
  // The list's folder, not the list followed: a list that is a link does not move the package.
  const std::string list = files.Host(listPath);
  if (!list.empty() && RealHostPath(HostDirName(list), real)) folders.push_back(real);
  const std::string app = files.Host(appFolder);
  if (!app.empty() && RealHostPath(app, real)) folders.push_back(real);
  return folders;
}

bool LiesInside(const std::string& real, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (real == folder) return true;
    if (folder.empty() || real.size() <= folder.size() ||
        real.compare(0, folder.size(), folder) != 0)
      continue;
    // Below the folder: the next character separates (or the folder is a root such as "/").
    const char next = real[folder.size()], last = folder.back();
    if (next == '/' || next == '\\' || last == '/' || last == '\\') return true;
  }
  return false;
}

}  // namespace z5

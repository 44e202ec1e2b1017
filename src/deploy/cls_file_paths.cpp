// clsFile: resolving the folder placeholders of the entry's paths.
#include "deploy/cls_file.h"
#include "services/error_handling.h"

namespace z5 {

std::string clsFile::PlaceholderFolder(Placeholder placeholder) {
  const modWindowsInfo& windows = services_.windowsInfo;
  const ProductPathTable& product = services_.ProductPaths;
  std::string folder;
  // A folder that cannot be fetched is taken as empty.
  ResumeNext([&] {
    switch (placeholder) {
      case Placeholder::kApp:
        folder = ctx_.AppFolder;
        break;
      case Placeholder::kMiddleware:
        folder = product[0];
        break;
      case Placeholder::kProduct:
        folder = product[1];
        break;
      case Placeholder::kWebServer:
        folder = product[2];
        break;
      case Placeholder::kPav:
        folder = product[3];
        break;
      case Placeholder::kCommon:
        folder = windows.GetSpecialFolder(csidl::kProgramFilesCommon);
        break;
      case Placeholder::kProgram:
        folder = windows.GetSpecialFolder(csidl::kProgramFiles);
        break;
      case Placeholder::kSystem:
        folder = windows.GetSystemFolder();
        break;
      case Placeholder::kWindows:
        folder = windows.GetWindowsFolder();
        break;
      case Placeholder::kTemp:
        folder = windows.GetTempFolder();
        break;
      case Placeholder::kNetSite:
        folder = product[4];
        break;
      case Placeholder::kNetClient:
        folder = product[5];
        break;
    }
  });
  return folder;
}

std::string clsFile::TruePath(const std::string& folder) {
  DiagnosticScope scope(ctx_.trace, "Z5PAVInstall.clsFile.TruePath");
  std::string result;
  ResumeNext([&] {
    result = ResolvePlaceholders(folder, [this](Placeholder p) { return PlaceholderFolder(p); });
  });
  scope.Done();
  return result;
}

}  // namespace z5

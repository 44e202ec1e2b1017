/*
 * Maps each folder placeholder of an install list to its folder for the run and resolves an
 * entry's folder text with it. Product placeholders index ProductPaths from kMiddleware at 0 to
 * kNetClient at 5, kApp takes the context's AppFolder, and the rest ask modWindowsInfo.
 */
#include "deploy/placeholder_folder.h"

#include "services/error_handling.h"

namespace z5 {

std::string PlaceholderFolder(const InstallServices& services, Placeholder placeholder) {
  const modWindowsInfo& windows = services.windowsInfo;
  const ProductPathTable& product = services.ProductPaths;
  std::string folder;
  // A folder that cannot be fetched is taken as empty.
  ResumeNext([&] {
    // A placeholder that matches no case leaves the folder "".
    switch (placeholder) {
      case Placeholder::kApp:
        folder = services.ctx.AppFolder;
        break;
      case Placeholder::kMiddleware:
        // A product entry may be one of the marker texts, returned as it is; IsFullPath later
        // rejects it.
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

// Unlike clsFile::TruePath, an error from ResolvePlaceholders is not swallowed here and reaches
// the caller.
std::string ResolveEntryFolder(const InstallServices& services, const std::string& folderText) {
  return ResolvePlaceholders(folderText,
                             [&](Placeholder p) { return PlaceholderFolder(services, p); });
}

}  // namespace z5

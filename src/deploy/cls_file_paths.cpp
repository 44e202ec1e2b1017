// clsFile: resolving the folder placeholders of the entry's paths.
#include "deploy/cls_file.h"
#include "deploy/placeholder_folder.h"
#include "services/error_handling.h"

namespace z5 {

// Forwards to the free function with this run's services, the same table that ResolveEntryFolder
// uses.
std::string clsFile::PlaceholderFolder(Placeholder placeholder) {
  return z5::PlaceholderFolder(services_, placeholder);
}

std::string clsFile::TruePath(const std::string& folder) {
  DiagnosticScope scope(ctx_.trace, "Z5PAVInstall.clsFile.TruePath");
  std::string result;
  // Any resolution error is swallowed and leaves "", which Install's full-path check rejects.
  ResumeNext([&] {
    result = ResolvePlaceholders(folder, [this](Placeholder p) { return PlaceholderFolder(p); });
  });
  scope.Done();
  return result;
}

}  // namespace z5

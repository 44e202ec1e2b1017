/*
 * Installs one install-list entry through a clsFile built from the shared services.
 */
#include "driver/install_entry.h"

#include "deploy/cls_file.h"

namespace z5 {

bool InstallEntry(InstallServices& services, const std::string& File, int32_t PackID,
                  std::shared_ptr<Collection>& dctIDChanged,
                  const std::function<void(const std::string& TargetName)>& announce) {
  clsFile file(services);
  file.File(File);
  file.PackID(PackID);
  if (file.TargetPath().empty()) return false;
  // announce runs before Install, so the caller has the name while the file is being installed.
  announce(file.TargetName());
  file.Install(dctIDChanged);
  return true;
}

}  // namespace z5

#include "driver/install_entry.h"

#include "platform/text.h"

namespace z5 {

// The lead connects this step to clsFile once the file deployment joins the run:
//   clsFile file(services); file.File(File); file.PackID(PackID);
//   if (file.TargetPath().empty()) return false;
//   announce(file.TargetName()); file.Install(dctIDChanged); return true;
// Until then the entry is only read: its "TargetPath", and the target name that the status line
// shows ("TargetName", or "SourceName" when that is empty), through the run's reader of the list.
bool InstallEntry(InstallServices& services, const std::string& File, int32_t /*PackID*/,
                  std::shared_ptr<Collection>& /*dctIDChanged*/,
                  const std::function<void(const std::string& TargetName)>& announce) {
  clsINI& list = services.InstallListIni;
  list.SectionKey(File);
  list.Default("");
  list.ValueKey("TargetPath");
  if (list.Value().empty()) return false;
  list.ValueKey("TargetName");
  std::string targetName = Trim(UCase(list.Value()));
  if (targetName.empty()) {
    list.ValueKey("SourceName");
    targetName = UCase(list.Value());
  }
  announce(targetName);
  return true;
}

}  // namespace z5

// One entry of the install list as the walk hands it over: the section that "Files" names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "deploy/install_services.h"
#include "platform/collection.h"

namespace z5 {

// Reads the entry `File` of the list; when it has a target path, calls `announce` with its
// target name and installs it, handing `dctIDChanged` on. An entry without a target path is
// neither announced nor installed. True when the entry was installed.
bool InstallEntry(InstallServices& services, const std::string& File, int32_t PackID,
                  std::shared_ptr<Collection>& dctIDChanged,
                  const std::function<void(const std::string& TargetName)>& announce);

}  // namespace z5

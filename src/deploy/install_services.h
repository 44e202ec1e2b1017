// What one install-list entry reaches while it is read and installed. The install run owns these
// services for the whole run and hands the same set to every clsFile.
#pragma once

#include <array>
#include <string>

#include "platform/cls_ini.h"
#include "platform/context.h"
#include "platform/windows_info.h"
#include "registration/mod_kill_process.h"
#include "registration/mod_z5_install.h"
#include "services/mmts.h"

namespace z5 {

// The installed product's folders: 0 middleware, 1 client, 2 web server, 3 platform, 4 net site,
// 5 net client; each a folder or one of the markers "VERSION ERROR" and "PATH NOT FOUND".
using ProductPathTable = std::array<std::string, 6>;

struct InstallServices {
  Context& ctx;
  // The one reader of the install list (its section, key and default are shared state).
  clsINI& InstallListIni;
  const ProductPathTable& ProductPaths;
  MMTS& mmts;
  modWindowsInfo& windowsInfo;
  modZ5Install& comPlus;
  modKillProcess& processes;
  // The package name of a list without "PackName": the name under which the run records the
  // package and archives the list, the same text for the whole run.
  std::string DefaultPackName;
};

}  // namespace z5

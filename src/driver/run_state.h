// The program-wide state of an install run: one object per run, all of it empty, 0 or absent at
// the start, living until the program ends. The run owns it; the driver's procedures and every
// file entry reach it through the run.
#pragma once

#include <cstdint>
#include <string>

#include "deploy/install_services.h"
#include "driver/install_log.h"
#include "platform/cls_ini.h"
#include "platform/date_time.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/profile_store.h"
#include "ui/frm_setup.h"
#include "ui/ui_language.h"

namespace z5 {

inline constexpr const char* kInstallListName = "Z5PAVINSTALL.LST";

struct RunState {
  RunState(const Machine& machine, ProfileStore& profiles, Frontend& ui)
      : ProgressWindow(ui), InstallListIni(machine, profiles), Log(machine, profiles) {}

  // The interface language (uilang::), from the machine's system locale.
  int16_t UiLanguage = uilang::kOther;
  // The title of the run's own message boxes, in the user's language.
  std::string AppTitle;
  frmSetup ProgressWindow;
  // The one reader of the install list; its file name is set when the list is read.
  clsINI InstallListIni;
  // The command line cut at its first NUL and trimmed of spaces; "" without arguments.
  std::string CommandLinePath;
  // InstallLogIni, ResultList and StepCounter.
  InstallLog Log;
  ProductPathTable ProductPaths;
  // The list's "Version", or "TORVIK" when it has none.
  std::string PackageVersion;
  // The package's record number in the account set: 0 until it is recorded, -1 when recording
  // failed.
  int32_t PackageId = 0;
  // The date in the default package name, the same text for the whole run.
  const std::string PackageDate = DateTime::Now().ShortDateText();
};

}  // namespace z5

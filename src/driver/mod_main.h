// modMain: the install driver. Main logs in, opens the progress window and the log and hands over
// to InstallWork, which reads and checks the install list and the machine, records the package
// and walks the list's file entries in the order of their numbers. Every way out passes through
// FinishAndExit, which closes the log, shows the result window and ends the program with the
// exit status of that way (run_exit.h).
//
// The procedures work on the run's services and program-wide state; a test builds them over a
// machine of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "deploy/install_services.h"
#include "driver/run_exit.h"
#include "driver/run_state.h"
#include "platform/collection.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace z5 {

// The marker texts of the product folders and the sentinel values of the install list.
inline constexpr const char* kVersionError = "VERSION ERROR";
inline constexpr const char* kPathNotFound = "PATH NOT FOUND";
inline constexpr const char* kNoVersion = "TORVIK";
inline constexpr const char* kNoFile = "NOFILE";
inline constexpr const char* kDefaultPackName = "Z5PAVIns";

// True when the install list at `path` (a Windows path of the machine) may be read: an ordinary
// file, or nothing at all (which reads as an empty list). A FIFO would hold the read until some
// other process writes to it, a device may never end it: such a list is never opened.
bool ListCanBeRead(const FileSystem& files, const std::string& path);

class modMain {
 public:
  // Installs one entry of the list, the section `File`: announces its target name and installs
  // it when it has a target path. True when it was installed.
  using EntryStep =
      std::function<bool(InstallServices& services, const std::string& File, int32_t PackID,
                         std::shared_ptr<Collection>& dctIDChanged,
                         const std::function<void(const std::string& TargetName)>& announce)>;

  // `commandLine`: the program's arguments as one text (see JoinArguments). Without
  // `installEntry` the entries go to InstallEntry (install_entry.h).
  modMain(InstallServices& services, RunState& state, std::string commandLine,
          EntryStep installEntry = {});

  // The whole run; returns the exit status (RunExit).
  int Main();

  // --- Used by Main and by each other; public for the tests of each step ---------------------
  void InstallWork();
  // The edition code that the list beside the program names: the first three characters of its
  // "Version" when they are exactly QRA, QRB or QRC, else QRC.
  std::string EditionCode();

  // Reads and checks the install list, discovers the product and may refuse the machine (which
  // ends the program), copies the list into the knowledge base and records the package. False,
  // with `message` for the user, when the list is not valid.
  bool ReadInstallList(std::string& message);
  // The section named by "File <n>" of "Files", or "NOFILE".
  std::string ReadFileEntryName(int32_t n);
  // How many entries the walk will meet (the ten-miss rule).
  int32_t CountFileEntries();
  // Copies the list into the package's folder of the knowledge base; a failure becomes a result
  // line.
  void CopyListToProductFolder(const std::string& listPath, const std::string& packName);
  // Once the run has recorded its files: the package's record is complete, and readers of the
  // account set list a package recorded for the first time from now on. Nothing without a
  // package record; a failure becomes a result line.
  void CompletePackageRecord();

  // Fills ProductPaths from the registry and logs the four main folders.
  void DiscoverProductPaths();
  // True when the middleware folder is one of the two markers: this machine is not the
  // middleware server of the package's version.
  bool MachineRefused() const;

  // Closes the list and the log, unloads the progress window, shows the result window when there
  // are result lines, and ends the program with `exit`. Never returns.
  [[noreturn]] void FinishAndExit(RunExit exit);

  // The list installed: the command line's, or the one beside the program.
  std::string InstallListPath() const;

  // The error that ended InstallWork, when Main returned kUnexpectedError.
  const ErrRecord& UnexpectedError() const { return unexpected_; }

 private:
  // Walks the entries, keeping the progress window's count.
  void WalkFileEntries(std::shared_ptr<Collection>& dctIDChanged);
  void ShowStatus(const std::string& text);
  // The refusal of a machine that is not the middleware server; ends the program.
  [[noreturn]] void RefuseMachine();

  InstallServices& services_;
  Context& ctx_;
  MMTS& mmts_;
  RunState& state_;
  std::string commandLine_;
  EntryStep installEntry_;
  ErrRecord unexpected_;
};

}  // namespace z5

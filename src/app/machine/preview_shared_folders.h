// The folders of a machine that a preview's copy shares with the real machine instead of copying
// them: those below which the run writes nothing. The run writes its targets' files into their
// folders, the knowledge base below the middleware folder, the install log, the account set and
// the machine's stores; every other folder of the machine is only read, and the copy holds a link
// to the real one in its place. The kernel's confinement, without which nothing is shared, refuses
// a write through such a link that these rules do not foresee.
#pragma once

#include <set>
#include <string>

#include "platform/machine.h"

namespace z5::cli {

class WrittenFolders {
 public:
  // The folders that the run of the list `listHost` (started from `appHost`) on `real` writes in
  // or below, from the package check of the list on the real machine.
  static WrittenFolders Of(const Machine& real, const std::string& listHost,
                           const std::string& appHost);

  // True for a folder (relative to the machine folder, with "/") below which the run writes
  // nothing.
  bool Shareable(const std::string& relative) const;

 private:
  WrittenFolders() = default;
  // Where `hostPath` lies in the machine folder (relative); false for a path outside it.
  bool Relative(const std::string& hostPath, std::string& relative) const;
  // The run writes files into the folder `windowsPath`.
  void AddFolder(const Machine& real, const std::string& windowsPath);
  // The run writes anywhere below the host folder `hostPath`.
  void AddWhole(const std::string& hostPath);
  void AddParents(const std::string& relative);

  std::string root_;
  // The folders that the run writes files into, and their parents up to the machine folder.
  std::set<std::string> written_;
  // The folders below which the run may write anywhere.
  std::set<std::string> whole_;
};

}  // namespace z5::cli

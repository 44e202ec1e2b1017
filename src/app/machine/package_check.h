// The package check of z5machine: reads an install list with the installer's own rules on a
// machine and finds, without installing anything, every entry that would be skipped or fail:
// missing keys, sources and target folders that do not exist, unknown placeholders, entries that
// the walk over "File n" never reaches, component files that belong to no component package,
// metadata files that are not valid JSON, and a list or machine that the installer refuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace z5::cli {

struct CheckFinding {
  // Where the fault is: "[Common]", "[Files] File 25", or an entry as "[SECTION] (File 3)".
  std::string where;
  std::string text;
  // A note points at something that is probably a mistake but makes nothing fail.
  bool note = false;
};

// The target of an entry that copies a file there (a plain copy or a component file): where the
// installer will write, also where the name holds a folder.
struct CheckedTarget {
  std::string where;    // as in CheckFinding
  std::string section;  // the entry's section of the list
  std::string folder;   // TargetPath with its placeholder resolved (a Windows path)
  std::string name;     // the target's file name
};

struct PackageCheckReport {
  // The install list as the check read it (a Windows path of the machine or a host path).
  std::string listPath;
  // What "%APP%" stood for.
  std::string appFolder;
  std::string version;
  std::string packName;
  // The middleware folder; empty when the machine would be refused.
  std::string middlewareFolder;
  // The entries that the walk over [Files] reaches.
  int32_t entries = 0;
  std::vector<CheckFinding> findings;
  // The targets of the entries that copy a file, in walk order.
  std::vector<CheckedTarget> targets;

  int32_t Problems() const;
};

// Checks the install list at `listPath` (a Windows path of the machine, or a host path) on
// `machine`. `appFolder` is the folder that "%APP%" stands for, the installer's own folder at
// install time (a Windows path, or a host path that goes through the Z: drive); empty means the
// list's folder, as when the package installs itself through its "Z5PAVInstall" link. Reads only;
// never throws for a fault of the list or the machine.
PackageCheckReport CheckPackage(const Machine& machine, const std::string& listPath,
                                const std::string& appFolder);

}  // namespace z5::cli

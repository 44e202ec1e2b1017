// What a machine holds that an install run may change, taken before and after a run on a
// throw-away copy for z5machine preview: the files of its drives with size, time, permission bits
// and identity, the registry values, the component catalog, and the tables, row counts and
// package records of its account set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host_tree_copy.h"
#include "platform/machine.h"

namespace z5::cli {

using FileFacts = HostFileFacts;

// Files by host path relative to the machine folder.
using FileTable = std::map<std::string, FileFacts>;

struct MachineSnapshot {
  // By host path relative to the machine folder ("drive_c/Z5/CLIENT/A.TXT").
  FileTable files;
  // "HKEY_LOCAL_MACHINE\KEY\PATH" + "\t" + value name -> type name and data text.
  std::map<std::string, std::string> registry;
  // "PACKAGE" and "PACKAGE\FILE.DLL" of the component catalog.
  std::set<std::string> catalog;
  // The account set, when it can be opened: its name, its tables with their rows, and its
  // package and file records ("PackName (version)" and "PackName\FILE").
  std::string accountSet;
  std::map<std::string, int64_t> tableRows;
  std::map<std::string, std::string> packageRecords;
  std::map<std::string, std::string> fileRecords;
};

// Takes the snapshot of `machine`; `skip` holds relative paths of files and folders that are
// left out of `files` (the machine's own stores). Walks the machine folder; throws
// std::runtime_error when it cannot.
MachineSnapshot TakeSnapshot(const Machine& machine, const std::set<std::string>& skip);

// The same without the walk, where the machine's files are known as they are (the copy that made
// the machine told them).
MachineSnapshot TakeSnapshot(const Machine& machine, const std::set<std::string>& skip,
                             FileTable known);

// The Windows path of a file relative to the machine folder, through the drive map ("drive_c/A"
// -> "C:\A"); the relative path itself when no drive holds it.
std::string WindowsPathOf(const Machine& machine, const std::string& relative);

}  // namespace z5::cli

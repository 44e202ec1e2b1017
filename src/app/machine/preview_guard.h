// What z5machine preview does to its throw-away copy of a machine before the installer runs there,
// so that the run writes nothing outside the copy: the copy's drives and links that still name the
// real machine folder are turned to the copy; a target folder outside the machine (a host path, a
// folder of the Z: drive, "%APP%" when the package lies outside the machine) is replaced, for the
// run, by a copy of that folder inside the machine copy; and a run whose own files (the install
// log, the knowledge base, the machine's stores, the account set) would lie outside the copy is
// refused before anything is written. Each such decision is kept as a line for the preview's
// output.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"

namespace z5::cli {

// The stores of the machine folder that every run writes.
inline constexpr const char* kMachineStores[] = {"machine.ini", "registry", "catalog", "shared",
                                                 "trace"};

// A host path without links and "..", as far as it exists.
std::string CanonicalHostPath(const std::string& host);

// Something of the run that the preview did not show as the real run would do it, and why.
struct NotPreviewed {
  std::string where;  // "[SECTION] (File 3)", or "(the run)"
  std::string why;
};

struct GuardedCopy {
  // The install list that the installer reads on the copy, and as it is given to it: the
  // package's own list, or a copy of it in the work folder whose outside targets were turned to
  // the copies of their folders.
  std::string listHost;
  std::string listArgument;
  // The folder the installer is started from ("%APP%"): the package's folder.
  std::string appHost;
  // The folder of the machine copy (relative, "/" separated) that holds the copies of outside
  // folders below their host paths ("host/srv/data" for /srv/data); "" when there are none.
  std::string mirror;
  std::vector<NotPreviewed> notPreviewed;
  // The files that were put into the copy (host paths): the copies of outside targets and of the
  // host files that links of the copy named.
  std::vector<std::string> placed;
};

// Readies the copy at `copyRoot` of the machine `real` for the run of the list `listHost`
// (given to the installer as `listArgument`, started from `appHost`). `work` is the throw-away
// folder that holds the copy; the run may write below it only. Throws std::runtime_error with the
// reason when the run would write outside the copy in a way that no copy can take.
GuardedCopy GuardCopy(const Machine& real, const std::string& copyRoot, const std::string& work,
                      const std::string& listHost, const std::string& listArgument,
                      const std::string& appHost);

}  // namespace z5::cli

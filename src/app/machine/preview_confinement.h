// The kernel's confinement of a preview's installer run (Linux Landlock): the run may write,
// create, remove and rename only below its throw-away folder, and may send no signal to a process
// outside the run. It is the last guard behind the preview's own checks: it catches a write that
// they do not foresee, and the stopping of a server process of the host. It cannot stop a change of
// permission bits or times; the preview keeps every target outside the copy away from the run for
// that.
#pragma once

#include <string>

namespace z5::cli {

// What the kernel offers: whether writes can be confined, and whether signals can be.
struct ConfinementSupport {
  int abi = 0;  // the Landlock version; 0 when the kernel has none or it is turned off
  bool Writes() const { return abi >= 1; }
  bool Signals() const { return abi >= 6; }
};

ConfinementSupport ProbeConfinement();

// Confines the calling process (and what it starts) to writes below `folder` (and to /dev/null),
// as far as `support` allows. Returns "" on success, else why it could not. Meant for a child
// process between fork and exec.
std::string ConfineToFolder(const std::string& folder, ConfinementSupport support);

}  // namespace z5::cli

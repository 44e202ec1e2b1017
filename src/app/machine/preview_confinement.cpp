/*
 * Confines the calling process with Linux Landlock so that it may change the file system only
 * below one folder, may write only to /dev/null elsewhere, and from version 6 on may not signal
 * processes outside its confinement. ProbeConfinement asks the kernel for its Landlock version,
 * and ConfineToFolder uses that version to pick the handled rights and the ruleset size, adds the
 * two path rules, sets no-new-privileges and restricts itself. Failures come back as text built
 * from errno, not as exceptions.
 */
#include "app/machine/preview_confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace z5::cli {

namespace {

// The access rights and the ruleset layout of the later Landlock versions, which the system's
// headers may not know yet.
constexpr uint64_t kFsRefer = 1ULL << 13;     // version 2
constexpr uint64_t kFsTruncate = 1ULL << 14;  // version 3
constexpr uint64_t kScopeSignal = 1ULL << 1;  // version 6

// Matches the kernel's ruleset layout; the size passed at creation decides how many of these
// fields the kernel reads.
struct RulesetAttr {
  uint64_t handledAccessFs;
  uint64_t handledAccessNet;  // version 4
  uint64_t scoped;            // version 6
};

// Every right that changes the file system.
uint64_t WriteRights(int abi) {
  uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                    LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                    LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                    LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  // The kernel rejects handled rights it does not know, so only a version-2 kernel gets refer, and
  // version 3 adds truncate.
  if (abi >= 2) rights |= kFsRefer;
  if (abi >= 3) rights |= kFsTruncate;
  return rights;
}

// Must run directly after the failing call, before errno changes.
std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Allows `rights` below `path`.
std::string Allow(int ruleset, const char* path, uint64_t rights) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return Failed("open the folder to confine to");
  struct landlock_path_beneath_attr beneath {};
  beneath.allowed_access = rights;
  beneath.parent_fd = fd;
  long r = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
  close(fd);
  return r == 0 ? "" : Failed("add a confinement rule");
}

}  // namespace

ConfinementSupport ProbeConfinement() {
  // With no attribute, size 0 and the version flag, the call returns the Landlock version rather
  // than a ruleset; -1 becomes 0.
  long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return {abi > 0 ? static_cast<int>(abi) : 0};
}

std::string ConfineToFolder(const std::string& folder, ConfinementSupport support) {
  if (!support.Writes()) return "the kernel offers no confinement (Landlock)";
  const uint64_t rights = WriteRights(support.abi);
  RulesetAttr attr{rights, 0, support.Signals() ? kScopeSignal : 0};
  // The ruleset's size tells the kernel which fields it holds.
  size_t size = support.Signals() ? sizeof attr : sizeof attr.handledAccessFs;
  int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
  if (ruleset < 0) return Failed("create the confinement");
  std::string why = Allow(ruleset, folder.c_str(), rights);
  // Below version 3, rights & kFsTruncate is 0, so /dev/null gets write only.
  if (why.empty())
    why = Allow(ruleset, "/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | (rights & kFsTruncate));
  // The kernel refuses restrict_self without no-new-privileges, unless the caller has
  // CAP_SYS_ADMIN.
  if (why.empty() && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    why = Failed("forbid new privileges");
  if (why.empty() && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
    why = Failed("confine the run");
  // Reached on every path after creation; the restriction stays in force once the descriptor is
  // closed.
  close(ruleset);
  return why;
}

}  // namespace z5::cli

// Linux: temporary folders from mkdtemp, unprivileged work in a child that becomes nobody.
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace z5::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp needs the name to end in exactly six X
  // characters, which it replaces.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/z5测试-XXXXXX";
  // mkdtemp rewrites the template in place through data(), so templ holds the created path
  // afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write bits first so that read-only fixtures can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Errors go to ec and are ignored, so a partly unreadable tree still reaches remove_all.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

int RunUnprivileged(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0) {
      // The group is changed before the user, since after setuid the process could no longer
      // change its group; a failed drop exits with 98.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(98);
    }
    // _exit skips the forked copy's atexit handlers and static destructors; only the low 8 bits of
    // body's result reach the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports 99.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

void OpenToAll(const std::string& hostPath) {
  std::filesystem::path p(hostPath);
  // The root itself is never changed; a relative path stops once parent_path becomes empty.
  while (!p.empty() && p != p.root_path()) {
    struct stat st {};
    if (stat(p.c_str(), &st) == 0)
      chmod(p.c_str(), (st.st_mode & 07777) | (S_ISDIR(st.st_mode) ? 0005 : 0004));
    p = p.parent_path();
  }
}

}  // namespace z5::test

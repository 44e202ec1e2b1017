// A unique temporary folder (its name holds a non-ASCII part on Linux; an ASCII one on Windows, see
// support/win32/temp_dir.cpp), removed with everything in it when the object goes out of scope.
#pragma once

#include <functional>
#include <string>

namespace z5::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Host-file helpers for test fixtures.
void WriteText(const std::string& hostPath, const std::string& content);
std::string ReadText(const std::string& hostPath);
bool HostExists(const std::string& hostPath);

}  // namespace z5::test

namespace z5::test {

// Runs `body` in a child process as an unprivileged user (nobody, when the tests run as root;
// the current user otherwise) and returns the child's exit status: body's result, or 99 when the
// child died. Folders that the body needs must be readable by that user (see OpenToAll).
int RunUnprivileged(const std::function<int()>& body);
// Gives every user read and search access to `hostPath` and its parents up to the root.
void OpenToAll(const std::string& hostPath);

}  // namespace z5::test

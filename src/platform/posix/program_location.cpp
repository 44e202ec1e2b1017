// Linux: the program's own path from argv[0].
#include "platform/program_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/host_files.h"
#include "platform/text.h"

namespace z5 {

namespace {

// Resolves "." and ".." by text alone, without following links; ".." at the top stays at "/", so
// "/a/./b/../../.." gives "/".
std::string Normalise(const std::string& absolute) {
  std::vector<std::string> parts;
  for (const std::string& part : Split(absolute, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string Cwd() {
  char buf[4096];
  // Falls back to "/" when the working folder cannot be read.
  return getcwd(buf, sizeof buf) ? buf : "/";
}

}  // namespace

std::string ProgramHostPath(const std::string& argv0) {
  // A name with a slash is taken relative to the working folder. A bare name is searched along
  // PATH, where an empty entry means the working folder and the first executable match wins.
  if (argv0.find('/') != std::string::npos)
    return Normalise(argv0[0] == '/' ? argv0 : Cwd() + "/" + argv0);
  const char* path = std::getenv("PATH");
  for (const std::string& dir : Split(path ? path : "/usr/bin:/bin", ':')) {
    std::string candidate = (dir.empty() ? Cwd() : dir) + "/" + argv0;
    if (access(candidate.c_str(), X_OK) == 0)
      return Normalise(candidate[0] == '/' ? candidate : Cwd() + "/" + candidate);
  }
  // With no match, the name is assumed to sit in the working folder.
  return Normalise(Cwd() + "/" + argv0);
}

std::string RunningProgramPath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not end its text with a NUL, so the returned length is used; a failure gives "".
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

std::string ProgramHostFolder(const std::string& argv0) {
  return HostDirName(ProgramHostPath(argv0));
}

}  // namespace z5

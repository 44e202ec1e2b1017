#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace z5::test {

namespace {

// Host paths are UTF-8 on every system; a narrow std::filesystem::path would read them in the
// ANSI code page on Windows.
std::filesystem::path FsPath(const std::string& hostPath) {
  return std::filesystem::path(std::u8string(hostPath.begin(), hostPath.end()));
}

}  // namespace

void WriteText(const std::string& hostPath, const std::string& content) {
  std::filesystem::create_directories(FsPath(hostPath).parent_path());
  std::ofstream out(FsPath(hostPath), std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + hostPath);
}

std::string ReadText(const std::string& hostPath) {
  std::ifstream in(FsPath(hostPath), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HostExists(const std::string& hostPath) {
  std::error_code ec;
  return std::filesystem::exists(FsPath(hostPath), ec);
}

}  // namespace z5::test

// The file services that are the same on every system, built on the back end's own.
#include "platform/file_system.h"

#include "platform/host_files.h"

namespace z5 {

Status FileSystem::FileDateTime(const std::string& path, DateTime& modified) const {
  std::time_t t = 0;
  Status s = FileTime(path, t);
  if (s) modified = DateTime::FromTimeT(t);
  return s;
}

Status FileSystem::WriteFile(const std::string& path, std::string_view content) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  Status s = WriteHostFileAtomic(host, content, temps_);
  if (s)
    machine_.NoteCreated(host);
  else
    s.Text = "write \"" + path + "\": " + s.Text;
  return s;
}

}  // namespace z5

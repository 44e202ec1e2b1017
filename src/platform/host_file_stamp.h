// What tells one state of a file on disk from another, so that a file read earlier is read again
// only when it changed: its identity on its volume, its size and its change times.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace z5 {

struct HostFileStamp {
  uint64_t volume = 0;  // 0 with `file` 0: no file
  uint64_t file = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0;  // last write, nanoseconds since the epoch
  int64_t changedNs = 0;   // last change of data or attributes
  // Whole seconds: the file system keeps no finer time.
  bool coarseTime = false;
  bool folder = false;
  bool readOnly = false;  // the platform refuses to write it

  bool SameState(const HostFileStamp& o) const {
    return volume == o.volume && file == o.file && size == o.size && modifiedNs == o.modifiedNs &&
           changedNs == o.changedNs;
  }
};

// The stamp of the file at `hostPath`. A missing file fails with 2, a missing folder with 3.
Status StampHostFile(const std::string& hostPath, HostFileStamp& stamp);

// Cuts the file to `size` bytes.
Status TruncateHostFile(const std::string& hostPath, uint64_t size);

}  // namespace z5

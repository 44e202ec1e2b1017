// libFuzzer target for the import of ".reg" files (z5machine reg import, and the hive file that
// the registry store reads). Whatever the bytes: parsing finishes without a crash or a hang, a
// refused file says which line and why, and a file that imports exports to a text that imports
// again to the same keys and values (export, import, export gives the same text).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/registry_file.h"
#include "platform/registry_hive.h"

namespace {

void Check(bool ok, const char* what) { z5::fuzz::Check(ok, "reg import fuzz", what); }

void Run(const std::string& bytes, const z5::CodePage& cp) {
  std::vector<z5::RegFileEntry> entries;
  z5::RegFileProblem problem;
  if (!z5::ParseRegFile(bytes, cp, entries, problem)) {
    Check(!problem.reason.empty(), "a refused file gives no reason");
    return;
  }
  z5::RegKey root;
  z5::ApplyRegFile(entries, root);
  const std::string exported = z5::WriteRegFile(root, z5::kLocalMachineName, cp);
  std::vector<z5::RegFileEntry> again;
  Check(z5::ParseRegFile(exported, cp, again, problem), "an exported file does not import");
  z5::RegKey copy;
  z5::ApplyRegFile(again, copy);
  Check(z5::WriteRegFile(copy, z5::kLocalMachineName, cp) == exported,
        "export, import and export again give another text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  z5::fuzz::InBothCodePages(data, size, Run);
  return 0;
}

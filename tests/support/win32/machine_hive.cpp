// Windows: the hive is a key of the system's registry; the text's keys replace what it holds.
#include <stdexcept>

#include "platform/registry_file.h"
#include "platform/registry_store.h"
#include "support/machine_hive.h"

namespace z5::test {

void WriteHiveText(const Machine& machine, const std::string& ansiText) {
  std::vector<RegFileEntry> entries;
  RegFileProblem problem;
  if (!ParseRegFile(ansiText, machine.Ansi(), entries, problem))
    throw std::runtime_error("hive text: " + problem.Text());
  auto store = RegistryStore::ForMachine(machine);
  int32_t st = store->Update([&](RegKey& hive) {
    hive = RegKey();
    ApplyRegFile(entries, hive);
    return 0;
  });
  if (st) throw std::runtime_error("write the hive: " + std::to_string(st));
}

}  // namespace z5::test

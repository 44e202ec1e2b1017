// Linux: the hive is the file registry/HKLM.reg of the machine folder.
#include "support/machine_hive.h"

#include "support/temp_dir.h"

namespace z5::test {

void WriteHiveText(const Machine& machine, const std::string& ansiText) {
  WriteText(machine.HostFile("registry/HKLM.reg"), ansiText);
}

}  // namespace z5::test

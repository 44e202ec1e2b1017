// A test machine's HKEY_LOCAL_MACHINE set to the keys of a REGEDIT4 text, as fixtures set it.
#pragma once

#include <string>

#include "platform/machine.h"

namespace z5::test {

// Makes the machine's registry hold what the REGEDIT4 text `ansiText` (in the machine's code
// page) holds. On Linux the text becomes the hive file as it stands, so that the hive's own
// reader is what reads it; on Windows the text's keys are written into the machine folder's key
// of the registry.
void WriteHiveText(const Machine& machine, const std::string& ansiText);

}  // namespace z5::test

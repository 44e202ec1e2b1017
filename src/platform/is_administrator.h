// The administrator test of the install run.
#pragma once

#include "platform/machine.h"

namespace z5 {

// True when the current user can change the machine's HKEY_LOCAL_MACHINE: the test writes the
// value "Z5" under "SYSTEM\CurrentControlSet\Services" and deletes it again, so nothing is left
// behind. A value that another run removed before this run's delete is no refusal: the answer
// depends on the current user's rights only. Never raises.
bool IsAdministrator(const Machine& machine);

}  // namespace z5

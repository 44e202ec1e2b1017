// What a fresh machine keeps in its registry.
#pragma once

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

// Writes the initial HKEY_LOCAL_MACHINE of a fresh machine: a server product type, the
// program-files folders of machine.ini, the registration of every built-in component, the
// (off) trace switch of the diagnostic log and the key of the administrator test; and makes the
// trace folder that every user's run writes. A key that holds values is written only when the
// registry lacks it, so that on a machine that is the host (Windows) what the system and earlier
// set-ups keep stays as it is. `demo` is the z5machine init --demo flag (the demo product is added
// by the steps that own it).
Status InitMachineRegistry(const Machine& machine, bool demo);

}  // namespace z5

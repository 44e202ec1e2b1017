// How an install run ends: the exit status that tells a script what happened, and the signal by
// which the end of the program is reached from wherever the run stands.
#pragma once

namespace z5 {

enum class RunExit : int {
  // The walk over the list ended and no result line was collected.
  kInstalled = 0,
  // The walk ended, but result lines were collected: every result line reports a failure
  // (a copy, an outcome, a record, a publishing call), so one line is enough.
  kSomethingFailed = 1,
  kListInvalid = 2,
  kMachineRefused = 3,
  kNotAdministrator = 4,
  kLoginFailed = 5,
  kUnexpectedError = 6,
};

// Thrown by FinishAndExit once the run is closed: nothing after the end of the program runs, and
// Main turns it into the exit status. It is no error: procedures that catch errors let it pass.
struct RunEnd {
  RunExit exit;
};

}  // namespace z5

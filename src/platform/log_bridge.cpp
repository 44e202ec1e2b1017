/*
 * Forwards scope starts and ends to the log component while keeping it from changing the run.
 * LogStart creates the component on first use; IsLogEnabled drops it once it reports disabled;
 * LogEnd wraps the component's call between SaveError and RestoreError, so that a pending error is
 * the same afterwards.
 */
#include "platform/log_bridge.h"

namespace z5 {

int32_t modVXLogMsg::LogStart(const std::string& procedureName) {
  try {
    if (!LogTried) {
      CreateLogObject();
      // Set after the attempt whatever its outcome, so a missing component is asked for only once
      // per run.
      LogTried = true;
    }
    if (IsLogEnabled()) return LogObject->LogStart(procedureName);
  } catch (...) {
    // A failing component never reaches the program.
  }
  return 0;
}

void modVXLogMsg::LogEnd(int32_t handle, int32_t endKind) {
  // Taken before the component is called, since the record is the run's own and the call could
  // alter it.
  SaveError();
  try {
    if (IsLogEnabled()) LogObject->LogEnd(handle, endKind);
  } catch (...) {
    // A failing component never reaches the program.
  }
  RestoreError();
}

void modVXLogMsg::CreateLogObject() {
  if (LogObject) return;
  try {
    LogObject = factory_.CreateAs<VXLogMsgLog>(kVXLogProgId);
  } catch (...) {
    LogObject.reset();
  }
}

bool modVXLogMsg::IsLogEnabled() {
  if (!LogObject) return false;
  if (!LogObject->IsEnabled()) {
    // Once reset, LogTried keeps CreateLogObject from running again, so every later call is a
    // no-op.
    LogObject.reset();  // off for the rest of the run
    return false;
  }
  return true;
}

void modVXLogMsg::SaveError() {
  if (!err_ || err_->Number == 0) {
    SavedErrNumber = 0;
    return;
  }
  SavedErrDescription = err_->Description;
  SavedErrHelpContext = err_->HelpContext;
  SavedErrHelpFile = err_->HelpFile;
  SavedErrSource = err_->Source;
  SavedErrNumber = err_->Number;
}

void modVXLogMsg::RestoreError() {
  // With no error pending at save time (number 0), the record is left as the call left it.
  if (!err_ || SavedErrNumber == 0) return;
  err_->Description = SavedErrDescription;
  err_->HelpContext = SavedErrHelpContext;
  err_->HelpFile = SavedErrHelpFile;
  err_->Source = SavedErrSource;
  err_->Number = SavedErrNumber;
}

}  // namespace z5

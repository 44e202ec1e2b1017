// modVXLogMsg: the bridge between the program's diagnostic scopes and the platform's diagnostic
// log component "VXLogMsg.Log". Logging can never change what the program does: when the
// component is missing, disabled or failing every call is silently nothing, and closing a scope
// leaves the run's pending error exactly as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "components/vx_log.h"
#include "platform/component_factory.h"
#include "platform/diagnostic_log.h"
#include "platform/error.h"

namespace z5 {

class modVXLogMsg : public DiagnosticLog {
 public:
  // `err` is the current error record of the run (the Context's Err), which LogEnd preserves.
  modVXLogMsg(ComponentFactory& factory, ErrRecord& err) : factory_(factory), err_(&err) {}
  // For a run whose Context (and so its error record) is made after the bridge: give the record
  // with UseErrRecord before the first scope ends.
  explicit modVXLogMsg(ComponentFactory& factory) : factory_(factory) {}
  void UseErrRecord(ErrRecord& err) { err_ = &err; }

  // Creates the component at the first call of the run (once, whatever the outcome); the scope
  // handle from the component, or 0 when logging is off or the component fails.
  int32_t LogStart(const std::string& procedureName) override;
  // Closes the scope at the component when logging is on; the pending error survives.
  void LogEnd(int32_t handle, int32_t endKind) override;

 private:
  void CreateLogObject();
  bool IsLogEnabled();
  void SaveError();
  void RestoreError();

  ComponentFactory& factory_;
  ErrRecord* err_ = nullptr;
  std::shared_ptr<VXLogMsgLog> LogObject;
  bool LogTried = false;
  int32_t SavedErrNumber = 0;
  std::string SavedErrDescription;
  int32_t SavedErrHelpContext = 0;
  std::string SavedErrHelpFile;
  std::string SavedErrSource;
};

}  // namespace z5

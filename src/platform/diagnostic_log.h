// Diagnostic scopes: each working procedure opens a scope with its full name
// ("Z5PAVInstall.clsFile.CopyNow") and closes it on every way out, with end kind 0 for a normal end
// and 1 for an end through its error path. Closing a scope never disturbs the pending error.
#pragma once

#include <cstdint>
#include <string>

namespace z5 {

class DiagnosticLog {
 public:
  virtual ~DiagnosticLog() = default;
  // The scope handle; 0 when logging is off.
  virtual int32_t LogStart(const std::string& procedureName) = 0;
  virtual void LogEnd(int32_t handle, int32_t endKind) = 0;
};

// Logging switched off: every scope is handle 0 and nothing is written.
class NoDiagnosticLog : public DiagnosticLog {
 public:
  int32_t LogStart(const std::string&) override { return 0; }
  void LogEnd(int32_t, int32_t) override {}
};

// Opens a scope and closes it with end kind 1 unless `Done()` closed it normally first, so that an
// exception leaving the procedure closes its scope as failed.
class DiagnosticScope {
 public:
  DiagnosticScope(DiagnosticLog& log, const std::string& procedureName)
      : log_(log), handle_(log.LogStart(procedureName)) {}
  ~DiagnosticScope() {
    if (open_) log_.LogEnd(handle_, 1);
  }
  DiagnosticScope(const DiagnosticScope&) = delete;
  DiagnosticScope& operator=(const DiagnosticScope&) = delete;

  // Closes the scope with the given end kind (0 normal, 1 error path); later calls do nothing.
  void End(int32_t endKind) {
    if (!open_) return;
    open_ = false;
    log_.LogEnd(handle_, endKind);
  }
  void Done() { End(0); }
  void Failed() { End(1); }
  int32_t Handle() const { return handle_; }

 private:
  DiagnosticLog& log_;
  int32_t handle_;
  bool open_ = true;
};

}  // namespace z5

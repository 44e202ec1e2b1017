// The members of the diagnostic log component "VXLogMsg.Log" that the program calls.
#pragma once

#include <cstdint>
#include <string>

namespace z5 {

inline constexpr char kVXLogProgId[] = "VXLogMsg.Log";

class VXLogMsgLog {
 public:
  virtual ~VXLogMsgLog() = default;
  // Opens a scope for the procedure; the handle identifies it in LogEnd.
  virtual int32_t LogStart(const std::string& procedureName) = 0;
  // Closes a scope: end kind 0 for a normal end, 1 for an end through the error path.
  virtual void LogEnd(int32_t handle, int32_t endKind) = 0;
  // False: the program releases the component and logs nothing more in this run.
  virtual bool IsEnabled() = 0;
};

}  // namespace z5

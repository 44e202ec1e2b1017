// The built-in "VXLogMsg.Log": procedure scopes with their durations, one line per start and per
// end, appended to the machine's trace file trace/VXLogMsg.log (on Windows
// %ProgramData%\Z5PAV\trace\VXLogMsg.log), which every user of the machine writes. It is enabled
// when the environment variable Z5_TRACE is 1, or, when Z5_TRACE is not set, when the registry
// value HKEY_LOCAL_MACHINE\SOFTWARE\VORANTE\VXLogMsg "Trace" is a number other than 0. Z5_TRACE=0
// turns it off whatever the registry says.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "components/vx_log.h"
#include "platform/component_factory.h"
#include "platform/error.h"
#include "platform/machine.h"
#include "platform/registry_reader.h"
#include "platform/variant.h"

namespace z5 {

inline constexpr char kTraceSwitchKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\VXLogMsg";
inline constexpr char kTraceSwitchValue[] = "Trace";
// The trace folder and file, below the machine folder.
inline constexpr char kTraceFolder[] = "trace";
inline constexpr char kTraceFile[] = "trace/VXLogMsg.log";

class VXLogMsgTraceFile : public Object, public VXLogMsgLog {
 public:
  VXLogMsgTraceFile(const Machine& machine, const RegistryReader& registry);
  ~VXLogMsgTraceFile() override;

  int32_t LogStart(const std::string& procedureName) override;
  void LogEnd(int32_t handle, int32_t endKind) override;
  bool IsEnabled() override { return file_ != nullptr; }

  // Whether the switches turn tracing on (see above).
  static bool SwitchedOn(const RegistryReader& registry);

 private:
  struct Scope {
    std::string name;
    std::chrono::steady_clock::time_point started;
  };
  void WriteLine(const std::string& text);

  std::FILE* file_ = nullptr;
  int32_t lastHandle_ = 0;
  std::map<int32_t, Scope> open_;
};

// Makes the machine's trace folder, where every user's run adds its lines to the one trace file
// (on Windows the program's data folder is made first when it is missing).
Status PrepareTraceFolder(const Machine& machine);

// Makes "VXLogMsg.Log" available to the factory (it is created only where the machine's
// registry registers it).
void AddVXLogBuiltin(ComponentFactory& factory, const Machine& machine);

}  // namespace z5

/*
 * Appends procedure trace lines to one file shared by all runs. The constructor decides once
 * whether tracing is on and opens the file. When that fails, file_ stays null, IsEnabled returns
 * false and WriteLine does nothing. LogStart numbers a scope and records when it started; LogEnd
 * removes the scope and writes its duration. Each line is indented by two spaces per scope still
 * open.
 */
#include "components/vx_log_trace.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/host_access.h"
#include "platform/local_time.h"
#include "platform/process_list.h"
#include "platform/registry_machine_reader.h"
#include "platform/text.h"

namespace z5 {

namespace {

std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // This keeps only the milliseconds within the current second: an epoch time of 1234567 ms gives
  // .567.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm local = LocalTime(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms.count()));
  return buf;
}

// One line per scope: a name that holds a line break is written on one line.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

bool VXLogMsgTraceFile::SwitchedOn(const RegistryReader& registry) {
  // A non-empty Z5_TRACE decides alone: exactly "1" turns tracing on, and any other value, such as
  // "yes" or "2", turns it off.
  if (const char* env = std::getenv("Z5_TRACE"); env && *env) return std::string(env) == "1";
  std::string value = Trim(registry.Read(kTraceSwitchKey, kTraceSwitchValue, "0"));
  // The registry value must start with a nonzero number: "5" and "12abc" turn tracing on, while
  // "0", "abc" and the default "0" do not.
  return !value.empty() && value != "0" && std::atol(value.c_str()) != 0;
}

Status PrepareTraceFolder(const Machine& machine) {
  if (Status s = MakeHostFolder(machine.Root(), HostAccess::kOwnerWrites); !s) return s;
  // kEveryoneAddsFiles lets any user's run create the trace file in this folder.
  return MakeHostFolder(machine.HostFile(kTraceFolder), HostAccess::kEveryoneAddsFiles);
}

VXLogMsgTraceFile::VXLogMsgTraceFile(const Machine& machine, const RegistryReader& registry) {
  if (!SwitchedOn(registry)) return;
  // No trace folder means no trace: the run goes on without one.
  if (!PrepareTraceFolder(machine)) return;
  std::string path = machine.HostFile(kTraceFile);
  std::error_code ec;
  // This is checked before opening, because opening for append creates the file.
  bool existed = std::filesystem::exists(HostFsPath(path), ec);
  file_ = OpenHostFileForAppend(path);
  // The run that made the file opens it to every user's later runs.
  if (file_ && !existed) ShareHostPath(path, HostAccess::kEveryoneWrites);
}

VXLogMsgTraceFile::~VXLogMsgTraceFile() {
  if (file_) std::fclose(file_);
}

void VXLogMsgTraceFile::WriteLine(const std::string& text) {
  if (!file_) return;
  // The indent is counted from scopes open when the line is written. LogStart writes before adding
  // its scope and LogEnd after removing it, so a scope's start and end share one depth: an outer
  // scope has no indent and one inside it has two spaces.
  std::string line = Timestamp() + " [" + std::to_string(CurrentProcessId()) + "] " +
                     std::string(2 * open_.size(), ' ') + text + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  // Each line is flushed at once, so it reaches the file even if the process never runs the
  // destructor.
  std::fflush(file_);
}

int32_t VXLogMsgTraceFile::LogStart(const std::string& procedureName) {
  // Handles start at 1 and only grow, so one object never hands out the same handle twice.
  int32_t handle = ++lastHandle_;
  WriteLine("start " + std::to_string(handle) + " " + OneLine(procedureName));
  open_[handle] = {OneLine(procedureName), std::chrono::steady_clock::now()};
  return handle;
}

void VXLogMsgTraceFile::LogEnd(int32_t handle, int32_t endKind) {
  // Every nonzero end kind is labeled as the error path.
  std::string kind = std::to_string(endKind) + (endKind == 0 ? " (normal)" : " (error path)");
  auto it = open_.find(handle);
  // An unknown or already closed handle is still logged, as no such scope and without a duration.
  if (it == open_.end()) {
    WriteLine("end " + std::to_string(handle) + " (no such scope) kind " + kind);
    return;
  }
  std::chrono::duration<double, std::milli> took =
      std::chrono::steady_clock::now() - it->second.started;
  std::string name = it->second.name;
  open_.erase(it);
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.3f ms", took.count());
  WriteLine("end " + std::to_string(handle) + " " + name + " kind " + kind + " " + ms);
}

void AddVXLogBuiltin(ComponentFactory& factory, const Machine& machine) {
  // The lambda holds the machine by reference, so the machine must outlive the factory. Each
  // creation builds a new trace object, which reads the switches anew.
  factory.AddBuiltin(kVXLogProgId, [&machine] {
    return std::make_shared<VXLogMsgTraceFile>(machine, MachineRegistryReader(machine));
  });
}

}  // namespace z5

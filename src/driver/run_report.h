// The run report: with Z5_REPORT naming a file, the installer writes there, when the run ends and
// whatever the exit, a JSON account of the run for CI systems and fleet tools: the exit status and
// its meaning, the install log's section, start and end, the list and the package, one object per
// entry of the list in walk order with its outcome, result lines and duration, and counts.
// docs/run-report.md describes it; docs/run-report.schema.json is its JSON Schema. The file is
// written crash-safely (a temporary file renamed over it).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "deploy/install_services.h"
#include "driver/install_log.h"
#include "driver/mod_main.h"
#include "driver/run_state.h"
#include "platform/error.h"

namespace z5 {

class RunReport {
 public:
  // The report file that Z5_REPORT names (a host path); nullopt when it is not set or empty.
  static std::optional<std::string> FileFromEnvironment();

  explicit RunReport(std::string file);

  // `step` wrapped so that each entry's time, result lines and outcome are noted. `services` and
  // `log` must outlive the wrapped step.
  modMain::EntryStep Observe(modMain::EntryStep step, InstallServices& services,
                             const InstallLog& log);

  // Writes the report of a run that ended with `status`: `listPath` is the list the run
  // installed (a Windows path). Returns the failure of the write.
  Status Write(int status, const InstallServices& services, const RunState& state,
               const std::string& listPath, const std::string& error = "") const;
  // The report of a run that could not begin (no machine, a bad setting): the status and why.
  Status WriteNotBegun(int status, const std::string& error) const;

  // The outcomes of an entry.
  static constexpr const char* kInstalled = "installed";
  static constexpr const char* kKept = "kept";
  static constexpr const char* kFailed = "failed";
  static constexpr const char* kSkipped = "skipped";
  static constexpr const char* kNotReached = "not reached";

 private:
  struct Walked {
    std::string section;
    std::string outcome;
    std::vector<std::string> results;
    int64_t milliseconds = 0;
  };

  std::string file_;
  std::string start_;
  std::vector<Walked> walked_;
};

}  // namespace z5

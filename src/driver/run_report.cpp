/*
 * Collects and writes the JSON run report. Observe wraps the entry step so that each walked entry
 * leaves one Walked record, in walk order, with its outcome, new result lines and duration. Write
 * then reads the install list again with its own reader and lists its entries in the same walk
 * order, followed by the numbered keys the walk never reaches. It pairs these with the records by
 * position, so entries past the recorded ones count as not reached. WriteNotBegun writes the same
 * shape with empty parts when no run could start.
 */
#include "driver/run_report.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "deploy/placeholder_folder.h"
#include "driver/program_usage.h"
#include "platform/cls_ini.h"
#include "platform/host_files.h"
#include "platform/numbered_walk.h"
#include "platform/text.h"

namespace z5 {

namespace {

using Json = nlohmann::ordered_json;

// The local time as ISO 8601 text, "2026-12-12T14:05:09".
std::string IsoNow() {
  DateTime t = DateTime::Now();
  std::string text = t.GeneralText();
  // A date and time joined by a blank at position 10 becomes the ISO form with a 'T'. A shorter
  // text, or one without that blank, stays unchanged.
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  return text;
}

// The base-language reasons with which the overwrite policy keeps an existing target (the copy is
// then abandoned and the entry reports a failure).
constexpr const char* kKeepReasons[] = {
    "目标文件已存在且配置文件设定不覆盖原文件。复制放弃",
    "目标文件较源文件新，复制放弃",
    "目标文件已存在，用户选择不覆盖原文件。复制放弃",
};

// One entry of the list as the walk meets it: its key, section and what it installs.
struct ListEntry {
  int32_t number = 0;
  std::string section;
};

// The entries of the list, in walk order; `beyond` receives the numbered keys after the tenth
// missing number, which the walk never reaches.
std::vector<ListEntry> ListEntries(clsINI& list, std::vector<ListEntry>& beyond) {
  std::vector<ListEntry> entries;
  // Uses the same numbering and ten-miss rule as the run's walk, so entries come in the order and
  // with the numbers the walk meets. Only keys numbered above the walk's returned `last` go to
  // `beyond`.
  int32_t last = WalkNumbered([&](int32_t n) {
    list.SectionKey("Files");
    list.Default("NOFILE");
    list.ValueKey("File " + std::to_string(n));
    std::string section = list.Value();
    if (section == "NOFILE") return WalkStep::kMissing;
    entries.push_back({n, section});
    return WalkStep::kPresent;
  });
  list.SectionKey("Files");
  std::vector<std::string> keys, values;
  int32_t count = 0;
  // The section's raw keys are read to find the numbered entries the walk stops before reaching.
  list.ReadSection(keys, values, count);
  for (int32_t k = 0; k < count; ++k) {
    std::string key = UCase(TrimBlanks(keys[k]));
    if (!StartsWith(key, "FILE ")) continue;
    std::string digits = key.substr(5);
    // Only canonical numbers count: "File 12" passes, but "File 012", "File 1a" and "File " do
    // not. Allowing at most nine digits keeps std::stoi within int32, since 999999999 is below
    // 2^31.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    int32_t n = std::stoi(digits);
    // A key with a blank value is no entry. Keys the walk covered are already in `entries`, so
    // only higher numbers are added here.
    if (n > last && !TrimBlanks(values[k]).empty()) beyond.push_back({n, values[k]});
  }
  return entries;
}

// The entry's setup type and its full source and target, read and resolved as the installer
// reads and resolves them; source and target are null for an entry without a target path.
void Describe(clsINI& list, const InstallServices& services, const std::string& section,
              Json& entry) {
  list.SectionKey(section);
  list.Default("");
  // Values are upper-cased as they are read, so the report shows setup type, source and target in
  // capitals.
  auto read = [&](const char* key) {
    list.ValueKey(key);
    return UCase(list.Value());
  };
  std::string setupType = read("SetupType");
  std::string sourcePath = read("SourcePath");
  std::string targetPath = read("TargetPath");
  std::string sourceName = read("SourceName");
  std::string targetName = Trim(read("TargetName"));
  // An empty target name falls back to the source name: SourceName A.DLL with no TargetName gives
  // the resolved target folder followed by A.DLL.
  if (targetName.empty()) targetName = sourceName;
  entry["setupType"] = setupType;
  // If any of the three settings is missing, the entry installs nothing, and the report shows null
  // source and target.
  if (targetPath.empty() || sourcePath.empty() || setupType.empty()) {
    entry["source"] = nullptr;
    entry["target"] = nullptr;
    return;
  }
  entry["source"] = ResolveEntryFolder(services, sourcePath) + sourceName;
  entry["target"] = ResolveEntryFolder(services, targetPath) + targetName;
}

// The counts of the outcomes, all 0.
Json NoCounts() {
  return Json{{"entries", 0}, {"installed", 0}, {"kept", 0},
              {"failed", 0},  {"skipped", 0},   {"notReached", 0}};
}

// The key of an outcome among the counts.
std::string CountKey(const std::string& outcome) {
  // Every other outcome text is itself its count key; only "not reached" contains a blank.
  return outcome == RunReport::kNotReached ? "notReached" : outcome;
}

Json ExitObject(int status) {
  return Json{{"status", status}, {"meaning", RunExitMeaning(status)}};
}

Status WriteJson(const std::string& file, const Json& report) {
  // Written with two-space indentation and a closing newline, through WriteHostFileAtomic.
  return WriteHostFileAtomic(file, report.dump(2) + "\n");
}

}  // namespace

std::optional<std::string> RunReport::FileFromEnvironment() {
  const char* file = std::getenv("Z5_REPORT");
  if (!file || !*file) return std::nullopt;
  return std::string(file);
}

RunReport::RunReport(std::string file) : file_(std::move(file)), start_(IsoNow()) {}

modMain::EntryStep RunReport::Observe(modMain::EntryStep step, InstallServices& services,
                                      const InstallLog& log) {
  return [this, step = std::move(step), &services, &log](
             InstallServices& s, const std::string& File, int32_t PackID,
             std::shared_ptr<Collection>& dctIDChanged,
             const std::function<void(const std::string&)>& announce) {
    // Failures and result lines are counted before the step runs, so afterwards only the growth
    // belongs to this entry.
    const int32_t failuresBefore = services.ctx.steps.Failures();
    const int32_t linesBefore = log.ResultList() ? log.ResultList()->Count() : 0;
    const auto started = std::chrono::steady_clock::now();
    Walked walked{File, kFailed, {}, 0};
    auto note = [&](bool installed) {
      walked.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
      const SpooledLines* lines = log.ResultList();
      for (int32_t i = linesBefore + 1; lines && i <= lines->Count(); ++i)
        walked.results.emplace_back(lines->Line(static_cast<size_t>(i - 1)));
      bool failed = services.ctx.steps.Failures() > failuresBefore;
      if (!installed) {
        walked.outcome = kSkipped;
      } else if (!failed) {
        walked.outcome = kInstalled;
      } else {
        walked.outcome = kFailed;
        // A failure is counted as kept when its result lines contain one of the keep reasons in
        // the run's language, since the overwrite policy kept the target.
        for (const char* reason : kKeepReasons) {
          std::string text = services.ctx.lang.LoadLangString(reason);
          for (const std::string& line : walked.results)
            if (line.find(text) != std::string::npos) walked.outcome = kKept;
        }
      }
      walked_.push_back(walked);
    };
    bool installed = false;
    try {
      installed = step(s, File, PackID, dctIDChanged, announce);
    } catch (...) {
      // A throwing step is still recorded, as failed whatever its lines say, and the error then
      // goes on to the walk's caller.
      note(true);
      walked_.back().outcome = kFailed;
      throw;
    }
    note(installed);
    return installed;
  };
}

Status RunReport::Write(int status, const InstallServices& services, const RunState& state,
                        const std::string& listPath, const std::string& error) const {
  Json report;
  report["report"] = "z5pavinstall run report";
  report["version"] = 1;
  report["exit"] = ExitObject(status);
  if (!error.empty()) report["error"] = error;
  report["start"] = start_;
  report["end"] = IsoNow();
  report["log"] =
      Json{{"file", state.Log.LogFile().empty() ? nullptr : Json(state.Log.LogFile())},
           {"section", state.Log.Section().empty() ? nullptr : Json(state.Log.Section())}};
  report["list"] = listPath;

  // The list is read again with a reader of its own, so that nothing of the run's reader changes.
  // A list that is no file (which the run refused unread) is not opened: it reads as empty.
  clsINI list(services.ctx.machine, services.ctx.profiles);
  // Without a file name set, PackName falls back to DefaultPackName and the Files section yields
  // no entries.
  if (ListCanBeRead(services.ctx.files, listPath)) list.Filename(listPath);
  list.SectionKey("Common");
  list.ValueKey("PackName");
  list.Default(services.DefaultPackName);
  std::string packName = list.Value();
  // An empty package version yields a null package name even when the list names one. The
  // kNoVersion marker is likewise reported as a null version.
  report["package"] = state.PackageVersion.empty() ? Json(nullptr) : Json(packName);
  report["packageVersion"] = state.PackageVersion.empty() || state.PackageVersion == kNoVersion
                                 ? Json(nullptr)
                                 : Json(state.PackageVersion);

  std::vector<ListEntry> beyond;
  std::vector<ListEntry> entries = ListEntries(list, beyond);
  entries.insert(entries.end(), beyond.begin(), beyond.end());
  Json items = Json::array();
  Json counts = NoCounts();
  for (size_t i = 0; i < entries.size(); ++i) {
    Json entry;
    entry["key"] = "File " + std::to_string(entries[i].number);
    entry["section"] = entries[i].section;
    Describe(list, services, entries[i].section, entry);
    // Records pair with entries by position, one per entry the walk met. Indices past walked_,
    // including the entries appended from `beyond`, are reported as not reached, with no results
    // or duration.
    if (i < walked_.size()) {
      entry["outcome"] = walked_[i].outcome;
      entry["results"] = walked_[i].results;
      entry["milliseconds"] = walked_[i].milliseconds;
    } else {
      entry["outcome"] = kNotReached;
      entry["results"] = Json::array();
      entry["milliseconds"] = nullptr;
    }
    // Each entry raises the total and the count of its outcome; the keys of NoCounts cover all
    // five outcomes.
    counts["entries"] = counts["entries"].get<int>() + 1;
    std::string key = CountKey(entry["outcome"].get<std::string>());
    counts[key] = counts[key].get<int>() + 1;
    items.push_back(std::move(entry));
  }
  report["entries"] = std::move(items);
  report["counts"] = std::move(counts);
  const SpooledLines* lines = state.Log.ResultList();
  Json results = Json::array();
  // All result lines of the run, including those written outside any entry, follow the per-entry
  // objects.
  for (int32_t i = 1; lines && i <= lines->Count(); ++i)
    results.push_back(std::string(lines->Line(static_cast<size_t>(i - 1))));
  report["results"] = std::move(results);
  return WriteJson(file_, report);
}

Status RunReport::WriteNotBegun(int status, const std::string& error) const {
  Json report;
  report["report"] = "z5pavinstall run report";
  report["version"] = 1;
  report["exit"] = ExitObject(status);
  // Here the error is always written. Every part that needs a begun run is null or empty, so the
  // report keeps Write's other fields.
  report["error"] = error;
  report["start"] = start_;
  report["end"] = IsoNow();
  report["log"] = Json{{"file", nullptr}, {"section", nullptr}};
  report["list"] = nullptr;
  report["package"] = nullptr;
  report["packageVersion"] = nullptr;
  report["entries"] = Json::array();
  report["counts"] = NoCounts();
  report["results"] = Json::array();
  return WriteJson(file_, report);
}

}  // namespace z5

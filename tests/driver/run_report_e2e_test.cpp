// The run report that z5pavinstall writes to Z5_REPORT: checked against its JSON Schema in docs/
// (with the Debian package python3-jsonschema), with every entry of the demo package in walk
// order and its outcome, for a complete run, a second run that keeps targets, a refused machine
// and a run that cannot begin.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "install_run_e2e.h"

namespace z5::test {
namespace {

using Json = nlohmann::json;

class RunReportE2E : public InstallRunE2E {
 protected:
  // The demo package in the test folder, with `extra` appended to its [Files] section, and the
  // installer linked into it; returns the link.
  std::string DemoPackage(const std::string& extra = "") {
    const std::string folder = dir / "demo";
    std::filesystem::copy(std::string(Z5_SOURCE_DIR) + "/examples/demo-package", folder,
                          std::filesystem::copy_options::recursive);
    std::string list = ReadText(folder + "/Z5PAVINSTALL.LST");
    const std::string last = "File 14=BROKEN_ENTRY\r\n";
    const size_t at = list.find(last);
    EXPECT_NE(at, std::string::npos);
    list.insert(at + last.size(), extra);
    WriteText(folder + "/Z5PAVINSTALL.LST", list);
    const std::string link = folder + "/Z5PAVInstall";
    EXPECT_EQ(symlink(BinaryPath("z5pavinstall").c_str(), link.c_str()), 0);
    return link;
  }

  // Runs the installer with a report; returns the report after checking it against the schema.
  Json Report(const std::string& program, int exitCode,
              std::map<std::string, std::string> env = {}) {
    const std::string file = dir / "report/run.json";
    std::filesystem::create_directories(dir / "report");
    env.emplace("Z5_REPORT", file);
    ProgramResult r = Install({}, env, program);
    EXPECT_EQ(r.exitCode, exitCode) << r.err;
    ProgramResult check =
        RunProgram("/usr/bin/python3",
                   {"-c",
                    "import json, sys, jsonschema\n"
                    "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                    "jsonschema.Draft202012Validator.check_schema(schema)\n"
                    "jsonschema.validate(json.load(open(sys.argv[2], encoding='utf-8')), schema,\n"
                    "                    cls=jsonschema.Draft202012Validator)\n",
                    std::string(Z5_SOURCE_DIR) + "/docs/run-report.schema.json", file});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // Nothing but the report is left in its folder: it was renamed into place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "report"),
                            std::filesystem::directory_iterator()),
              1);
    return Json::parse(ReadText(file));
  }

  static std::vector<std::string> Outcomes(const Json& report) {
    std::vector<std::string> outcomes;
    for (const Json& e : report["entries"])
      outcomes.push_back(e["key"].get<std::string>() + " " + e["outcome"].get<std::string>());
    return outcomes;
  }
};

TEST_F(RunReportE2E, ListsEveryEntryOfTheDemoPackageWithItsOutcome) {
  // An entry after ten missing numbers is never reached.
  std::string link = DemoPackage("File 30=DEMO_GUIDE\r\n");
  Json report = Report(link, 1);
  EXPECT_EQ(report["exit"]["status"], 1);
  EXPECT_EQ(report["exit"]["meaning"],
            "the walk ended, but something failed (the result lines say what)");
  EXPECT_EQ(report["package"], "DemoPack");
  EXPECT_EQ(report["packageVersion"], "QRA_5.0");
  EXPECT_EQ(report["list"], Machine::ToWindows(dir / "demo") + "\\Z5PAVINSTALL.LST");
  EXPECT_EQ(report["log"]["file"], "C:\\Windows\\Z5PAVINSTALL.LOG");
  EXPECT_EQ(report["log"]["section"], LogSections().at(0).name);

  EXPECT_EQ(Outcomes(report),
            (std::vector<std::string>{"File 1 installed", "File 2 installed", "File 3 installed",
                                      "File 4 installed", "File 5 installed", "File 8 installed",
                                      "File 9 installed", "File 10 installed", "File 11 installed",
                                      "File 12 installed", "File 13 installed", "File 14 failed",
                                      "File 30 not reached"}));
  const Json& first = report["entries"][0];
  EXPECT_EQ(first["section"], "DEMO_GUIDE");
  EXPECT_EQ(first["setupType"], "FILE");
  EXPECT_EQ(first["source"], Machine::ToWindows(dir / "demo") + "\\FILES\\DEMOGUIDE.TXT");
  EXPECT_EQ(first["target"], "C:\\Z5\\CLIENT\\DEMOGUIDE.TXT");
  EXPECT_FALSE(first["results"].empty());
  const Json& broken = report["entries"][11];
  ASSERT_EQ(broken["results"].size(), 1u) << broken.dump(1);
  EXPECT_NE(broken["results"][0].get<std::string>().find("NOSUCHFILE.TXT 不存在"),
            std::string::npos);
  EXPECT_EQ(broken["target"], "C:\\Windows\\Temp\\NOSUCHFILE.TXT");
  EXPECT_EQ(report["counts"], (Json{{"entries", 13},
                                    {"installed", 11},
                                    {"kept", 0},
                                    {"failed", 1},
                                    {"skipped", 0},
                                    {"notReached", 1}}));
  // The result lines of the entries are the run's, in order.
  size_t lines = 0;
  for (const Json& e : report["entries"]) lines += e["results"].size();
  EXPECT_LE(lines, report["results"].size());

  // Again on the same machine: the targets that the policy keeps are reported as kept.
  report = Report(link, 1);
  std::vector<std::string> outcomes = Outcomes(report);
  EXPECT_EQ(outcomes[0], "File 1 kept");  // OverWrite 0, answered no
  EXPECT_EQ(outcomes[1], "File 2 installed");
  EXPECT_GE(report["counts"]["kept"].get<int>(), 1);
}

TEST_F(RunReportE2E, ARunThatEndsEarlyReachesNoEntry) {
  // The package is built for another version: the machine is refused before the walk.
  std::string link = DemoPackage();
  std::string list = ReadText(dir / "demo/Z5PAVINSTALL.LST");
  list.replace(list.find("Version=QRA_5.0"), 15, "Version=QRA_4.0");
  WriteText(dir / "demo/Z5PAVINSTALL.LST", list);
  Json report = Report(link, 3);
  EXPECT_EQ(report["counts"]["notReached"], 12);
  for (const Json& e : report["entries"]) {
    EXPECT_EQ(e["outcome"], "not reached");
    EXPECT_TRUE(e["milliseconds"].is_null());
  }

  // A run that cannot begin writes a report too.
  report = Report(BinaryPath("z5pavinstall"), 6, {{"Z5_UI", "loud"}});
  EXPECT_EQ(report["exit"]["status"], 6);
  EXPECT_NE(report["error"].get<std::string>().find("Z5_UI=loud"), std::string::npos);
  EXPECT_TRUE(report["entries"].empty());
}

}  // namespace
}  // namespace z5::test

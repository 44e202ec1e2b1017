// What an administrator sees of a real run with the window front end, in the base language and in
// English: the progress window while the run works, the question before a file is replaced, and
// the result window with the run's result lines in order, closed with its button. The screenshots
// stay in <build>/screenshots, named by language and window, for a look by eye.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/install_run_e2e.h"
#include "platform/host_files.h"
#include "platform/text.h"
#include "support/x_session.h"

namespace z5::test {
namespace {

// The texts of the windows in one language of the login.
struct ScreenTexts {
  const char* name;      // of the screenshots and the test case
  const char* language;  // the login's Language
  const char* questionTitle;
  const char* resultTitle;
  const char* installing;  // a result line: before the file's name
  const char* copying;     // a result line: source, then target
};

const ScreenTexts kLanguages[] = {
    {"base", "CHS", "确认文件替换", "安装结果", "安装文件: %1", "复制文件 %1 到 %2"},
    {"english", "EN", "Confirm file replace", "Install result", "Installing file: %1",
     "Copying file %1 to %2"},
};

void PrintTo(const ScreenTexts& texts, std::ostream* os) { *os << texts.language; }

std::string Fill(std::string text, const std::string& first, const std::string& second = "") {
  text = ReplaceAll(text, "%1", first);
  return ReplaceAll(text, "%2", second);
}

class InstallScreens : public InstallRunE2E, public testing::WithParamInterface<ScreenTexts> {
 protected:
  // The login's language, set as an administrator sets it.
  void UseLanguage(const std::string& language) {
    ProgramResult r = RunProgram(
        BinaryPath("z5machine"),
        {"login", "--props",
         "Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB;Language=" + language + ";Z5Version=QRA"},
        {{"Z5_MACHINE", MachineRoot()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  // A package of two plain files for the middleware folder: NEW.TXT replaces whatever is there,
  // OLD.TXT asks before it replaces the file that is already there.
  std::string TwoFilePackage() {
    WriteText(dir / "pkg/NEW.TXT", "new file");
    WriteText(dir / "pkg/OLD.TXT", "replacement");
    WriteText(Host("C:\\Z5\\MIDDLEWARE\\OLD.TXT"), "installed before");
    std::string list =
        "[Common]\r\nVersion=QRA_5.0\r\nPackName=SCREENS\r\n[Files]\r\n"
        "File 1=NEW\r\nFile 2=OLD\r\n";
    for (const auto& [entry, overWrite] : {std::pair{"NEW", "1"}, std::pair{"OLD", "0"}})
      list += std::string("[") + entry +
              "]\r\nSetupType=FILE\r\nSourcePath=" + Machine::ToWindows(dir / "pkg") +
              "\\\r\nTargetPath=%VXMIDDLEWARE%\r\nSourceName=" + entry +
              ".TXT\r\nOverWrite=" + overWrite + "\r\n";
    std::string path = dir / "pkg/Z5PAVINSTALL.LST";
    WriteText(path, machine->Ansi().FromUtf8(list).Text);
    return path;
  }

  // The screenshot's path: <build>/screenshots/<language>-<window>.png.
  std::string ScreenshotPath(const std::string& window) const {
    std::string folder = BinaryPath("../screenshots");
    mkdir(folder.c_str(), 0755);
    return folder + "/" + GetParam().name + "-" + window + ".png";
  }

  // The installer's environment: this machine, the windows on the private display, and the
  // leak checker of a sanitized build told that the toolkit and the font libraries keep their
  // caches until the process ends.
  std::vector<std::string> InstallerSettings() const {
    std::string suppressions = dir / "lsan.supp";
    WriteText(suppressions,
              "leak:libfontconfig.so\nleak:libXft.so\nleak:libX11.so\nleak:libfltk.so\n");
    return {"Z5_MACHINE=" + MachineRoot(), "Z5_UI=gui", "DISPLAY=" + x.Display(),
            "LSAN_OPTIONS=suppressions=" + suppressions};
  }

  XSession x;
};

TEST_P(InstallScreens, ProgressQuestionAndResultWindows) {
  const ScreenTexts& texts = GetParam();
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  UseLanguage(texts.language);
  std::string list = TwoFilePackage();

  // The run waits at its first line of the install log while the test holds the log's lock, so
  // that its progress window stays up for the screenshot.
  auto logLock = std::make_unique<HostFileLock>(Host("C:\\Windows\\Z5PAVINSTALL.LOG"));
  ASSERT_TRUE(logLock->Result().Ok());
  BackgroundProgram installer({"/usr/bin/timeout", "60", BinaryPath("z5pavinstall"), list},
                              InstallerSettings());
  ASSERT_TRUE(installer.Started());
  std::string progress = x.WaitForWindow("Z5Setup");
  EXPECT_FALSE(progress.empty()) << "no progress window";
  if (!progress.empty()) {
    EXPECT_TRUE(x.Screenshot(progress, ScreenshotPath("progress"))) << "a blank progress window";
  }
  logLock.reset();

  std::string question = x.WaitForWindow("Z5Message");
  EXPECT_FALSE(question.empty()) << "no overwrite question";
  if (!question.empty()) {
    EXPECT_TRUE(x.Screenshot(question, ScreenshotPath("question"))) << "a blank question";
    EXPECT_EQ(x.WindowName(question), texts.questionTitle);
    x.Key(question, "y");  // the access key of the Yes button
  }

  std::string result = x.WaitForWindow("Z5Log");
  EXPECT_FALSE(result.empty()) << "no result window";
  std::string shown;
  if (!result.empty()) {
    EXPECT_TRUE(x.Screenshot(result, ScreenshotPath("result"))) << "a blank result window";
    EXPECT_EQ(x.WindowName(result), texts.resultTitle);
    // What the window lists, as a user who selects all of it and pastes it elsewhere gets it.
    x.Click(result, 40, 40);
    x.Key(result, "ctrl+a");
    shown = x.Selection();
    // The OK button sits 5 pixels from the right edge and 10 from the bottom.
    x.Click(result, x.Geometry(result, "WIDTH") - 15, x.Geometry(result, "HEIGHT") - 20);
  }
  // Ended by the button, not by the time limit (124), with every entry installed.
  EXPECT_EQ(installer.ExitStatus(), 0);
  EXPECT_EQ(ReadText(Host("C:\\Z5\\MIDDLEWARE\\OLD.TXT")), "replacement") << "the answer was Yes";
  EXPECT_EQ(ReadText(Host("C:\\Z5\\MIDDLEWARE\\NEW.TXT")), "new file");

  // The installer names the package folder in capitals.
  const std::string source = UCase(Machine::ToWindows(dir / "pkg") + "\\");
  std::vector<std::string> lines;
  for (const char* file : {"NEW.TXT", "OLD.TXT"}) {
    lines.push_back(Fill(texts.installing, file));
    lines.push_back(Fill(texts.copying, source + file, std::string("C:\\Z5\\MIDDLEWARE\\") + file));
  }
  std::string expected;
  for (const std::string& line : lines) expected += (expected.empty() ? "" : "\n") + line;
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, InstallScreens, testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z5::test

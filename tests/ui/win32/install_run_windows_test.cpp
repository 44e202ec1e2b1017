// The windows of a real install run: z5pavinstall.exe, copied as Z5PAVInstall.exe into the demo
// package's folder after `z5machine init --demo`, runs in a process of its own on the test's
// display. The package's guide is already installed, so the run stops at the question whether to
// replace it: there the progress window and the question are read and pictured, the question is
// answered with a key, and the result window (the package has an entry that fails on purpose)
// is read, pictured and closed with Enter. Everything is read through the windows themselves.
// The test owns the demo product in its Wine prefix and removes it first.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/win32/native_window.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/result_window.h"
#include "ui/window_frontend.h"
#include "window_capture.h"

namespace z5 {
namespace {

namespace fs = std::filesystem;
using test::ControlText;
using test::Lines;
using test::Picture;
using test::Type;
using test::WindowOf;

const fs::path kPackage = L"C:\\Z5PKG\\DEMO";
const char* const kLoginProps = "Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB;Language=%s;Z5Version=QRA";

// What the run's windows show in one login language.
struct RunLanguage {
  const char* name;      // of the pictures and the test case
  const char* language;  // the login's Language
  const char* setupTitle;
  const char* status;  // while the question waits: the first entry, none done yet
  const char* questionTitle;
  const char* questionFirstLine;
  const char* questionAsks;  // a part of the question's text after its first line
  const char* resultTitle;
  const char* okCaption;
  // The result's lines: the first, the second (the answer "no" taken), and the last (the entry
  // that fails on purpose, its end: the start names the user's temporary folder).
  const char* firstLine;
  const char* answeredNo;
  const char* lastLine;
};

void PrintTo(const RunLanguage& language, std::ostream* os) { *os << language.name; }

const RunLanguage kRunLanguages[] = {
    {"base_run", "CHS", "Z/5 PAV 安装程序", "正在安装 DEMOGUIDE.TXT ", "确认文件替换",
     "文件 C:\\Z5\\CLIENT\\DEMOGUIDE.TXT 已经存在。", "是否将现有文件  115 字节", "安装结果",
     "确定(&O)", "安装文件: DEMOGUIDE.TXT",
     "安装文件 C:\\Z5\\CLIENT\\DEMOGUIDE.TXT 时出现错误: "
     "复制文件到目标路径时出现错误:目标文件已存在，用户选择不覆盖原文件。复制放弃 ",
     "时出现错误: 源文件 C:\\Z5PKG\\DEMO\\FILES\\NOSUCHFILE.TXT 不存在"},
    {"english_run", "EN", "Z/5 PAV installer", "Installing DEMOGUIDE.TXT ", "Confirm file replace",
     "The file C:\\Z5\\CLIENT\\DEMOGUIDE.TXT already exists.",
     "Replace the existing file  115 bytes", "Install result", "&OK",
     "Installing file: DEMOGUIDE.TXT",
     "Error while installing file C:\\Z5\\CLIENT\\DEMOGUIDE.TXT: Error while copying the file to "
     "the target path: The target file exists; the user chose not to overwrite it. Copy "
     "abandoned ",
     "NOSUCHFILE.TXT: The source file C:\\Z5PKG\\DEMO\\FILES\\NOSUCHFILE.TXT does not exist"},
};

// The folder of the test program, where the build puts the programs and libpq.dll.
fs::path BinFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// A process of `commandLine`, with Z5_UI set to `ui` ("" leaves it unset) for it.
PROCESS_INFORMATION Start(const std::wstring& commandLine, const wchar_t* ui) {
  SetEnvironmentVariableW(L"Z5_UI", *ui ? ui : nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"Z5_UI", nullptr);
  EXPECT_TRUE(started) << Narrow(commandLine);
  return pi;
}

// The exit status of a process, after at most 60 seconds; -1 when it did not end by then.
int Finish(const PROCESS_INFORMATION& pi) {
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &status);
  else
    TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(status);
}

int RunToEnd(const std::wstring& commandLine, const wchar_t* ui) {
  return Finish(Start(commandLine, ui));
}

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// Waits up to 30 seconds for that window; then a moment for it to be drawn.
HWND AwaitWindow(DWORD pid, const wchar_t* className) {
  for (int i = 0; i < 600; ++i) {
    if (HWND window = WindowOf(pid, className)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// What process `pid`'s windows show, as window_list.exe writes it, kept beside the pictures as
// `name`.txt.
std::string Listing(DWORD pid, const std::string& name) {
  const fs::path file = fs::path(Widen(test::PictureFolder())) / Widen(name + ".txt");
  std::error_code ec;
  fs::remove(file, ec);
  EXPECT_EQ(RunToEnd(Quoted(BinFolder() / "helpers" / "window_list.exe") + L" " +
                         std::to_wstring(pid) + L" " + Quoted(file),
                     L""),
            0);
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives `window` the keyboard and types `key` at it.
void Answer(HWND window, WORD key) {
  SetForegroundWindow(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Type({key});
}

class InstallRunWindows : public testing::TestWithParam<RunLanguage> {
 protected:
  // A computer with the demo product and the demo package whose guide is installed, once.
  static void SetUpTestSuite() {
    ASSERT_TRUE(DisplayReachable()) << "no display: run under run-with-display.sh";
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VORANTE");
    std::error_code ec;
    for (const wchar_t* folder : {L"C:\\Z5", L"C:\\ProgramData\\Z5PAV", L"C:\\Z5PKG"})
      fs::remove_all(folder, ec);
    const fs::path bin = BinFolder();
    ASSERT_EQ(RunToEnd(Quoted(bin / "z5machine.exe") + L" init --demo", L""), 0);
    std::string source = std::string("Z:") + Z5_SOURCE_DIR + "/examples/demo-package";
    for (char& c : source)
      if (c == '/') c = '\\';
    fs::create_directories(kPackage);
    fs::copy(fs::path(Widen(source)), kPackage, fs::copy_options::recursive);
    fs::copy_file(bin / "z5pavinstall.exe", kPackage / "Z5PAVInstall.exe");
    fs::copy_file(bin / "libpq.dll", kPackage / "libpq.dll");
    ASSERT_EQ(RunToEnd(Quoted(kPackage / "Z5PAVInstall.exe"), L"silent"), 1);
  }
};

TEST_P(InstallRunWindows, ProgressQuestionAndResultOfARealRun) {
  const RunLanguage& lang = GetParam();
  char props[200];
  std::snprintf(props, sizeof props, kLoginProps, lang.language);
  ASSERT_EQ(
      RunToEnd(Quoted(BinFolder() / "z5machine.exe") + L" login --props \"" + Widen(props) + L"\"",
               L""),
      0);

  PROCESS_INFORMATION run = Start(Quoted(kPackage / "Z5PAVInstall.exe"), L"");
  // The run stops at the question: the progress window stays up behind it. The question moves
  // aside for the progress window's picture.
  HWND box = AwaitWindow(run.dwProcessId, L"#32770");
  ASSERT_NE(box, nullptr) << "no question";
  HWND setup = WindowOf(run.dwProcessId, kProgressWindowClass);
  ASSERT_NE(setup, nullptr) << "no progress window";
  EXPECT_EQ(ControlText(setup), lang.setupTitle);
  EXPECT_EQ(ControlText(GetDlgItem(setup, kStatusLineId)), lang.status);
  EXPECT_EQ(ControlText(GetDlgItem(setup, kProgressCountId)), "0 / 12");
  EXPECT_EQ(SendMessageW(GetDlgItem(setup, kProgressBarId), PBM_GETPOS, 0, 0), 0);
  RECT place{};
  GetWindowRect(box, &place);
  SetWindowPos(box, nullptr, place.left, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Picture(setup, std::string(lang.name) + "-progress");

  EXPECT_EQ(ControlText(box), lang.questionTitle);
  const std::vector<std::string> question = Lines(ControlText(GetDlgItem(box, 0xFFFF)));
  ASSERT_GE(question.size(), 2u);
  EXPECT_EQ(question[0], lang.questionFirstLine);
  EXPECT_NE(ControlText(GetDlgItem(box, 0xFFFF)).find(lang.questionAsks), std::string::npos);
  std::vector<int> buttons;
  for (int id : {IDYES, IDNO, IDCANCEL, IDOK})
    if (GetDlgItem(box, id)) buttons.push_back(id);
  EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO}));
  Picture(box, std::string(lang.name) + "-question");
  // The helper's listing holds the same texts.
  const std::string shown = Listing(run.dwProcessId, std::string(lang.name) + "-question");
  EXPECT_NE(shown.find("window Z5Setup \"" + std::string(lang.setupTitle) + "\"\n  101 Static \"" +
                       lang.status + "\""),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("window #32770 \"" + std::string(lang.questionTitle) + "\""),
            std::string::npos)
      << shown;
  Answer(box, 'N');

  HWND result = AwaitWindow(run.dwProcessId, kResultWindowClass);
  ASSERT_NE(result, nullptr) << "no result window";
  EXPECT_EQ(ControlText(result), lang.resultTitle);
  EXPECT_EQ(ControlText(GetDlgItem(result, IDOK)), lang.okCaption);
  const std::vector<std::string> lines = Lines(ControlText(GetDlgItem(result, kResultTextId)));
  Picture(result, std::string(lang.name) + "-result");
  const std::string listed = Listing(run.dwProcessId, std::string(lang.name) + "-result");
  EXPECT_NE(listed.find("window Z5Log \"" + std::string(lang.resultTitle) + "\""),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("    " + std::string(lang.answeredNo) + "\n"), std::string::npos) << listed;
  Answer(result, VK_RETURN);
  EXPECT_EQ(Finish(run), 1) << "the run did not end with its failure reported";
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], lang.firstLine);
  EXPECT_EQ(lines[1], lang.answeredNo);
  EXPECT_TRUE(lines.back().ends_with(lang.lastLine)) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Languages, InstallRunWindows, testing::ValuesIn(kRunLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z5

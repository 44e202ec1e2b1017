// The native windows under Wine on a private X server (run by run-with-display.sh): what each
// window shows is read back through the windows themselves (their texts, the list's lines, the
// bar's position, the fonts), keys are typed as input, and a picture of every window is kept in
// the folder that Z5_SCREENSHOTS names, for a look by eye.
#include "ui/window_frontend.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../translating_localizer.h"
#include "platform/win32/wide_text.h"
#include "ui/frm_log.h"
#include "ui/frm_setup.h"
#include "ui/result_layout.h"
#include "ui/show_message.h"
#include "ui/wait_cursor.h"
#include "ui/win32/native_window.h"
#include "ui/win32/password_window.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/result_window.h"
#include "window_capture.h"

namespace z5 {
namespace {

using test::Lines;
using test::Picture;
using test::Pixels;
using test::Type;

// The texts of the windows in one language.
struct Language {
  const char* name;  // of the pictures and the test case
  std::vector<std::pair<std::string, std::string>> translations;
  int16_t uiLanguage;
  const char* statusFace;
  const char* status;
  const char* resultTitle;
  const char* okCaption;
};

const Language kLanguages[] = {
    {"base", {}, 0, "\u5B8B\u4F53", "正在安装 A.DLL ", "安装结果", "确定(&O)"},
    {"english",
     {{"安装结果", "Install result"}, {"确定(&O)", "&OK"}},
     2,
     "Tahoma",
     "Installing A.DLL ",
     "Install result",
     "&OK"},
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

// While `modal` runs on this thread, another thread waits for the top-level window that `find`
// gives, then calls `onShown` with it. After 20 seconds without it, every window of the test is
// closed, so that a key that never arrives fails the test instead of hanging it.
void WhileShown(const std::function<HWND()>& find, const std::function<void(HWND)>& onShown,
                const std::function<void()>& modal) {
  std::atomic<bool> shown = false, finished = false;
  DWORD modalThread = GetCurrentThreadId();
  std::thread watcher([&] {
    for (int i = 0; i < 400 && !finished; ++i) {
      HWND window = find();
      if (window && IsWindowVisible(window)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn
        shown = true;
        onShown(window);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EnumThreadWindows(
        modalThread,
        [](HWND hwnd, LPARAM) -> BOOL {
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return TRUE;
        },
        0);
  });
  modal();
  finished = true;
  watcher.join();
  EXPECT_TRUE(shown) << "the window never showed";
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW lf{};
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  EXPECT_NE(font, nullptr);
  if (font) GetObjectW(font, sizeof lf, &lf);
  return lf;
}

// Where a control sits in its window's inner area, in pixels.
RECT PlaceOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class NativeWindows : public testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DisplayReachable()) << "no display: run under run-with-display.sh";
    for (const auto& [from, to] : GetParam().translations) lang.table[from] = to;
  }
  std::string Name(const std::string& window) const {
    return std::string(GetParam().name) + "-" + window;
  }
  test::TranslatingLocalizer lang;
};

TEST_P(NativeWindows, ProgressWindowShowsTheStatusInTheLanguagesFontAndTheCount) {
  WindowFrontend ui(lang);
  frmSetup setup(ui);
  setup.Show("Z/5 PAV 安装程序");
  setup.SetStatusFont(GetParam().uiLanguage);
  setup.ShowStatus("正在准备安装...");
  HWND window = FindWindowW(kProgressWindowClass, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), "Z/5 PAV 安装程序");
  HWND status = GetDlgItem(window, kStatusLineId);
  HWND bar = GetDlgItem(window, kProgressBarId);
  HWND count = GetDlgItem(window, kProgressCountId);
  EXPECT_EQ(WindowText(status), "正在准备安装...");
  EXPECT_FALSE(IsWindowVisible(bar)) << "no total known yet";
  LOGFONTW lf = FontOf(status);
  EXPECT_EQ(Narrow(lf.lfFaceName), GetParam().statusFace);
  if (GetParam().uiLanguage == 0) {
    EXPECT_EQ(lf.lfCharSet, 134);
  }
  {
    WaitCursor busy(ui);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    setup.SetProgress(3, 10);
    BITMAPINFOHEADER info;
    // No message loop runs between the calls and the pictures: the status change paints itself.
    std::string preparing = Pixels(window, info);
    setup.ShowStatus(GetParam().status);
    EXPECT_EQ(WindowText(status), GetParam().status);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(WindowText(count), "3 / 10");
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 3);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 10);
    std::string installing = Picture(window, Name("progress"));
    EXPECT_EQ(installing.size(), preparing.size());
    EXPECT_NE(installing, preparing);
  }
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  setup.Unload();
  EXPECT_EQ(FindWindowW(kProgressWindowClass, nullptr), nullptr);
}

TEST_P(NativeWindows, QuestionIsTheSystemsBoxAnsweredByItsAccessKey) {
  WindowFrontend ui(lang);
  frmSetup setup(ui);
  setup.Show("Z/5 PAV 安装程序");
  const std::string text = "文件 C:\\Z5\\CLIENT\\OLD.TXT 已经存在。\r\n是否替换？";
  std::string shownText;
  std::vector<int> buttons;
  int answer = 0;
  WhileShown([] { return FindWindowW(L"#32770", L"Vorante提示"); },
             [&](HWND box) {
               shownText = WindowText(GetDlgItem(box, 0xFFFF));
               for (int id : {IDYES, IDNO, IDCANCEL, IDOK})
                 if (GetDlgItem(box, id)) buttons.push_back(id);
               Picture(box, Name("question"));
               SetForegroundWindow(box);
               Type({'N'});
             },
             [&] { answer = ShowMessage(ui, lang, text, msgbox::kYesNo | msgbox::kQuestion); });
  EXPECT_EQ(answer, msgbox::kNo);
  EXPECT_EQ(shownText, text);
  EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO}));
}

TEST_P(NativeWindows, ResultWindowListsTheLinesInOrderLaysThemOutAndClosesWithEnter) {
  WindowFrontend ui(lang);
  frmLog log(ui, lang);
  log.ClearList();
  const std::vector<std::string> lines = {
      "安装文件: A.DLL", "复制文件 Z:\\pkg\\A.DLL 到 C:\\Z5\\A.DLL", "", "安装完毕"};
  for (const auto& line : lines) log.AddList(Variant(line));
  std::string title, caption, text;
  RECT inner{}, edit{}, button{}, editSmall{}, buttonSmall{};
  bool readOnly = false;
  WhileShown([] { return FindWindowW(kResultWindowClass, nullptr); },
             [&](HWND window) {
               title = WindowText(window);
               caption = WindowText(GetDlgItem(window, IDOK));
               HWND txtLog = GetDlgItem(window, kResultTextId);
               text = WindowText(txtLog);
               readOnly = GetWindowLongW(txtLog, GWL_STYLE) & ES_READONLY;
               GetClientRect(window, &inner);
               edit = PlaceOf(txtLog);
               button = PlaceOf(GetDlgItem(window, IDOK));
               Picture(window, Name("result"));
               // Smaller: laid out again; minimized and restored: the same places.
               SetWindowPos(window, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
               ShowWindow(window, SW_MINIMIZE);
               ShowWindow(window, SW_RESTORE);
               editSmall = PlaceOf(txtLog);
               buttonSmall = PlaceOf(GetDlgItem(window, IDOK));
               SetForegroundWindow(window);
               Type({VK_RETURN});
             },
             [&] { log.Show(); });
  EXPECT_EQ(title, GetParam().resultTitle);
  EXPECT_EQ(caption, GetParam().okCaption);
  EXPECT_EQ(Lines(text), lines);
  EXPECT_TRUE(readOnly);
  // 75 twips are 5 pixels and 150 twips 10 at 96 dots per inch.
  EXPECT_EQ(button.right, inner.right - 5);
  EXPECT_EQ(button.bottom, inner.bottom - 10);
  EXPECT_EQ(edit.left, 5);
  EXPECT_EQ(edit.top, 5);
  EXPECT_EQ(edit.right, inner.right - 5);
  // The text's height is the button's top less 150 twips, from its own top at 75.
  EXPECT_EQ(edit.bottom, button.top - 5);
  EXPECT_LT(buttonSmall.left, button.left);
  EXPECT_LT(editSmall.right, edit.right);
  EXPECT_EQ(buttonSmall.bottom - buttonSmall.top, button.bottom - button.top);
  EXPECT_EQ(FindWindowW(kResultWindowClass, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, NativeWindows, testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NativePasswordBox, HidesWhatIsTypedAndGivesItOnEnterNothingOnEscape) {
  ASSERT_TRUE(DisplayReachable());
  test::TranslatingLocalizer lang;
  WindowFrontend ui(lang);
  bool hidden = false;
  std::optional<std::string> typed;
  WhileShown([] { return FindWindowW(kPasswordWindowClass, nullptr); },
             [&](HWND box) {
               hidden = GetWindowLongW(GetDlgItem(box, kPasswordFieldId), GWL_STYLE) & ES_PASSWORD;
               SetForegroundWindow(box);
               Type({'S', '3', 'C', VK_RETURN});
             },
             [&] { typed = ui.AskPassword("密码:"); });
  EXPECT_TRUE(hidden);
  EXPECT_EQ(typed, std::optional<std::string>("s3c"));
  std::optional<std::string> cancelled = "not asked";
  WhileShown([] { return FindWindowW(kPasswordWindowClass, nullptr); },
             [&](HWND box) {
               SetForegroundWindow(box);
               Type({'X', VK_ESCAPE});
             },
             [&] { cancelled = ui.AskPassword("密码:"); });
  EXPECT_EQ(cancelled, std::nullopt);
}

}  // namespace
}  // namespace z5

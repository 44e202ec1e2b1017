// The window front end on a private X server (Xvfb): the progress window repaints while the run
// holds the thread, the result window lists the lines in order, lays them out and closes with its
// button, and message boxes answer by their buttons. Screenshots of every window are kept in
// <build>/ui-screenshots for a look by eye.
#include "ui/window_frontend.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/run_program.h"
#include "translating_localizer.h"
#include "ui/frm_log.h"
#include "ui/frm_setup.h"
#include "ui/show_message.h"
#include "ui/wait_cursor.h"

// Last: FLTK brings in the X headers, which define names (Status, None, Bool) that the program's
// own headers and the test framework use.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "ui/fltk/plain_text.h"

// FLTK keeps its fonts, and fontconfig its caches, until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libXft.so\nleak:libX11.so\nleak:libfltk.so\n";
}

namespace z5 {
namespace {

std::string ScreenshotFolder() {
  std::string folder = test::BinaryPath("../ui-screenshots");
  mkdir(folder.c_str(), 0755);
  return folder;
}

// Runs a command line of the X tools, given at most 10 seconds; true when it succeeded.
bool Shell(const std::string& command) {
  return std::system(("timeout 10 " + command).c_str()) == 0;
}

std::string Id(Fl_Window* w) { return std::to_string(static_cast<unsigned long>(fl_xid(w))); }

// The window's pixels as the X server holds them (raw RGB), and a PNG copy in the screenshots.
std::string Capture(Fl_Window* w, const std::string& name) {
  Fl::flush();
  XSync(fl_display, False);
  std::string png = ScreenshotFolder() + "/" + name + ".png";
  EXPECT_TRUE(Shell("import -window " + Id(w) + " '" + png + "'")) << name;
  std::string pixels;
  if (FILE* p = popen(("timeout 10 import -window " + Id(w) + " rgb:-").c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) pixels.append(buf, n);
    pclose(p);
  }
  return pixels;
}

Fl_Window* FindWindow(const char* xclass) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->xclass() && std::string(w->xclass()) == xclass) return w;
  return nullptr;
}

template <typename T>
std::vector<T*> ChildrenOf(Fl_Window* w) {
  std::vector<T*> out;
  for (int i = 0; i < w->children(); ++i)
    if (auto* c = dynamic_cast<T*>(w->child(i))) out.push_back(c);
  return out;
}

// While `modal` runs, waits for the window of `xclass`, then calls `onShown` with it once. A
// watchdog closes every window after 20 seconds, so that a key that never arrives fails the test
// instead of hanging it.
void WhileShown(const char* xclass, const std::function<void(Fl_Window*)>& onShown,
                const std::function<void()>& modal) {
  struct Probe {
    const char* xclass;
    const std::function<void(Fl_Window*)>* onShown;
    bool done = false;
    bool timedOut = false;
  } probe{xclass, &onShown};
  struct Timers {
    static void Look(void* data) {
      auto* p = static_cast<Probe*>(data);
      Fl_Window* w = FindWindow(p->xclass);
      if (w && w->visible() && !w->damage()) {  // mapped and drawn
        p->done = true;
        (*p->onShown)(w);
        return;
      }
      Fl::repeat_timeout(0.05, Look, data);
    }
    static void Watchdog(void* data) {
      static_cast<Probe*>(data)->timedOut = true;
      while (Fl_Window* w = Fl::first_window()) w->hide();
    }
  };
  Fl::add_timeout(0.05, Timers::Look, &probe);
  Fl::add_timeout(20.0, Timers::Watchdog, &probe);
  modal();
  Fl::remove_timeout(Timers::Look, &probe);
  Fl::remove_timeout(Timers::Watchdog, &probe);
  EXPECT_TRUE(probe.done) << xclass << " never showed";
  EXPECT_FALSE(probe.timedOut) << xclass << " did not close";
}

class WindowFrontendTest : public testing::Test {
 protected:
  // One private X server for the tests of this process, found by -displayfd so that parallel
  // runs never share a display number.
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a test that crashed
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ASSERT_TRUE(DisplayReachable());
  }
  static void TearDownTestSuite() {
    if (fl_display) fl_close_display();
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  static pid_t xvfb_;

  test::TranslatingLocalizer lang;
};
pid_t WindowFrontendTest::xvfb_ = -1;

TEST_F(WindowFrontendTest, ProgressWindowRepaintsAtEachStatusWhileTheRunHoldsTheThread) {
  WindowFrontend ui(lang);
  frmSetup setup(ui);
  setup.Show("Z/5 PAV 安装程序");
  setup.SetStatusFont(0);
  setup.ShowStatus("正在准备安装...");
  Fl_Window* window = FindWindow("Z5Setup");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->visible());
  EXPECT_STREQ(window->label(), "Z/5 PAV 安装程序");
  auto labels = ChildrenOf<PlainText>(window);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->Text(), "正在准备安装...");
  // No event loop runs between the calls and the captures: each status change paints by itself.
  std::string first = Capture(window, "progress-preparing");
  {
    WaitCursor busy(ui);
    setup.SetProgress(1, 3);
    setup.ShowStatus("正在安装 Z5CLASSDEPLOY.DLL ");
    std::string second = Capture(window, "progress-installing");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    EXPECT_NE(first.find_first_not_of(first[0]), std::string::npos) << "a blank window";
  }
  setup.SetStatusFont(2);
  setup.ShowStatus("Installation finished");
  Capture(window, "progress-latin");
  setup.Unload();
  EXPECT_EQ(FindWindow("Z5Setup"), nullptr);
}

TEST_F(WindowFrontendTest, ResultWindowListsTheLinesInOrderAndClosesWithItsButton) {
  WindowFrontend ui(lang);
  frmLog log(ui, lang);
  log.Load();
  log.ClearList();
  const std::vector<std::string> lines = {
      "拷贝文件 C:\\Z5\\BIN\\A.DLL 时出现错误:Permission denied", "",
      "执行 SQL 脚本 B.SQL 失败: 第 3 批", "R&D @home 100%"};
  for (const auto& line : lines) log.AddList(line);
  std::string shownText, title, caption;
  bool layoutFollowed = false;
  WhileShown(
      "Z5Log",
      [&](Fl_Window* w) {
        title = w->label();
        auto texts = ChildrenOf<Fl_Text_Display>(w);
        auto buttons = ChildrenOf<Fl_Button>(w);
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(buttons.size(), 1u);
        char* text = texts[0]->buffer()->text();
        shownText = text;
        free(text);
        caption = buttons[0]->label();
        Capture(w, "result-window");
        // Larger: the button keeps its size 5 pixels from the right and 10 from the bottom.
        w->resize(w->x(), w->y(), 760, 480);
        Fl::flush();
        Fl_Button* ok = buttons[0];
        Fl_Text_Display* txt = texts[0];
        layoutFollowed = ok->x() == 760 - ok->w() - 5 && ok->y() == 480 - ok->h() - 10 &&
                         txt->x() == 5 && txt->y() == 5 && txt->w() == 750 &&
                         txt->h() == ok->y() - 10;
        Capture(w, "result-window-resized");
        // The user clicks the button.
        std::string click = "xdotool mousemove --window " + Id(w) + " " +
                            std::to_string(ok->x() + ok->w() / 2) + " " +
                            std::to_string(ok->y() + ok->h() / 2) + " click 1";
        EXPECT_TRUE(Shell(click));
      },
      [&] { log.Show(); });
  EXPECT_EQ(title, "安装结果");
  EXPECT_EQ(caption, "确定(&O)");
  EXPECT_EQ(shownText,
            "拷贝文件 C:\\Z5\\BIN\\A.DLL 时出现错误:Permission denied\n\n"
            "执行 SQL 脚本 B.SQL 失败: 第 3 批\nR&D @home 100%");
  EXPECT_TRUE(layoutFollowed);
  EXPECT_EQ(FindWindow("Z5Log"), nullptr);
}

TEST_F(WindowFrontendTest, ResultWindowClosesWithReturnAndUsesTheLoadersFont) {
  lang.table = {{"安装结果", "Install result"}, {"确定(&O)", "&OK"}};
  WindowFrontend ui(lang);
  frmLog log(ui, lang, [](FormWindow& w) { w.SetFont({"Tahoma", 12, std::nullopt}); });
  log.AddList("Copy of A.DLL failed");
  int textSize = 0;
  std::string caption;
  WhileShown(
      "Z5Log",
      [&](Fl_Window* w) {
        textSize = ChildrenOf<Fl_Text_Display>(w)[0]->textsize();
        caption = ChildrenOf<Fl_Button>(w)[0]->label();
        Capture(w, "result-window-translated");
        EXPECT_TRUE(Shell("xdotool windowfocus --sync " + Id(w) + " key Return"));
      },
      [&] { log.Show(); });
  EXPECT_EQ(caption, "&OK");
  EXPECT_EQ(textSize, 16);  // 12 points at 96 pixels per inch
}

TEST_F(WindowFrontendTest, MessageBoxesAnswerByTheirButtons) {
  WindowFrontend ui(lang);
  using namespace msgbox;
  struct Case {
    int style;
    const char* key;
    int answer;
    std::vector<std::string> captions;
    const char* shot;
  } cases[] = {
      {kYesNo | kQuestion, "n", kNo, {"是(&Y)", "否(&N)"}, "message-question"},
      {kYesNoCancel | kExclamation | kDefaultButton2,
       "Return",
       kNo,
       {"是(&Y)", "否(&N)", "取消(&C)"},
       "message-exclamation"},
      {kOkCancel | kCritical, "Escape", kCancel, {"确定(&O)", "取消(&C)"}, "message-critical"},
      {kOkOnly | kInformation, "Return", kOk, {"确定(&O)"}, "message-information"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> captions;
    std::string title;
    int answer = 0;
    WhileShown(
        "Z5Message",
        [&](Fl_Window* w) {
          title = w->label();
          for (auto* b : ChildrenOf<Fl_Button>(w)) captions.push_back(b->label());
          Capture(w, c.shot);
          EXPECT_TRUE(Shell("xdotool windowfocus --sync " + Id(w) + " key " + c.key));
        },
        [&] {
          answer = ShowMessage(ui, lang,
                               "目标文件 C:\\Z5\\BIN\\A.DLL 已存在。\r\n是否用较旧的文件替换它？",
                               c.style);
        });
    EXPECT_EQ(answer, c.answer) << c.shot;
    EXPECT_EQ(captions, c.captions) << c.shot;
    EXPECT_EQ(title, "Vorante提示");
  }
}

TEST_F(WindowFrontendTest, PasswordIsTypedIntoAHiddenField) {
  WindowFrontend ui(lang);
  std::optional<std::string> password;
  WhileShown(
      "Z5Message",
      [&](Fl_Window* w) {
        EXPECT_TRUE(Shell("xdotool windowfocus --sync " + Id(w) + " type 's3cret'"));
        Fl::add_timeout(
            0.3,
            [](void* d) {
              auto* win = static_cast<Fl_Window*>(d);
              Capture(win, "password");
              Shell("xdotool windowfocus --sync " + Id(win) + " key Return");
            },
            w);
      },
      [&] { password = ui.AskPassword("请输入密码:"); });
  ASSERT_TRUE(password);
  EXPECT_EQ(*password, "s3cret");
}

}  // namespace
}  // namespace z5

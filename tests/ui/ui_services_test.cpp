// The small services of the install run: the hourglass guard, the titled message box and the
// progress window's handle.
#include <gtest/gtest.h>

#include <memory>

#include "support/fakes.h"
#include "translating_localizer.h"
#include "ui/frm_setup.h"
#include "ui/show_message.h"
#include "ui/wait_cursor.h"

namespace z5 {
namespace {

TEST(WaitCursor, ShowsTheBusyPointerWhileItLives) {
  test::ScriptedFrontend ui;
  {
    WaitCursor busy(ui);
    EXPECT_EQ(ui.busyChanges, std::vector<bool>{true});
  }
  EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
}

TEST(WaitCursor, TwoGuardsEachCountOnlyTheirOwn) {
  test::ScriptedFrontend ui;
  auto first = std::make_unique<WaitCursor>(ui);
  auto second = std::make_unique<WaitCursor>(ui);
  first.reset();  // the pointer is back to normal although the second guard still lives
  EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, true, false}));
  second.reset();
  EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, true, false, false}));
}

TEST(WaitCursor, IgnoresAFrontEndThatFails) {
  struct Failing : test::ScriptedFrontend {
    void SetBusy(bool) override { throw std::runtime_error("no pointer"); }
  } ui;
  EXPECT_NO_THROW({ WaitCursor busy(ui); });
}

TEST(ShowMessage, IsTitledWithTheLocalisedNoticeAndReturnsTheButton) {
  test::ScriptedFrontend ui;
  test::TranslatingLocalizer lang;
  lang.table = {{"Vorante提示", "Vorante notice"}};
  ui.answers = {msgbox::kNo};
  EXPECT_EQ(ShowMessage(ui, lang, "替换吗？", msgbox::kYesNo | msgbox::kQuestion), msgbox::kNo);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Vorante notice");
  EXPECT_EQ(ui.messages[0].text, "替换吗？");
  EXPECT_EQ(ui.messages[0].style, 36);
}

TEST(frmSetup, ShowsStatusesAndUnloadsOnce) {
  test::ScriptedFrontend ui;
  {
    frmSetup setup(ui);
    EXPECT_EQ(setup.lblMessage(), "Message");
    setup.Show("Z/5 PAV 安装程序");
    EXPECT_TRUE(ui.progressShown);
    EXPECT_EQ(ui.progressTitle, "Z/5 PAV 安装程序");
    setup.ShowStatus("正在准备安装...");
    setup.SetProgress(1, 3);
    setup.ShowStatus("正在安装 A.DLL ");
    EXPECT_EQ(setup.lblMessage(), "正在安装 A.DLL ");
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"正在准备安装...", "正在安装 A.DLL "}));
    EXPECT_EQ(ui.progress, std::make_pair(1, 3));
    setup.Unload();
    EXPECT_FALSE(ui.progressShown);
    ui.progressShown = true;  // a second unload, and the destructor, leave the front end alone
    setup.Unload();
  }
  EXPECT_TRUE(ui.progressShown);
}

}  // namespace
}  // namespace z5

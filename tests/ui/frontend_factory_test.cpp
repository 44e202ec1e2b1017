// Choosing the front end, and the answer to questions that cannot be asked, in every front end.
#include "ui/frontend_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/frontend.h"
#include "support/run_program.h"

namespace z5 {
namespace {

using test::ProgramResult;

// The value is trimmed and compared without regard to case. gui needs a display and falls back to
// Console without one, while console and silent are taken as given whatever the display. An empty
// value picks Window or Console from the display alone.
TEST(FrontendChoice, ByZ5UiAndTheDisplay) {
  struct Case {
    const char* ui;
    bool display;
    FrontendKind kind;
  } cases[] = {
      {"", true, FrontendKind::Window},
      {"", false, FrontendKind::Console},
      {"gui", true, FrontendKind::Window},
      {"GUI", true, FrontendKind::Window},
      {"gui", false, FrontendKind::Console},
      {"console", true, FrontendKind::Console},
      {" Console ", false, FrontendKind::Console},
      {"silent", true, FrontendKind::Silent},
      {"silent", false, FrontendKind::Silent},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseFrontend(c.ui, c.display), c.kind) << c.ui;
  try {
    // A misspelt value is not matched to the nearest name; it throws invalid_argument with a
    // message that names the variable, the value and the three accepted names.
    ChooseFrontend("slient", true);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Z5_UI=slient: the front end must be gui, console or silent");
  }
}

// Only yes and no are accepted, in any case; an empty value counts as no, and abbreviations or
// digits throw.
TEST(FrontendChoice, UnattendedAnswer) {
  EXPECT_TRUE(ParseUnattendedAnswer("yes"));
  EXPECT_TRUE(ParseUnattendedAnswer("YES"));
  EXPECT_FALSE(ParseUnattendedAnswer("no"));
  EXPECT_FALSE(ParseUnattendedAnswer(""));
  EXPECT_THROW(ParseUnattendedAnswer("y"), std::invalid_argument);
  EXPECT_THROW(ParseUnattendedAnswer("1"), std::invalid_argument);
}

// Runs the script helper without a controlling terminal (a new session), standard input empty.
ProgramResult RunDetached(const std::vector<std::string>& script,
                          const std::map<std::string, std::string>& env) {
  // setsid -w starts the helper in a new session, detached from any terminal, and waits for it, so
  // the exit code returned is the helper's own.
  std::vector<std::string> args{"-w", test::BinaryPath("helpers/ui_script")};
  args.insert(args.end(), script.begin(), script.end());
  return test::RunProgram("/usr/bin/setsid", args, env);
}

// The style 36 after ask is the value the ShowMessage test gets from kYesNo | kQuestion, so the
// expected answers are 6 for yes and 7 for no.
const std::vector<std::string> kRun = {"progress",
                                       "Z/5 PAV 安装程序",
                                       "font",
                                       "0",
                                       "status",
                                       "正在准备安装...",
                                       "count",
                                       "1",
                                       "3",
                                       "busy",
                                       "status",
                                       "正在安装 A.DLL ",
                                       "ask",
                                       "36",
                                       "替换吗？",
                                       "idle",
                                       "status",
                                       "安装完毕",
                                       "hide",
                                       "line",
                                       "A.DLL 拷贝失败",
                                       "results"};

TEST(SilentFrontend, PrintsNothingAndAnswersFromZ5Answer) {
  struct Case {
    const char* answer;
    const char* expected;
  } cases[] = {{"yes", "answer=6\n"}, {"no", "answer=7\n"}, {"", "answer=7\n"}};
  for (const Case& c : cases) {
    // Only the answer reaches standard output, and standard error stays empty; an empty Z5_ANSWER
    // is taken as no.
    ProgramResult r = RunDetached(kRun, {{"Z5_UI", "silent"}, {"Z5_ANSWER", c.answer}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.answer;
    EXPECT_EQ(r.err, "");
  }
  // Other button sets: yes is OK, Retry or Ignore; no is Cancel or Abort.
  ProgramResult r =
      RunDetached({"ask", "1", "q", "ask", "2", "q", "ask", "5", "q", "password", "p"},
                  {{"Z5_UI", "silent"}, {"Z5_ANSWER", "yes"}});
  // With yes, styles 1, 2 and 5 answer as UnattendedAnswerOf does for kOkCancel, kAbortRetryIgnore
  // and kRetryCancel, and the password prompt gets no password.
  EXPECT_EQ(r.out, "answer=1\nanswer=5\nanswer=4\npassword=none\n");
  // With Z5_ANSWER unset every question takes the no answer, and style 0, with its single button,
  // answers that button.
  r = RunDetached({"ask", "1", "q", "ask", "2", "q", "ask", "3", "q", "ask", "0", "q"},
                  {{"Z5_UI", "silent"}});
  EXPECT_EQ(r.out, "answer=2\nanswer=3\nanswer=7\nanswer=1\n");
}

TEST(ConsoleFrontend, WithoutATerminalAnswersAsSilentDoesAndSaysSo) {
  for (const char* answer : {"yes", "no"}) {
    // Without a terminal the console front end cannot read a reply, so it takes the answer from
    // Z5_ANSWER and prints the question with the chosen caption after the arrow.
    ProgramResult r = RunDetached(kRun, {{"Z5_UI", "console"}, {"Z5_ANSWER", answer}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    bool yes = std::string(answer) == "yes";
    EXPECT_NE(r.out.find(yes ? "answer=6\n" : "answer=7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[?] Vorante提示\n替换吗？\n-> " + std::string(yes ? "是(Y)" : "否(N)")),
              std::string::npos)
        << r.out;
    // The result window's lines, after its title.
    EXPECT_NE(r.out.find("安装结果\nA.DLL 拷贝失败\n"), std::string::npos) << r.out;
    // Plain status lines on standard error, with the count once it is known.
    EXPECT_EQ(r.err, "Z/5 PAV 安装程序\n正在准备安装...\n[1/3] 正在安装 A.DLL \n[1/3] 安装完毕\n");
  }
}

TEST(ConsoleFrontend, IsUsedWhenNoDisplayCanBeReached) {
  // gui with an empty DISPLAY prints a notice on standard error and goes on with the console front
  // end, answering no because Z5_ANSWER is unset.
  ProgramResult r = RunDetached({"ask", "4", "q"}, {{"Z5_UI", "gui"}, {"DISPLAY", ""}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Z5_UI=gui: no display can be reached"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("answer=7"), std::string::npos);
  // With Z5_UI unset, falling back from a display that cannot be reached gives no notice: standard
  // error stays empty, and the yes answer is still used.
  r = RunDetached({"ask", "4", "q"}, {{"Z5_UI", ""}, {"DISPLAY", ":987"}, {"Z5_ANSWER", "yes"}});
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("answer=6"), std::string::npos);
}

TEST(FrontendChoice, UnknownValuesStopWithAClearError) {
  ProgramResult r = RunDetached({"ask", "4", "q"}, {{"Z5_UI", "windows"}});
  // Exit code 2 marks a bad setting, and standard output stays empty because no question is asked.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Z5_UI=windows: the front end must be gui, console or silent"),
            std::string::npos);
  // A bad Z5_ANSWER is rejected the same way even under silent, with the variable and its value in
  // the message.
  r = RunDetached({"ask", "4", "q"}, {{"Z5_UI", "silent"}, {"Z5_ANSWER", "maybe"}});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Z5_ANSWER=maybe"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace z5

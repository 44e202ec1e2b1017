// The overwrite policy of clsFile's copy to the target folder: every code with a missing, an
// older, a read-only, a newer, an equally old and a locked target, and both answers to the
// question.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "deploy/install_run.h"

namespace z5::test {
namespace {

using Steps = std::vector<std::pair<std::string, bool>>;
namespace fs = std::filesystem;

enum class Target { kMissing, kOlder, kReadOnlyOlder, kEqual, kNewer, kLocked, kNoFolder };

constexpr time_t kSourceTime = 1800000000;

void SetTime(const std::string& host, time_t t) {
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << host;
}

TEST(ClsFileCopy, TheOverwritePolicyDecidesAndEveryDecisionIsLogged) {
  const std::string yes = "目标文件已存在，用户选择覆盖原文件";
  const std::string no = "目标文件已存在，用户选择不覆盖原文件。复制放弃";
  const std::string keep = "目标文件已存在且配置文件设定不覆盖原文件。复制放弃";
  const std::string newer = "源文件较目标文件新，将用源文件覆盖目标文件";
  const std::string older = "目标文件较源文件新，复制放弃";
  struct Case {
    int code;
    Target target;
    std::optional<int> answer;  // the question asked, and its answer
    std::optional<std::string> logged;
    bool copied;
    std::string failure;  // what the outcome says after "复制文件到目标路径时出现错误:"
  } cases[] = {
      {0, Target::kOlder, msgbox::kYes, yes, true, ""},
      {0, Target::kReadOnlyOlder, msgbox::kNo, no, false, no + " "},
      {0, Target::kNewer, msgbox::kCancel, no, false, no + " "},  // only Yes is consent
      // A question that cannot be shown is no consent.
      {0, Target::kOlder, ScriptedFrontend::kCannotShow, no, false, no + " "},
      {0, Target::kMissing, std::nullopt, std::nullopt, true, ""},
      {1, Target::kReadOnlyOlder, std::nullopt, std::nullopt, true, ""},
      {4, Target::kNewer, std::nullopt, std::nullopt, true, ""},
      {2, Target::kReadOnlyOlder, std::nullopt, keep, false, keep + " "},
      {2, Target::kMissing, std::nullopt, std::nullopt, true, ""},
      {3, Target::kOlder, std::nullopt, newer, true, ""},
      {3, Target::kEqual, std::nullopt, older, false, older + " "},
      {3, Target::kNewer, std::nullopt, older, false, older + " "},
      {1, Target::kLocked, std::nullopt, std::nullopt, false, "(32)"},
      {1, Target::kNoFolder, std::nullopt, std::nullopt, false, "No such file or directory"},
  };
  InstallRun run;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "R" + std::to_string(i) + ".TXT";
    const std::string folder =
        cases[i].target == Target::kNoFolder ? "C:\\Z5\\CLIENT\\NEW\\" : "C:\\Z5\\CLIENT\\";
    run.WriteFile(std::string("C:\\PKG\\") + name, "source " + name);
    SetTime(run.Host(std::string("C:\\PKG\\") + name), kSourceTime);
    run.Entry(name, {{"SetupType", "FILE"},
                     {"SourcePath", "%APP%\\"},
                     {"TargetPath", folder},
                     {"SourceName", name},
                     {"OverWrite", std::to_string(cases[i].code)}});
  }
  run.WriteList();

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const std::string name = "R" + std::to_string(i) + ".TXT";
    const std::string source = std::string("C:\\PKG\\") + name;
    const std::string target =
        (c.target == Target::kNoFolder ? "C:\\Z5\\CLIENT\\NEW\\" : "C:\\Z5\\CLIENT\\") + name;
    const std::string host = run.Host(target);
    if (c.target != Target::kMissing && c.target != Target::kNoFolder) {
      run.WriteFile(target, "old target");
      SetTime(host, c.target == Target::kOlder || c.target == Target::kReadOnlyOlder
                        ? kSourceTime - 60
                    : c.target == Target::kNewer ? kSourceTime + 60
                                                 : kSourceTime);
      if (c.target == Target::kReadOnlyOlder) chmod(host.c_str(), 0444);
    }
    int lock = -1;
    if (c.target == Target::kLocked) {
      lock = open(host.c_str(), O_RDONLY);
      ASSERT_EQ(flock(lock, LOCK_EX), 0);
    }
    const size_t asked = run.t.ui.messages.size();
    if (c.answer) run.t.ui.answers.push_back(*c.answer);

    clsFile f(run.services);
    f.File(name);
    f.PackID(run.packId);
    run.Forget();
    f.Install(run.changed);
    if (lock >= 0) close(lock);

    Steps expected{{"安装文件: " + name, true}};
    if (c.logged) expected.emplace_back(*c.logged, false);
    if (c.copied) {
      expected.emplace_back("复制文件 " + source + " 到 " + target, true);
      expected.emplace_back("安装文件 " + target + " 完成", false);
    }
    if (!c.copied) {
      ASSERT_EQ(run.t.steps.steps.size(), expected.size() + 1);
      const auto& [line, listed] = run.t.steps.steps.back();
      EXPECT_TRUE(listed);
      const std::string head = "安装文件 " + target + " 时出现错误: 复制文件到目标路径时出现错误:";
      EXPECT_EQ(line.rfind(head, 0), 0u) << line;
      EXPECT_NE(line.find(c.failure, head.size()), std::string::npos) << line;
      run.t.steps.steps.pop_back();
    }
    EXPECT_EQ(run.t.steps.steps, expected);
    EXPECT_EQ(run.t.ui.messages.size(), asked + (c.answer ? 1 : 0));
    EXPECT_EQ(run.Scopes().front(),
              std::string("Z5PAVInstall.clsFile.Install ") + (c.copied ? "0" : "1"));

    if (c.target == Target::kNoFolder) {
      EXPECT_FALSE(fs::exists(fs::path(host).parent_path()));  // no folder is made
    } else {
      EXPECT_EQ(ReadText(host), c.copied ? "source " + name : std::string("old target"));
      // Made writable before the policy, also when the copy was then abandoned.
      struct stat st {};
      ASSERT_EQ(stat(host.c_str(), &st), 0);
      EXPECT_TRUE(st.st_mode & S_IWUSR);
      if (c.copied) {
        EXPECT_EQ(st.st_mtime, kSourceTime);
      }
    }
    // The knowledge base holds the package's file whatever happened at the target.
    EXPECT_EQ(run.ReadFile(std::string(kKnowledgeBase) + "\\" + name), "source " + name);
  }
}

TEST(ClsFileCopy, TheQuestionShowsBothFilesSizesAndTimes) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\Q.TXT", "abc");
  SetTime(run.Host("C:\\PKG\\Q.TXT"), kSourceTime);
  run.WriteFile("C:\\Z5\\CLIENT\\Q.TXT", "12345");
  SetTime(run.Host("C:\\Z5\\CLIENT\\Q.TXT"), kSourceTime - 3600);
  run.Entry("Q", {{"SetupType", "FILE"},
                  {"SourcePath", "%APP%"},
                  {"TargetPath", "%VXPRODUCT%"},
                  {"SourceName", "Q.TXT"}});
  run.WriteList();
  run.t.ui.answers.push_back(msgbox::kNo);
  run.Install("Q");
  ASSERT_EQ(run.t.ui.messages.size(), 1u);
  const ShownMessage& m = run.t.ui.messages[0];
  EXPECT_EQ(m.text,
            "文件 C:\\Z5\\CLIENT\\Q.TXT 已经存在。\r\n\r\n\r\n是否将现有文件  5 字节，修改时间: " +
                DateTime::FromTimeT(kSourceTime - 3600).GeneralText() +
                " \r\n\r\n 替换为： 3 字节，修改时间: " +
                DateTime::FromTimeT(kSourceTime).GeneralText() + "  ？");
  EXPECT_EQ(m.style, msgbox::kYesNo | msgbox::kQuestion);
  EXPECT_EQ(m.title, "确认文件替换");
}

// Both copies that replace a file, the one to the target and the one into the knowledge base,
// write a new file and rename it over the old one: a crash or a power cut in the middle leaves
// the old file whole. Seen from outside: the file at the path is a new one (another inode), and
// a reader that opened the old file before still reads the old content, never a cut one.
TEST(ClsFileCopy, ReplacingAFileIsARenameOfAWholeNewFile) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\R.DLL", "new content");
  run.Entry("R", {{"SetupType", "FILE"},
                  {"SourcePath", "%APP%"},
                  {"TargetPath", "%VXPRODUCT%"},
                  {"SourceName", "R.DLL"},
                  {"OverWrite", "1"}});
  run.WriteList();
  const std::string target = run.Host("C:\\Z5\\CLIENT\\R.DLL");
  const std::string archived = run.Host(std::string(kKnowledgeBase) + "\\R.DLL");
  struct Old {
    std::string host;
    int fd = -1;
    ino_t inode = 0;
  } olds[] = {{target}, {archived}};
  for (Old& old : olds) {
    WriteText(old.host, "old");
    old.fd = open(old.host.c_str(), O_RDONLY);
    ASSERT_GE(old.fd, 0) << old.host;
    struct stat st {};
    ASSERT_EQ(fstat(old.fd, &st), 0);
    old.inode = st.st_ino;
  }
  run.Install("R");
  for (Old& old : olds) {
    SCOPED_TRACE(old.host);
    EXPECT_EQ(ReadText(old.host), "new content");
    struct stat st {};
    ASSERT_EQ(stat(old.host.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, old.inode);
    char buf[16] = {};
    EXPECT_EQ(pread(old.fd, buf, sizeof buf, 0), 3);
    EXPECT_EQ(std::string(buf), "old");
    close(old.fd);
  }
}

}  // namespace
}  // namespace z5::test

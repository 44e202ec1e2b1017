// z5machine init, run as the administrator runs it.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

TEST(Z5MachineInit, MakesAMachineWhoseSystemFolderResolves) {
  test::TempDir dir;
  // RunProgram starts the built z5machine binary with "init" and a folder "m" that does not exist
  // yet; on failure the assertion prints the tool's stderr.
  auto r = test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "m"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto machine = Machine::Open(dir / "m");
  // The lower-case Windows path must resolve to the mixed-case host folder that init created under
  // drive_c, and that folder must exist on the host.
  EXPECT_EQ(machine->HostOf("c:\\windows\\system32"), dir / "m/drive_c/Windows/system32");
  EXPECT_TRUE(test::HostExists(dir / "m/drive_c/Windows/system32"));
}

TEST(Z5MachineInit, RefusesAFolderThatIsNotEmpty) {
  test::TempDir dir;
  // One file is enough to make the folder non-empty; the refusal must come before machine.ini is
  // written.
  test::WriteText(dir / "m/keep", "x");
  auto r = test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "m"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("not empty"), std::string::npos) << r.err;
  EXPECT_FALSE(test::HostExists(dir / "m/machine.ini"));
}

TEST(Z5MachineInit, TakesACodePage) {
  test::TempDir dir;
  auto r =
      test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "m", "--code-page", "65001"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Machine::Open(dir / "m")->Ansi().IsUtf8());
  // Code page 4 is refused, and the message must name the code page.
  r = test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "n", "--code-page", "4"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("code page"), std::string::npos);
}

}  // namespace
}  // namespace z5

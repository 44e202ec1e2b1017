// The run with an install list that is a FIFO (Linux: FIFOs made with mkfifo).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "driver/driver_run.h"
#include "driver/mod_main.h"
#include "driver/run_report.h"
#include "support/fifo_watch.h"

namespace z5::test {
namespace {

const char* kList = "C:\\PKG\\Z5PAVINSTALL.LST";

// A list that is a FIFO would hold the run until some other process writes to it: the list named
// on the command line, the one beside the program (read for the edition) and the run report's
// reading of the list leave it unopened, and the run refuses it as an invalid list.
TEST(ModMainTest, AListThatIsAFifoIsRefusedUnopened) {
  DriverRun run(kList);
  run.Middleware();
  std::filesystem::create_directories(run.t.machine.Host("C:\\PKG"));
  std::filesystem::create_directories(run.t.machine.Host(kAppFolder));
  const std::string beside = std::string(kAppFolder) + "\\Z5PAVINSTALL.LST";
  FifoWatch watch({run.t.machine.Host(kList), run.t.machine.Host(beside)});

  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kListInvalid));
  const std::string message = "没有读取到格式正确的安装配置文件，安装无法进行";
  EXPECT_EQ(run.Steps(),
            (std::vector<std::string>{
                "Read Config File : " + std::string(kList), "Read Failed : " + message,
                "安装配置文件 " + std::string(kList) + " 是管道（FIFO），不是普通文件"}));
  ASSERT_EQ(run.session.login->calls.size(), 1u);
  EXPECT_EQ(run.session.login->calls[0].edition, "QRC");

  const std::string reportFile = run.t.machine.Host("C:\\REPORT.JSON");
  RunReport report(reportFile);
  EXPECT_TRUE(
      report.Write(static_cast<int>(RunExit::kListInvalid), run.services, run.state, kList, ""));
  const nlohmann::json written = nlohmann::json::parse(ReadText(reportFile));
  EXPECT_TRUE(written["entries"].empty());
  EXPECT_EQ(watch.Opened(), 0) << "a FIFO was opened (and would have held the run)";
}

}  // namespace
}  // namespace z5::test

// The administrator test: true exactly for a user who can write the machine's HKEY_LOCAL_MACHINE,
// and nothing left behind either way.
#include "platform/is_administrator.h"

#include <gtest/gtest.h>

#include "platform/machine_registry_setup.h"
#include "platform/registry_store.h"
#include "support/at_once.h"
#include "support/fakes.h"

namespace z5 {
namespace {

constexpr char kServices[] = "SYSTEM\\CurrentControlSet\\Services";

TEST(IsAdministrator, TrueForAUserWhoCanWriteTheHiveAndLeavesNothing) {
  test::TestMachine machine;
  ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
  std::string hive = machine.Get().HostFile("registry/HKLM.reg");
  std::string before = test::ReadText(hive);
  EXPECT_TRUE(IsAdministrator(machine.Get()));
  EXPECT_EQ(test::ReadText(hive), before);
}

TEST(IsAdministrator, TrueOnAMachineWhoseHiveIsStillEmpty) {
  test::TestMachine machine;
  EXPECT_TRUE(IsAdministrator(machine.Get()));
  std::vector<std::string> names;
  EXPECT_EQ(RegistryStore::ForMachine(machine.Get())
                ->ValueNames(regroot::kLocalMachine, kServices, names),
            0);
  EXPECT_TRUE(names.empty());
}

TEST(IsAdministrator, FalseForAUserWhoCannotWriteTheHive) {
  test::TestMachine machine;
  ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
  std::string hive = machine.Get().HostFile("registry/HKLM.reg");
  std::string before = test::ReadText(hive);
  test::OpenToAll(hive);
  EXPECT_EQ(test::RunUnprivileged([&] { return IsAdministrator(machine.Get()) ? 1 : 0; }), 0);
  EXPECT_EQ(test::ReadText(hive), before);
  EXPECT_EQ(test::ReadText(hive).find("\"Z5\""), std::string::npos);
}

// Runs that test at the same moment write and delete the same value; another run's delete must not
// make an administrator's run a refused one.
TEST(IsAdministrator, RunsAtTheSameMomentAreAllAdministrators) {
  test::TestMachine machine;
  ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
  constexpr int kTests = 40;
  std::vector<int> refused = test::RunAtOnce(4, [&](int) {
    int count = 0;
    for (int i = 0; i < kTests; ++i) count += IsAdministrator(machine.Get()) ? 0 : 1;
    return count;
  });
  EXPECT_EQ(refused, std::vector<int>(4, 0));
  EXPECT_EQ(test::ReadText(machine.Get().HostFile("registry/HKLM.reg")).find("\"Z5\""),
            std::string::npos);
}

}  // namespace
}  // namespace z5

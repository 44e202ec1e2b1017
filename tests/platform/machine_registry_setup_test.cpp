// What a machine's set-up writes into its registry: everything on a fresh machine, and on a
// machine whose registry holds some of it already (as the host's does on Windows) only what is
// missing, so that the system's values and an administrator's settings stay.
#include "platform/machine_registry_setup.h"

#include <gtest/gtest.h>

#include "components/registry_class_lookup.h"
#include "components/vx_log_trace.h"
#include "platform/registry_machine_reader.h"
#include "platform/registry_store.h"
#include "support/fakes.h"

namespace z5 {
namespace {

constexpr char kProductOptions[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(MachineRegistrySetup, AddsWhatIsMissingAndKeepsTheKeysThatAreThere) {
  test::TestMachine machine;
  auto store = RegistryStore::ForMachine(machine.Get());
  const CodePage& ansi = store->Ansi();
  auto set = [&](const std::string& key, RegValue value) {
    ASSERT_EQ(store->CreateKey(regroot::kLocalMachine, key), 0);
    ASSERT_EQ(store->SetValue(regroot::kLocalMachine, key, std::move(value)), 0);
  };
  // The system's product type and folders, a class that the system registers itself, and a trace
  // switch that an administrator turned on.
  set(kProductOptions, TextValue("ProductType", regtype::kSz, "WinNT", ansi));
  set(kCurrentVersion, TextValue("ProgramFilesDir", regtype::kSz, "D:\\Programs", ansi));
  set(ClassKeyPath("ComAdmin.COMAdminCatalog"),
      TextValue("", regtype::kSz, "COM+ administration catalog", ansi));
  set("SOFTWARE\\VORANTE\\VXLogMsg", DwordValue(kTraceSwitchValue, 1));

  ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
  MachineRegistryReader reader(store);
  auto read = [&](const std::string& key, const char* name) {
    return reader.Read(std::string(kLocalMachineName) + "\\" + key, name, "(missing)");
  };
  EXPECT_EQ(read(kProductOptions, "ProductType"), "WinNT");
  EXPECT_EQ(read(kCurrentVersion, "ProgramFilesDir"), "D:\\Programs");
  EXPECT_EQ(read(kCurrentVersion, "CommonFilesDir"), "(missing)")
      << "a key that is there is the system's whole";
  EXPECT_EQ(read(ClassKeyPath("ComAdmin.COMAdminCatalog"), ""), "COM+ administration catalog");
  EXPECT_EQ(read("SOFTWARE\\VORANTE\\VXLogMsg", kTraceSwitchValue), "1");
  for (const std::string& progId : BuiltinProgIds()) {
    if (progId == "ComAdmin.COMAdminCatalog") continue;
    EXPECT_EQ(read(ClassKeyPath(progId), ""), progId);
  }

  // On a fresh machine everything is written.
  test::TestMachine fresh;
  ASSERT_TRUE(InitMachineRegistry(fresh.Get(), false));
  MachineRegistryReader freshReader(fresh.Get());
  EXPECT_EQ(
      freshReader.Read(std::string(kLocalMachineName) + "\\" + kProductOptions, "ProductType", ""),
      "ServerNT");
  EXPECT_EQ(
      freshReader.Read(
          std::string(kLocalMachineName) + "\\" + ClassKeyPath("ComAdmin.COMAdminCatalog"), "", ""),
      "ComAdmin.COMAdminCatalog");
}

}  // namespace
}  // namespace z5

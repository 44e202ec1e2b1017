// The built-in diagnostic log "VXLogMsg.Log": off unless switched on, then one line per scope
// start and end in the machine's trace file, which every user's run can write.
#include "components/vx_log_trace.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "components/registry_class_lookup.h"
#include "platform/log_bridge.h"
#include "platform/machine_registry_setup.h"
#include "platform/registry_machine_reader.h"
#include "platform/registry_store.h"
#include "platform/text.h"
#include "support/fakes.h"
#include "support/scoped_env.h"

namespace z5 {
namespace {

// Each test gets its own TestMachine. Two inputs decide whether tracing is on: the registry switch
// that this fixture writes, and the Z5_TRACE variable.
class VXLogTrace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitMachineRegistry(machine.Get(), false)); }
  // Writes the switch as a DWORD under the machine-wide VXLogMsg key. Any SetValue result other
  // than 0 fails the test.
  void SwitchInRegistry(uint32_t on) {
    ASSERT_EQ(RegistryStore::ForMachine(machine.Get())
                  ->SetValue(regroot::kLocalMachine, "SOFTWARE\\VORANTE\\VXLogMsg",
                             DwordValue(kTraceSwitchValue, on)),
              0);
  }
  std::string TracePath() const { return machine.Get().HostFile(kTraceFile); }
  // When the file ends with a newline, splitting leaves an empty last piece. Dropping it makes the
  // count equal the written lines, two for each start and end pair.
  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines = Split(test::ReadText(TracePath()), '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  bool Enabled() {
    return VXLogMsgTraceFile(machine.Get(), MachineRegistryReader(machine.Get())).IsEnabled();
  }
  test::TestMachine machine;
  // Gives Z5_TRACE no value for the whole test, so until a test sets it, only the registry switch
  // decides.
  test::ScopedEnv noTrace{"Z5_TRACE", nullptr};
};

TEST_F(VXLogTrace, OffUnlessTheRegistryOrZ5TraceTurnsItOn) {
  EXPECT_FALSE(Enabled());
  SwitchInRegistry(1);
  EXPECT_TRUE(Enabled());
  {
    // The variable wins over the registry both ways: "0" turns tracing off while the registry says
    // 1, and below, "1" turns it on while the registry says 0.
    test::ScopedEnv off("Z5_TRACE", "0");
    EXPECT_FALSE(Enabled());
  }
  SwitchInRegistry(0);
  test::ScopedEnv on("Z5_TRACE", "1");
  EXPECT_TRUE(Enabled());
}

TEST_F(VXLogTrace, WritesOneLinePerScopeStartAndEnd) {
  SwitchInRegistry(1);
  VXLogMsgTraceFile log(machine.Get(), MachineRegistryReader(machine.Get()));
  int32_t outer = log.LogStart("Z5PAVInstall.clsFile.Install");
  int32_t inner = log.LogStart("Z5PAVInstall.clsFile.Copy\nNow");
  EXPECT_NE(outer, inner);
  log.LogEnd(inner, 1);
  log.LogEnd(outer, 0);
  // A handle that no LogStart returned still writes a line, which is why two starts and three ends
  // make five lines.
  log.LogEnd(77, 0);
  std::vector<std::string> lines = TraceLines();
  ASSERT_EQ(lines.size(), 5u);
  const struct {
    size_t line;
    std::string text;
  } expected[] = {
      {0, "start " + std::to_string(outer) + " Z5PAVInstall.clsFile.Install"},
      {1, "start " + std::to_string(inner) + " Z5PAVInstall.clsFile.Copy Now"},
      {2, "end " + std::to_string(inner) + " Z5PAVInstall.clsFile.Copy Now kind 1 (error path) "},
      {3, "end " + std::to_string(outer) + " Z5PAVInstall.clsFile.Install kind 0 (normal) "},
      {4, "end 77 (no such scope)"},
  };
  // The check uses find, not equality: each expected text need only appear inside its line, and
  // the end lines carry more after it.
  for (const auto& e : expected)
    EXPECT_NE(lines[e.line].find(e.text), std::string::npos) << lines[e.line];
  EXPECT_TRUE(EndsWith(lines[2], " ms")) << lines[2];
}

TEST_F(VXLogTrace, TheBridgeTracesOnlyWhileTheComponentIsRegistered) {
  test::ScopedEnv on("Z5_TRACE", "1");
  ComponentFactory factory(MachineClassLookup(machine.Get()));
  AddVXLogBuiltin(factory, machine.Get());
  ErrRecord err;
  {
    modVXLogMsg bridge(factory, err);
    DiagnosticScope scope(bridge, "Z5PAVInstall.modMain.InstallWork");
    EXPECT_NE(scope.Handle(), 0);
    scope.Done();
  }
  EXPECT_EQ(TraceLines().size(), 2u);
  // With the component's class key deleted, a new bridge gets no component: LogStart returns
  // handle 0 and the trace stays at two lines.
  ASSERT_EQ(RegistryStore::ForMachine(machine.Get())
                ->DeleteTree(regroot::kLocalMachine, ClassKeyPath(kVXLogProgId)),
            0);
  modVXLogMsg bridge(factory, err);
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.modMain.InstallWork"), 0);
  EXPECT_EQ(TraceLines().size(), 2u);
}

TEST_F(VXLogTrace, EveryUserOfTheMachineCanWriteTheTrace) {
  test::ScopedEnv on("Z5_TRACE", "1");
  // The unprivileged child builds its own MachineRegistryReader, so the machine registry file is
  // opened to all first.
  test::OpenToAll(machine.Get().HostFile("registry/HKLM.reg"));
  int code = test::RunUnprivileged([&] {
    VXLogMsgTraceFile log(machine.Get(), MachineRegistryReader(machine.Get()));
    if (!log.IsEnabled()) return 1;
    log.LogEnd(log.LogStart("Z5PAVInstall.clsFile.File"), 0);
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(TraceLines().size(), 2u);
  struct stat st {};
  ASSERT_EQ(stat(TracePath().c_str(), &st), 0);
  // Read and write for owner, group and others, so a trace file made by one user stays writable
  // for the next.
  EXPECT_EQ(st.st_mode & 0666, 0666u);
}

}  // namespace
}  // namespace z5

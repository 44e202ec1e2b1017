// The diagnostic log bridge: silent whenever the component is missing, disabled or failing, and
// the caller's pending error survives every LogEnd.
#include "platform/log_bridge.h"

#include <gtest/gtest.h>

#include "platform/collection.h"

namespace z5 {
namespace {

// A log component that records the calls it gets and fails or turns itself off on request.
class FakeLog : public Object, public VXLogMsgLog {
 public:
  int32_t LogStart(const std::string& name) override {
    calls.push_back("start " + name);
    if (failStart) throw Z5Error(5, "VXLogMsg", "start failed");
    return 100 + static_cast<int32_t>(calls.size());
  }
  void LogEnd(int32_t handle, int32_t kind) override {
    calls.push_back("end " + std::to_string(handle) + " " + std::to_string(kind));
    if (scribble) *scribble = ErrRecord{91, "VXLogMsg", "Object variable not set", "x.hlp", 3};
    if (failEnd) throw Z5Error(91, "VXLogMsg", "end failed");
  }
  bool IsEnabled() override {
    ++enabledAsked;
    if (failEnabled) throw Z5Error(5, "VXLogMsg", "enabled failed");
    return enabled;
  }
  std::vector<std::string> calls;
  bool enabled = true, failStart = false, failEnd = false, failEnabled = false;
  int enabledAsked = 0;
  ErrRecord* scribble = nullptr;
};

class LogBridge : public ::testing::Test {
 protected:
  // Registers the fake as "VXLogMsg.Log" and counts how often it is created.
  std::shared_ptr<FakeLog> Register() {
    auto fake = std::make_shared<FakeLog>();
    guard = std::make_unique<ComponentFactory::Override>(factory, "VXLogMsg.Log", [this, fake] {
      ++created;
      return fake;
    });
    return fake;
  }
  ComponentFactory factory;
  std::unique_ptr<ComponentFactory::Override> guard;
  int created = 0;
  ErrRecord err;
  const ErrRecord pending{53, "Z5PAVInstall", "File not found", "z5.hlp", 1234};
};

TEST_F(LogBridge, WithoutAComponentEveryScopeIsZeroAndTheErrorSurvives) {
  modVXLogMsg bridge(factory, err);
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.modMain.InstallWork"), 0);
  err = pending;
  bridge.LogEnd(0, 1);
  EXPECT_EQ(err, pending);
  err.Clear();
  bridge.LogEnd(0, 0);
  EXPECT_EQ(err, ErrRecord{});
}

TEST_F(LogBridge, ADisabledComponentGetsNoCallsAndIsNotCreatedAgain) {
  auto fake = Register();
  fake->enabled = false;
  modVXLogMsg bridge(factory, err);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsFile.CopyNow"), 0);
    err = pending;
    bridge.LogEnd(0, 1);
    EXPECT_EQ(err, pending);
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(fake->enabledAsked, 1);
  EXPECT_TRUE(fake->calls.empty());
}

TEST_F(LogBridge, AnEnabledComponentGetsEveryScopeUntilItTurnsItselfOff) {
  auto fake = Register();
  modVXLogMsg bridge(factory, err);
  int32_t outer = bridge.LogStart("Z5PAVInstall.clsFile.Install");
  int32_t inner = bridge.LogStart("Z5PAVInstall.clsFile.CopyNow");
  EXPECT_EQ(outer, 101);
  EXPECT_EQ(inner, 102);
  bridge.LogEnd(inner, 0);
  {
    DiagnosticScope scope(bridge, "Z5PAVInstall.clsFile.TruePath");
    scope.Failed();
  }
  fake->enabled = false;
  bridge.LogEnd(outer, 1);  // closed while off: not closed at the component
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsFile.File"), 0);
  EXPECT_EQ(fake->calls,
            (std::vector<std::string>{"start Z5PAVInstall.clsFile.Install",
                                      "start Z5PAVInstall.clsFile.CopyNow", "end 102 0",
                                      "start Z5PAVInstall.clsFile.TruePath", "end 104 1"}));
  EXPECT_EQ(created, 1);
}

TEST_F(LogBridge, AFailingComponentNeverReachesTheCaller) {
  auto fake = Register();
  modVXLogMsg bridge(factory, err);
  fake->failStart = true;
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsSavePack.SavePack"), 0);
  fake->failStart = false;
  int32_t handle = bridge.LogStart("Z5PAVInstall.clsSavePack.SavePack");
  EXPECT_NE(handle, 0);
  // The component's LogEnd disturbs the error record and fails: the error path that closes its
  // scope first still reads the error that brought it there.
  fake->failEnd = true;
  fake->scribble = &err;
  err = pending;
  bridge.LogEnd(handle, 1);
  EXPECT_EQ(err, pending);
  fake->failEnabled = true;
  bridge.LogEnd(handle, 1);
  EXPECT_EQ(err, pending);
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsSavePack.GetPackID"), 0);
}

TEST_F(LogBridge, AComponentWithoutTheLogMembersTurnsLoggingOff) {
  ComponentFactory::Override other(factory, "VXLogMsg.Log", [this] {
    ++created;
    return std::make_shared<Collection>();
  });
  modVXLogMsg bridge(factory);
  bridge.UseErrRecord(err);
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsFile.File"), 0);
  EXPECT_EQ(bridge.LogStart("Z5PAVInstall.clsFile.File"), 0);
  EXPECT_EQ(created, 1);
}

}  // namespace
}  // namespace z5

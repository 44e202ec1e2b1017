// The component factory on the machine's registry: a ProgID creates its component only while
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<ProgID> registers it.
#include "components/registry_class_lookup.h"

#include <gtest/gtest.h>

#include "components/vx_log_trace.h"
#include "platform/error.h"
#include "platform/machine_registry_setup.h"
#include "platform/registry_store.h"
#include "support/fakes.h"

namespace z5 {
namespace {

class RegistryClassLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
    factory.SetLookup(MachineClassLookup(machine.Get()));
    AddVXLogBuiltin(factory, machine.Get());
  }
  void ExpectNotCreated(const std::string& progId, const std::string& why) {
    try {
      factory.Create(progId);
      ADD_FAILURE() << progId << " was created";
    } catch (const Z5Error& e) {
      EXPECT_EQ(e.Number(), 429);
      EXPECT_NE(e.Description().find(progId), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find(why), std::string::npos) << e.Description();
    }
  }
  RegistryStore& Store() { return *RegistryStore::ForMachine(machine.Get()); }
  test::TestMachine machine;
  ComponentFactory factory;
};

TEST_F(RegistryClassLookup, AFreshMachineRegistersEveryBuiltinUnderItsOwnName) {
  auto lookup = MachineClassLookup(machine.Get());
  EXPECT_EQ(BuiltinProgIds().size(), 12u);
  for (const std::string& progId : BuiltinProgIds()) EXPECT_EQ(lookup(progId), progId);
  EXPECT_EQ(lookup("vxlogmsg.log"), "VXLogMsg.Log");  // ProgIDs match without regard to case
  EXPECT_TRUE(factory.CreateAs<VXLogMsgLog>("VXLogMsg.Log"));
}

TEST_F(RegistryClassLookup, OnlyARegisteredKeyWithADefaultValueCreates) {
  ASSERT_EQ(Store().DeleteTree(regroot::kLocalMachine, ClassKeyPath("VXLogMsg.Log")), 0);
  ExpectNotCreated("VXLogMsg.Log", "not registered");

  ASSERT_EQ(Store().CreateKey(regroot::kLocalMachine, ClassKeyPath("VXLogMsg.Log")), 0);
  ExpectNotCreated("VXLogMsg.Log", "not registered");  // the key names no implementation

  ASSERT_EQ(Store().CreateKey(regroot::kLocalMachine, ClassKeyPath("Other.Thing")), 0);
  ASSERT_EQ(Store().SetValue(regroot::kLocalMachine, ClassKeyPath("Other.Thing"),
                             TextValue("", regtype::kSz, "Missing.Builtin", Store().Ansi())),
            0);
  ExpectNotCreated("Other.Thing", "Missing.Builtin");
  // A name that is a key path reaches no class key.
  ExpectNotCreated("..\\Classes\\VXLogin.clsLogin", "not registered");
}

// A class key with a CLSID sub-key registers a COM class, whatever its default value says; this
// system has no COM, so it fails to create as a class that is not installed does.
TEST_F(RegistryClassLookup, AClassKeyWithAClsidIsACOMClass) {
  ASSERT_EQ(Store().CreateKey(regroot::kLocalMachine, ClassKeyPath("VXLogMsg.Log") + "\\CLSID"), 0);
  try {
    factory.Create("VXLogMsg.Log");
    ADD_FAILURE() << "created";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Number(), 429);
    EXPECT_EQ(static_cast<uint32_t>(e.Record().HResult), 0x800401F3u);
    EXPECT_NE(e.Description().find("VXLogMsg.Log"), std::string::npos) << e.Description();
  }
}

}  // namespace
}  // namespace z5

// The built-in shared-properties store: every kind of value, objects kept in the process, and
// the store shared between processes and users of the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/shared_props.h"
#include "platform/collection.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

class SharedPropsTest : public ::testing::Test {
 protected:
  // Every call builds a new ShareProps on the same machine and object table, so a value has to
  // pass through the store to be read back.
  std::shared_ptr<ShareProps> Props() {
    return std::make_shared<ShareProps>(machine.Get(), objects);
  }

  TestMachine machine;
  std::shared_ptr<SharedObjectTable> objects = std::make_shared<SharedObjectTable>();
  // The process id under which values are kept; other tests use other ids to show the separation.
  int32_t pid = 4711;
};

TEST_F(SharedPropsTest, EveryKindOfValueComesBackFromAnotherObject) {
  const std::vector<std::pair<std::string, Variant>> values = {
      {"Empty", Variant()},
      {"Null", Null()},
      {"Bool", true},
      {"Int16", int16_t{-7}},
      {"Int32", int32_t{2000000000}},
      {"Double", 0.1},
      {"Text", "Database=sqlite:C:\\账套.DB;Language=CHS"},
      {"Date", DateTime{2026, 12, 12, 14, 5, 9}},
      {"Bytes", Bytes{0, 255, 10}},
      {"TextArray", TextArray{"a", "中"}},
  };
  // Each value is written by its own instance and read back by another one.
  for (const auto& [name, value] : values) Props()->addproperty(pid, name, value);
  auto reader = Props();
  for (const auto& [name, value] : values) EXPECT_EQ(reader->GetProperty(pid, name), value) << name;
}

TEST_F(SharedPropsTest, ValuesArePerProcessAndReplaced) {
  int32_t other = 4712;
  Props()->addproperty(pid, "UUID", "A");
  Props()->addproperty(other, "UUID", "B");
  // A second write for the same process and name replaces the first, while the other process keeps
  // "B".
  Props()->addproperty(pid, "UUID", "C");
  EXPECT_EQ(Props()->GetProperty(pid, "UUID"), Variant("C"));
  EXPECT_EQ(Props()->GetProperty(other, "UUID"), Variant("B"));
  try {
    Props()->GetProperty(pid, "NeverStored");
    FAIL() << "a property that was never stored was read";
  } catch (const Z5Error& e) {
    // Reading a property that was never stored throws a Z5Error with number 5.
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST_F(SharedPropsTest, ObjectsAreReferencesThatOnlyThisProcessGetsBack) {
  auto object = std::make_shared<Collection>();
  Props()->addproperty(pid, "VXLogin", ObjectRef(object));
  EXPECT_EQ(Props()->GetProperty(pid, "VXLogin").ToObject(), object);

  // Another process of the machine (a fresh object table) sees that there is an object only.
  ShareProps elsewhere(machine.Get(), std::make_shared<SharedObjectTable>());
  // A new object table stands for another process: the entry is there, but reading it throws.
  EXPECT_THROW(elsewhere.GetProperty(pid, "VXLogin"), Z5Error);

  // A plain value replaces the object.
  Props()->addproperty(pid, "VXLogin", "gone");
  EXPECT_EQ(Props()->GetProperty(pid, "VXLogin"), Variant("gone"));
}

TEST_F(SharedPropsTest, EveryUserOfTheMachineCanWriteTheStore) {
  // The store is prepared and written as the current user, then the machine folder is opened to
  // everyone; the file must end up with mode 0666.
  ASSERT_TRUE(PrepareSharedPropsStore(machine.Get()));
  Props()->addproperty(pid, "UserName", "root's run");
  OpenToAll(machine.Root());
  struct stat st {};
  ASSERT_EQ(stat(SharedPropsStorePath(machine.Get()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);

  // The child returns 0 if it reads the value the parent wrote, 1 if it reads another value, and 2
  // if anything throws.
  int status = RunUnprivileged([&] {
    try {
      ShareProps props(machine.Get(), std::make_shared<SharedObjectTable>());
      int32_t mine = 4800;
      props.addproperty(mine, "UserName", "a user's run");
      int32_t first = pid;
      return props.GetProperty(first, "UserName") == Variant("root's run") ? 0 : 1;
    } catch (...) {
      return 2;
    }
  });
  EXPECT_EQ(status, 0);
  int32_t mine = 4800;
  // The parent reads what the unprivileged child wrote under process 4800.
  EXPECT_EQ(Props()->GetProperty(mine, "UserName"), Variant("a user's run"));
}

}  // namespace
}  // namespace z5::test

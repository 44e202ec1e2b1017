// The publishing components "Z5MClass.ClassDefineUpdate" (metadata) and
// "Z5ClassDeploy.ClsDeploywizard" (main-console function files) on real account sets: what they
// publish, what they note as changed, and the messages for files that cannot be published.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "components/class_define_update.h"
#include "components/deploy_wizard.h"
#include "components/message_list.h"
#include "components/publishing_components.h"
#include "components/publishing_store.h"
#include "support/account_set.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

using Messages = std::vector<std::string>;

// Runs once for each account-set database from TestDatabases(). Each run builds its own machine,
// component factory and account set, so rows and change lists never carry over between runs.
class PublishingTest : public ::testing::TestWithParam<TestDatabase> {
 protected:
  void SetUp() override {
    Z5_SKIP_WITHOUT_ACCOUNT_SET(GetParam());
    accountSet = std::make_unique<TestAccountSet>(GetParam(), machine.Get());
    // The language entry goes before the account set's own entry. Clearing props later also
    // empties the connection that the components get, because the lambda below reads props on
    // every call.
    props = "Language=CHS;" + accountSet->PropsEntry();
    // Both callbacks run when a component asks for them: the first gives the current props, the
    // second gives the fixed user name that the publishedBy columns are checked against.
    AddPublishingComponents(factory, machine.Get(), lang,
                            {[this] { return props; }, [] { return std::string("WANG"); }});
    // Each ProgID maps to itself, so CreateAs resolves the literal component names used by the
    // helpers.
    factory.SetLookup([](const std::string& progId) { return progId; });
  }

  // Publishes metadata given as JSON; the component's result and messages.
  std::pair<bool, Messages> Metadata(const std::string& json) {
    Collection metadata;
    // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(metadata.LoadFromJson(json)) << json;
    std::string connection = props;
    ObjectRef messages;
    Variant ok = factory.CreateAs<IClassDefineUpdate>("Z5MClass.ClassDefineUpdate")
                     ->IssueMetadata(connection, metadata, changed, messages);
    return {ok.ToBool(), Texts(messages)};
  }

  // Publishes a function file with that content (none: the file is missing).
  std::pair<bool, Messages> Functions(const std::optional<std::string>& content) {
    std::string path = "C:\\PKG\\MENU.FUN";
    // With no content nothing is written. A file from an earlier call stays on disk unless the
    // test deletes it first.
    if (content) WriteText(machine.Host(path), *content);
    ObjectRef messages;
    Variant ok = factory.CreateAs<IClsDeploywizard>("Z5ClassDeploy.ClsDeploywizard")
                     ->DeployToVXMain(path, changed, messages);
    return {ok.ToBool(), Texts(messages)};
  }

  // The message list is 1-based, so the loop runs from 1 to Size() inclusive. A null reference, or
  // one that is not a list, fails the check and gives an empty vector.
  static Messages Texts(const ObjectRef& messages) {
    auto list = std::dynamic_pointer_cast<IMessageList>(messages);
    EXPECT_TRUE(list) << "no message list";
    Messages out;
    for (int32_t i = 1; list && i <= list->Size(); ++i) out.push_back(list->Item(i).ToText());
    return out;
  }

  // Each read opens a new connection, so the test sees the rows that were actually stored.
  std::vector<MetadataRow> MetadataRows() {
    auto db = accountSet->Open();
    return PublishingStore(*db).Metadata();
  }
  std::vector<ConsoleFunctionRow> FunctionRows() {
    auto db = accountSet->Open();
    return PublishingStore(*db).Functions();
  }
  // A null change collection reads as an empty list, so tests can compare it without checking for
  // null first.
  std::vector<std::pair<std::string, Variant>> Changed() const {
    return changed ? changed->Entries() : std::vector<std::pair<std::string, Variant>>{};
  }

  TestMachine machine;
  BaseLanguage lang;
  ComponentFactory factory;
  std::string props;
  std::unique_ptr<TestAccountSet> accountSet;
  std::shared_ptr<Collection> changed;
};

using ChangeList = std::vector<std::pair<std::string, Variant>>;

TEST_P(PublishingTest, MetadataIsPublishedWholeAndNotedByWhatChanged) {
  const std::string json =
      R"({"ClassID": "SAL_ORDER", "Caption": "销售订单", "Version": 3,
          "Fields": {"OrderNo": "text", "Amount": "number"}, "Tags": ["sales", "orders"]})";
  // The first publish of a class that is not stored yet returns true with a single message that
  // names the ClassID.
  EXPECT_EQ(Metadata(json), (std::pair<bool, Messages>{true, {"新增元数据 SAL_ORDER"}}));
  std::vector<MetadataRow> rows = MetadataRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].classId, "SAL_ORDER");
  EXPECT_EQ(rows[0].caption, "销售订单");
  EXPECT_EQ(rows[0].version, 3);
  EXPECT_EQ(rows[0].publishedBy, "WANG");
  // The definitions are compared as parsed JSON, so key order and whitespace do not count. Fields
  // and Tags must still come back, which shows the whole document is stored and not just the
  // columns read out of it.
  EXPECT_EQ(nlohmann::json::parse(rows[0].definition), nlohmann::json::parse(json));
  EXPECT_EQ(Changed(), (ChangeList{{"Class:SAL_ORDER", "added"}}));

  // The same metadata again changes nothing; a new caption updates the row.
  EXPECT_EQ(Metadata(json), (std::pair<bool, Messages>{true, {"元数据 SAL_ORDER 没有变化"}}));
  // Publishing identical metadata again adds nothing to changed, so the list still holds only the
  // first "added" entry.
  EXPECT_EQ(Changed(), (ChangeList{{"Class:SAL_ORDER", "added"}}));
  // Resetting changed lets the next check see only what the update itself notes.
  changed.reset();
  // This metadata has no Version, Fields or Tags. After it, the row must show the new caption and
  // an empty version, so an update replaces the stored row rather than merging into it.
  EXPECT_EQ(Metadata(R"({"ClassID": "SAL_ORDER", "Caption": "订单"})"),
            (std::pair<bool, Messages>{true, {"更新元数据 SAL_ORDER"}}));
  EXPECT_EQ(Changed(), (ChangeList{{"Class:SAL_ORDER", "updated"}}));
  rows = MetadataRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].caption, "订单");
  EXPECT_FALSE(rows[0].version);
}

TEST_P(PublishingTest, MetadataThatCannotBePublishedSaysWhy) {
  struct Case {
    const char* json;
    Messages messages;
  } cases[] = {
      {R"({"Caption": "x"})", {"元数据缺少必需的项 ClassID"}},
      {R"({"ClassID": 12})", {"元数据项 ClassID 必须是文本"}},
      {R"({"ClassID": "SAL ORDER"})",
       {"元数据的 ClassID“SAL ORDER”无效：只能由字母、数字、“_”、“.”和“-”组成，最多 64 个字符"}},
      {R"({"ClassID": ""})",
       {"元数据的 ClassID“”无效：只能由字母、数字、“_”、“.”和“-”组成，最多 64 个字符"}},
      {R"({"ClassID": "A", "Caption": ["x"], "Version": -1})",
       {"元数据项 Caption 必须是文本", "元数据项 Version 必须是不小于 0 的整数"}},
      {R"({"ClassID": "A", "Version": 1.5})", {"元数据项 Version 必须是不小于 0 的整数"}},
      {R"({"ClassID": "A", "Version": "3"})", {"元数据项 Version 必须是不小于 0 的整数"}},
  };
  // Every malformed document must return false with exactly its messages. The Caption/Version case
  // shows that all problems are reported, not just the first.
  for (const Case& c : cases)
    EXPECT_EQ(Metadata(c.json), (std::pair<bool, Messages>{false, c.messages})) << c.json;
  // After every rejected document, no row exists and changed was never created.
  EXPECT_TRUE(MetadataRows().empty());
  EXPECT_FALSE(changed);
}

TEST_P(PublishingTest, AFunctionFileIsPublishedWhole) {
  const std::string file = R"({"Functions": [
      {"ID": "SAL", "Caption": "销售", "Command": "menu"},
      {"ID": "SAL.ORDER", "Caption": "销售订单", "Command": "Z5Sal.OrderForm", "Parent": "SAL",
       "Order": 10}]})";
  // There is one message per function, in the order of the file.
  EXPECT_EQ(Functions(file),
            (std::pair<bool, Messages>{true, {"新增主控台功能 SAL", "新增主控台功能 SAL.ORDER"}}));
  std::vector<ConsoleFunctionRow> rows = FunctionRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, "SAL.ORDER");
  EXPECT_EQ(rows[1].caption, "销售订单");
  EXPECT_EQ(rows[1].command, "Z5Sal.OrderForm");
  EXPECT_EQ(rows[1].parent, "SAL");
  EXPECT_EQ(rows[1].order, 10);
  // sourceFile keeps only the file name, not the C:\PKG directory part of the path.
  EXPECT_EQ(rows[1].sourceFile, "MENU.FUN");
  EXPECT_EQ(rows[1].publishedBy, "WANG");
  // A function without Parent or Order is stored with "" and 0.
  EXPECT_EQ(rows[0].parent, "");
  EXPECT_EQ(rows[0].order, 0);
  EXPECT_EQ(Changed(), (ChangeList{{"Function:SAL", "added"}, {"Function:SAL.ORDER", "added"}}));

  changed.reset();
  // Republishing SAL unchanged gives a "no change" message but no change entry; only SAL.ORDER,
  // whose caption and command differ, is noted.
  EXPECT_EQ(
      Functions(R"({"Functions": [{"ID": "SAL", "Caption": "销售", "Command": "menu"},
                                        {"ID": "SAL.ORDER", "Caption": "订单", "Command": "x"}]})"),
      (std::pair<bool, Messages>{true, {"主控台功能 SAL 没有变化", "更新主控台功能 SAL.ORDER"}}));
  EXPECT_EQ(Changed(), (ChangeList{{"Function:SAL.ORDER", "updated"}}));
}

TEST_P(PublishingTest, AFunctionFileThatCannotBePublishedSaysWhyAndPublishesNothing) {
  // f is the prefix that names the file in every message below.
  const std::string f = "主控台功能文件 C:\\PKG\\MENU.FUN";
  // A top-level array, a wrongly cased key and a Functions that is not a list all give this same
  // message.
  const std::string shape = f + " 必须是一个含有 Functions 列表的 JSON 对象";
  const std::string good = R"({"ID": "OK", "Caption": "c", "Command": "x"})";
  struct Case {
    std::optional<std::string> content;
    Messages messages;
  } cases[] = {
      {"[1, 2]", {shape}},
      {R"({"functions": []})", {shape}},
      {R"({"Functions": {}})", {shape}},
      {R"({"Functions": []})", {f + " 中没有功能"}},
      {R"({"Functions": [)" + good + R"(], "Menu": 1})", {f + " 中有未知的项 Menu"}},
      {R"({"Functions": [)" + good + R"(, 7]})", {f + " 的第 2 个功能必须是一个 JSON 对象"}},
      {R"({"Functions": [{"Caption": "", "Command": 5, "Parnet": "X", "Order": 1.5}, )" + good +
           "]}",
       {f + " 的第 1 个功能有未知的项 Parnet", f + " 的第 1 个功能缺少 ID",
        f + " 的第 1 个功能缺少 Caption", f + " 的第 1 个功能的 Command 必须是文本",
        f + " 的第 1 个功能的 Order 必须是整数"}},
      {R"({"Functions": [{"ID": "A B", "Caption": "c", "Command": "x", "Parent": 1}]})",
       {f + " 的第 1 个功能的 Parent 必须是文本",
        f + " 的第 1 个功能的 ID“A B”无效：只能由字母、数字、“_”、“.”和“-”组成，最多 64 个字符"}},
      {R"({"Functions": [)" + good + ", " + good + "]}", {f + " 中功能 OK 出现了多次"}},
  };
  // Every case writes content, so dereferencing c.content in the failure text is valid here.
  for (const Case& c : cases) {
    auto [ok, messages] = Functions(c.content);
    EXPECT_FALSE(ok) << *c.content;
    EXPECT_EQ(messages, c.messages) << *c.content;
  }
  // Not JSON: the parser's words, with where it stopped.
  auto [ok, messages] = Functions("{\"Functions\": [\n  {\"ID\": }]}");
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.size(), 1u);
  // rfind(x, 0) == 0 is a starts-with test. Only the parser's position is fixed; the rest of its
  // wording is not checked.
  EXPECT_EQ(messages[0].rfind(f + " 不是有效的 JSON：parse error at line 2, column 10", 0), 0u)
      << messages[0];
  // A missing file.
  std::filesystem::remove(machine.Host("C:\\PKG\\MENU.FUN"));
  std::tie(ok, messages) = Functions(std::nullopt);
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("无法读取主控台功能文件 C:\\PKG\\MENU.FUN：", 0), 0u) << messages[0];

  // Across all the failing files nothing reached the store and no change was noted.
  EXPECT_TRUE(FunctionRows().empty());
  EXPECT_FALSE(changed);
}

TEST_P(PublishingTest, FunctionsNeedALoggedInSession) {
  // props is cleared after SetUp, so the components are handed an empty connection.
  props.clear();
  try {
    Functions(R"({"Functions": [{"ID": "A", "Caption": "c", "Command": "x"}]})");
    // This line is reached only if publishing did not throw.
    FAIL() << "published without a session";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Source(), "Z5ClassDeploy.ClsDeploywizard");
  }
}

// One instance per database from TestDatabases(), each named by TestDatabaseName.
INSTANTIATE_TEST_SUITE_P(AccountSets, PublishingTest, ::testing::ValuesIn(TestDatabases()),
                         TestDatabaseName);

}  // namespace
}  // namespace z5::test

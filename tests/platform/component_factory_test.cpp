/*
 * Checks that the factory creates an object only when its lookup maps a ProgID to a registered
 * builtin. It also checks that an Override swaps one ProgID's creator for its own lifetime,
 * nesting, and undoing in reverse order.
 */
#include "platform/component_factory.h"

#include <gtest/gtest.h>

#include "platform/collection.h"
#include "platform/error.h"

namespace z5 {
namespace {

TEST(ComponentFactory, CreatesOnlyRegisteredBuiltins) {
  ComponentFactory factory([](const std::string& progId) -> std::optional<std::string> {
    if (progId == "Demo.Registered") return "builtin:collection";
    if (progId == "Demo.Unknown") return "builtin:nothing";
    return std::nullopt;
  });
  factory.AddBuiltin("builtin:collection", [] { return std::make_shared<Collection>(); });
  EXPECT_TRUE(factory.CreateAs<Collection>("Demo.Registered"));
  // A ProgID the lookup does not know and one mapped to a builtin that was never added both fail
  // with error 429, and the error names the ProgID.
  for (const char* progId : {"Demo.Missing", "Demo.Unknown"}) {
    try {
      factory.Create(progId);
      FAIL() << progId;
    } catch (const Z5Error& e) {
      EXPECT_EQ(e.Number(), 429);
      EXPECT_NE(e.Description().find(progId), std::string::npos);
    }
  }
}

TEST(ComponentFactory, OverridesUndoThemselves) {
  ComponentFactory factory;
  EXPECT_THROW(factory.Create("Demo.Fake"), Z5Error);
  {
    ComponentFactory::Override fake(factory, "Demo.Fake",
                                    [] { return std::make_shared<Collection>(); });
    // The override made for "Demo.Fake" is found without regard to case.
    EXPECT_TRUE(factory.Create("demo.fake"));
    {
      ComponentFactory::Override gone(factory, "Demo.Fake", nullptr);
      EXPECT_THROW(factory.Create("Demo.Fake"), Z5Error);
    }
    EXPECT_TRUE(factory.Create("Demo.Fake"));
  }
  EXPECT_THROW(factory.Create("Demo.Fake"), Z5Error);
}

}  // namespace
}  // namespace z5

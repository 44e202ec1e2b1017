#include "deploy/placeholders.h"

#include <gtest/gtest.h>

#include <map>

namespace z5 {
namespace {

std::string Resolve(const std::string& text) {
  static const std::map<Placeholder, std::string> folders = {
      {Placeholder::kApp, "C:\\PKG"},
      {Placeholder::kMiddleware, "D:\\Z5\\MID\\"},
      {Placeholder::kProduct, ""},
      {Placeholder::kWebServer, "VERSION ERROR"},
      {Placeholder::kPav, "D:\\Z5\\PAV"},
      {Placeholder::kCommon, "C:\\Program Files\\Common Files"},
      {Placeholder::kProgram, "C:\\Program Files"},
      {Placeholder::kSystem, "C:\\Windows\\system32"},
      {Placeholder::kWindows, "C:\\Windows"},
      {Placeholder::kTemp, "C:\\Windows\\Temp\\"},
      {Placeholder::kNetSite, ""},
      {Placeholder::kNetClient, ""},
  };
  return ResolvePlaceholders(text, [](Placeholder p) { return folders.at(p); });
}

TEST(Placeholders, ResolveFolderTexts) {
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"%APP%", "C:\\PKG\\"},
      {"%APP%\\FILES", "C:\\PKG\\FILES\\"},
      {"%VXMIDDLEWARE%\\BIN", "D:\\Z5\\MID\\BIN\\"},  // no doubled backslash
      {"%VXMIDDLEWARE%\\BIN\\", "D:\\Z5\\MID\\BIN\\"},
      {"C:\\LITERAL", "C:\\LITERAL"},    // literal folders stay as written
      {"C:\\X\\%APP%", "C:\\X\\%APP%"},  // placeholders only at the start
      {"%UNKNOWN%\\X", ""},
      {"%", ""},
      {"", ""},
      {"%APP%\\%APP%", "C:\\PKG\\C:\\PKG\\"},          // every occurrence replaced
      {"%APP%\\%TEMP%", "C:\\PKG\\%TEMP%\\"},          // only the first placeholder
      {"%VXPRODUCT%\\BIN", "\\BIN\\"},                 // an empty folder vanishes
      {"%VXWEBSERVER%\\WEB", "VERSION ERROR\\WEB\\"},  // marker texts are folder texts
      {"%TEMP%", "C:\\Windows\\Temp\\"},
      {"%Z5NETCLIENT%", ""},  // nothing left: no backslash is added to an empty text
      {"%app%", ""},          // compared with case
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.text), c.expected) << c.text;
}

TEST(Placeholders, DriveRootKeepsOneBackslash) {
  EXPECT_EQ(ResolvePlaceholders("%APP%", [](Placeholder) { return std::string("C:\\"); }), "C:\\");
}

}  // namespace
}  // namespace z5

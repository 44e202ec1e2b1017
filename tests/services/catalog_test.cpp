// The translation catalogs of the domain Z5Design: complete, clean, and holding every text that
// the code hands to LoadLangString and FormatLangString.
#include <gtest/gtest.h>

#include <set>

#include "support/po_catalog.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

const std::string kPoFolder = std::string(Z5_SOURCE_DIR) + "/po";

std::set<std::string> Msgids(const std::string& path) {
  std::set<std::string> ids;
  for (const PoMessage& m : ReadPoFile(path)) ids.insert(m.msgid);
  return ids;
}

TEST(CatalogTest, EveryCatalogCompilesWithNoUntranslatedOrFuzzyMessage) {
  for (const char* language : {"en", "zh_TW"}) {
    SCOPED_TRACE(language);
    ProgramResult r = RunProgram("/usr/bin/msgfmt", {"--check", "--statistics", "-o", "/dev/null",
                                                     kPoFolder + "/" + language + ".po"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(" translated message"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("untranslated"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("fuzzy"), std::string::npos) << r.err;
  }
}

TEST(CatalogTest, TheTemplateHoldsEveryTextOfTheCode) {
  TempDir temp;
  ProgramResult r = RunProgram(kPoFolder + "/update-pot.sh", {temp / "fresh.pot"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> fresh = Msgids(temp / "fresh.pot");
  std::set<std::string> committed = Msgids(kPoFolder + "/Z5Design.pot");
  ASSERT_FALSE(fresh.empty());
  std::string missing;
  for (const std::string& id : fresh)
    if (!committed.count(id)) missing += "\n  " + id;
  EXPECT_TRUE(missing.empty()) << "texts of the code missing in po/Z5Design.pot (run "
                                  "po/update-pot.sh and translate them):"
                               << missing;
}

TEST(CatalogTest, EveryCatalogTranslatesEveryTextOfTheTemplate) {
  std::set<std::string> templ = Msgids(kPoFolder + "/Z5Design.pot");
  for (const char* language : {"en", "zh_TW"}) {
    SCOPED_TRACE(language);
    std::set<std::string> translated;
    for (const PoMessage& m : ReadPoFile(kPoFolder + "/" + language + ".po"))
      if (!m.fuzzy && !m.msgstr.empty()) translated.insert(m.msgid);
    std::string missing;
    for (const std::string& id : templ)
      if (!translated.count(id)) missing += "\n  " + id;
    EXPECT_TRUE(missing.empty()) << "untranslated texts:" << missing;
  }
}

}  // namespace
}  // namespace z5::test

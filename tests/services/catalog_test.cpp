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

// Collects the distinct msgids of a .po or .pot file. Duplicates collapse, and the header entry,
// whose msgid is empty, is included, which is why the template test erases it.
std::set<std::string> Msgids(const std::string& path) {
  std::set<std::string> ids;
  for (const PoMessage& m : ReadPoFile(path)) ids.insert(m.msgid);
  return ids;
}

TEST(CatalogTest, EveryCatalogCompilesWithNoUntranslatedOrFuzzyMessage) {
  for (const char* language : {"en", "zh_TW"}) {
    SCOPED_TRACE(language);
    // msgfmt prints its statistics on stderr. "-o /dev/null" compiles without keeping the output,
    // and --check makes format and header problems fail the exit code.
    ProgramResult r = RunProgram("/usr/bin/msgfmt", {"--check", "--statistics", "-o", "/dev/null",
                                                     kPoFolder + "/" + language + ".po"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The statistics line must be present, so that an empty stderr cannot pass the two absence
    // checks below by accident.
    EXPECT_NE(r.err.find(" translated message"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("untranslated"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("fuzzy"), std::string::npos) << r.err;
  }
}

// The texts of one set that the other lacks, one a line.
std::string Lacking(const std::set<std::string>& from, const std::set<std::string>& in) {
  // Each missing text is prefixed with a newline and two spaces, so a failing assertion lists one
  // text a line, and an empty result means nothing lacks.
  std::string lacking;
  for (const std::string& id : from)
    if (!in.count(id)) lacking += "\n  " + id;
  return lacking;
}

TEST(CatalogTest, TheTemplateHoldsExactlyTheTextsOfTheCode) {
  TempDir temp;
  // The script writes a template freshly extracted from the code. Comparing it with the committed
  // template in both directions catches texts that were added and texts that were removed.
  ProgramResult r = RunProgram(kPoFolder + "/update-pot.sh", {temp / "fresh.pot"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> fresh = Msgids(temp / "fresh.pot");
  std::set<std::string> committed = Msgids(kPoFolder + "/Z5Design.pot");
  // An empty fresh set would make both subset checks pass without checking anything.
  ASSERT_FALSE(fresh.empty());
  // The constants marked with N_ are among them.
  for (const char* text :
       {"安装结果", "确定(&O)", "注册 COM+ 组件:", "反注册 COM+ 组件: %1 时出现错误:"})
    EXPECT_TRUE(fresh.count(text)) << text;
  EXPECT_EQ(Lacking(fresh, committed), "") << "texts of the code missing in po/Z5Design.pot (run "
                                              "po/update-pot.sh and translate them)";
  EXPECT_EQ(Lacking(committed, fresh), "")
      << "texts of po/Z5Design.pot that the code no longer has (run po/update-pot.sh)";
}

TEST(CatalogTest, EveryCatalogTranslatesExactlyTheTextsOfTheTemplate) {
  std::set<std::string> templ = Msgids(kPoFolder + "/Z5Design.pot");
  // Drops the header entry, which no catalog counts as a text to translate.
  templ.erase("");
  for (const char* language : {"en", "zh_TW"}) {
    SCOPED_TRACE(language);
    std::set<std::string> translated, all;
    for (const PoMessage& m : ReadPoFile(kPoFolder + "/" + language + ".po")) {
      if (m.msgid.empty()) continue;
      all.insert(m.msgid);
      // A fuzzy entry or an empty msgstr counts as present in the catalog but not as translated.
      if (!m.fuzzy && !m.msgstr.empty()) translated.insert(m.msgid);
    }
    EXPECT_EQ(Lacking(templ, translated), "") << "untranslated texts";
    EXPECT_EQ(Lacking(all, templ), "") << "texts that the template no longer has";
  }
}

}  // namespace
}  // namespace z5::test

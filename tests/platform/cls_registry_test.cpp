// clsRegistry through its properties, on a fresh machine's registry.
#include "platform/cls_registry.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/machine_hive.h"
#include "support/scoped_env.h"

namespace z5 {
namespace {

// The text RegError holds after status 2 (not found), as the GetErrorText cases below confirm; the
// error-keeping and enumeration tests compare against it.
constexpr char kNotFoundText[] = "The system cannot find the file specified.\r\n";
constexpr char kAccessDeniedText[] = "Access is denied.\r\n";

// Each test gets a fresh TestMachine, so no registry content carries over between tests.
class ClsRegistry : public ::testing::Test {
 protected:
  // Returns an independent object aimed at a key and value under HKEY_LOCAL_MACHINE, each with its
  // own RegError and ValueType, so a case cannot inherit another object's state.
  clsRegistry Reg(const std::string& key, const std::string& value = "") {
    clsRegistry reg(machine.Get());
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey(key);
    reg.ValueKey(value);
    return reg;
  }
  // The type and data of a value as stored.
  RegValue Stored(const std::string& key, const std::string& value) {
    RegValue v;
    // Reads straight from the machine's store rather than through clsRegistry, so the test sees
    // the type as stored, not as the class reports it; a nonzero status fails the test and returns
    // an empty RegValue.
    EXPECT_EQ(
        RegistryStore::ForMachine(machine.Get())->QueryValue(regroot::kLocalMachine, key, value, v),
        0)
        << key << " " << value;
    return v;
  }
  // The text is REGEDIT4 hive content written byte for byte; the Chinese value in it is given as
  // GBK bytes.
  void WriteHive(const std::string& gbkText) { test::WriteHiveText(machine.Get(), gbkText); }
  test::TestMachine machine;
};

// With ClassKey still 0, KeyExists only answers false, while CreateKey fails with the
// invalid-handle status and sets RegError.
TEST_F(ClsRegistry, ANewObjectIsEmptyAndNeedsARootKey) {
  clsRegistry reg(machine.Get());
  EXPECT_EQ(reg.ClassKey(), 0);
  EXPECT_EQ(reg.ValueType(), 0);
  EXPECT_EQ(reg.SectionKey(), "");
  EXPECT_EQ(reg.ValueKey(), "");
  EXPECT_TRUE(reg.Default().IsEmpty());
  EXPECT_EQ(reg.RegError(), "");
  reg.SectionKey("SOFTWARE\\X");
  EXPECT_FALSE(reg.KeyExists());
  EXPECT_EQ(reg.CreateKey(), regstatus::kInvalidHandle);
  EXPECT_EQ(reg.RegError(), "The handle is invalid.\r\n");
}

// typeSet is the ValueType set before writing and storedType is what the store records. For types
// 1 and 2, the rows show that the percent signs in the text, not the number set, decide between
// kSz and kExpandSz. Types 4 and 5 both store kDword, and an int16 of -2 is widened to the int32
// -2.
TEST_F(ClsRegistry, WritesByTypeAndReadsBack) {
  const struct {
    int32_t typeSet;
    Variant written;
    uint32_t storedType;
    Variant read;
  } cases[] = {
      {1, "安装 Z5", regtype::kSz, "安装 Z5"},
      {1, "", regtype::kSz, ""},
      {1, Variant(int32_t{42}), regtype::kSz, "42"},
      {2, "100% done", regtype::kSz, "100% done"},  // one percent sign: plain text
      {2, "%%", regtype::kSz, "%%"},                // two adjacent ones: plain text
      {1, "%Z5_UNSET_VAR%\\x", regtype::kExpandSz, "%Z5_UNSET_VAR%\\x"},  // a variable name
      {2, "%%%", regtype::kExpandSz, "%%%"},
      {3, Bytes{1, 2, 0, 4, 5}, regtype::kBinary, Bytes{1, 2, 0, 4, 5}},
      {3, Bytes{}, regtype::kBinary, Bytes{}},
      {4, Variant(int32_t{-5}), regtype::kDword, Variant(int32_t{-5})},
      {4, Variant(int16_t{-2}), regtype::kDword, Variant(int32_t{-2})},
      {5, Variant(int32_t{0x01020304}), regtype::kDword, Variant(int32_t{0x01020304})},
  };
  // Numbering the value names V0, V1, … gives each row its own value, so no row reads another's
  // data.
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "V" + std::to_string(n++);
    clsRegistry reg = Reg("SOFTWARE\\Z5\\Types", name);
    reg.ValueType(c.typeSet);
    reg.Value(c.written);
    EXPECT_EQ(reg.RegError(), "") << name;
    EXPECT_EQ(Stored("SOFTWARE\\Z5\\Types", name).Type, c.storedType) << name;
    // A second object, with the key spelled in other case, reads the value back. Default is set so
    // that a failed read shows as NOVERSION, and ValueType must follow the stored type after the
    // read.
    clsRegistry fresh = Reg("software\\z5\\TYPES", name);
    fresh.Default("NOVERSION");
    EXPECT_EQ(fresh.Value(), c.read) << name;
    EXPECT_EQ(fresh.ValueType(), static_cast<int32_t>(c.storedType)) << name;
  }
  // Text is stored in the machine's code page with its closing NUL.
  EXPECT_EQ(Stored("SOFTWARE\\Z5\\Types", "V0").Data, "\xB0\xB2\xD7\xB0 Z5" + std::string(1, '\0'));
}

TEST_F(ClsRegistry, ReadsEveryStoredTypeByItsRule) {
  // Each row shows a read rule: REG_SZ data stops at its first NUL, hex(2) data expands variables,
  // a plain string with percent signs stays as is, a multi-string yields only its first string,
  // and a qword comes back as raw bytes. Type 5 reads its bytes big-endian: 00,00,01,02 gives
  // 0x00000102, the 0x0102 expected below.
  WriteHive(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\r\n"
      "\"Sz\"=\"\xD6\xD0\xCE\xC4\"\r\n"
      "\"SzWithNul\"=hex(1):61,62,00,63,00\r\n"
      "\"EmptyData\"=hex(1):\r\n"
      "\"Expand\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,78,00\r\n"
      "\"ExpandUpper\"=hex(2):25,53,59,53,54,45,4d,52,4f,4f,54,25,00\r\n"
      "\"SameAsSz\"=\"%SystemRoot%\\\\x\"\r\n"
      "\"Multi\"=hex(7):66,69,72,73,74,00,73,65,63,00,00\r\n"
      "\"Dword\"=dword:0000002a\r\n"
      "\"Big\"=hex(5):00,00,01,02\r\n"
      "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\r\n");
  // Fixes SystemRoot so that the expected expansions are known.
  test::ScopedEnv root("SystemRoot", "C:\\Windows");
  const struct {
    const char* name;
    Variant read;
    int32_t type;
  } cases[] = {
      {"Sz", "中文", 1},
      {"SzWithNul", "ab", 1},
      {"EmptyData", "", 1},
      {"Expand", "C:\\Windows\\x", 2},
      {"ExpandUpper", "C:\\Windows", 2},  // variables are found without regard to case
      {"SameAsSz", "%SystemRoot%\\x", 1},
      {"Multi", "first", 7},
      {"Dword", Variant(int32_t{42}), 4},
      {"Big", Variant(int32_t{0x0102}), 5},
      {"Qword", Bytes{1, 0, 0, 0, 0, 0, 0, 0}, 11},
  };
  for (const auto& c : cases) {
    clsRegistry reg = Reg("SOFTWARE\\T", c.name);
    EXPECT_EQ(reg.Value(), c.read) << c.name;
    EXPECT_EQ(reg.ValueType(), c.type) << c.name;
  }
}

// Three failures are tried: a missing value in an existing key, a missing key, and a key path
// starting with a backslash. Each returns Default, keeps the ValueType set beforehand and leaves
// RegError empty.
TEST_F(ClsRegistry, AFailedReadReturnsTheDefaultAndKeepsTheType) {
  Reg("SOFTWARE\\T").CreateKey();
  for (const auto& [key, value] :
       {std::pair{"SOFTWARE\\T", "Missing"}, {"SOFTWARE\\Missing", "V"}, {"\\SOFTWARE", "V"}}) {
    clsRegistry reg = Reg(key, value);
    reg.ValueType(3);
    reg.Default("NOVERSION");
    EXPECT_EQ(reg.Value(), Variant("NOVERSION")) << key;
    EXPECT_EQ(reg.ValueType(), 3);
    EXPECT_EQ(reg.RegError(), "");
  }
}

// A true error flag means RegError becomes the parameter-incorrect text. Either way the value must
// not exist afterwards, which is checked below.
TEST_F(ClsRegistry, WritesThatTheTypeDoesNotAllow) {
  const struct {
    int32_t type;
    Variant value;
    bool error;
  } cases[] = {
      {4, "text", false},  // no DWORD from text: nothing written, no error
      {5, Variant(3.5), false}, {3, "not bytes", true},  // code 26001
      {7, "a", true},  // REG_MULTI_SZ cannot be written: 0x800469A9
      {11, Bytes{1}, true},     {1, Variant(Null{}), true},  // no text form
  };
  for (const auto& c : cases) {
    clsRegistry reg = Reg("SOFTWARE\\T", "V");
    reg.ValueType(c.type);
    reg.Value(c.value);
    EXPECT_EQ(!reg.RegError().empty(), c.error) << c.type;
    if (c.error) {
      EXPECT_EQ(reg.RegError(), "The parameter is incorrect.\r\n");
    }
    // Queries the store directly, so a write that reported no error but stored something would
    // still fail the test.
    RegValue v;
    EXPECT_EQ(RegistryStore::ForMachine(machine.Get())
                  ->QueryValue(regroot::kLocalMachine, "SOFTWARE\\T", "V", v),
              regstatus::kNotFound);
  }
}

// CreateKey makes every missing parent, and the parent is found again in lower case. DeleteKey
// refuses a key that still has a sub-key, so deletion has to go leaf first.
TEST_F(ClsRegistry, KeysAreCreatedWithParentsAndDeletedLeafFirst) {
  clsRegistry reg = Reg("SOFTWARE\\A\\B\\C");
  EXPECT_FALSE(reg.KeyExists());
  EXPECT_EQ(reg.RegError(), "");
  EXPECT_EQ(reg.CreateKey(), 0);
  EXPECT_TRUE(reg.KeyExists());
  EXPECT_TRUE(Reg("software\\a\\b").KeyExists());

  clsRegistry parent = Reg("SOFTWARE\\A\\B");
  EXPECT_EQ(parent.DeleteKey(), regstatus::kAccessDenied);  // it still has a sub-key
  EXPECT_EQ(parent.RegError(), kAccessDeniedText);
  EXPECT_EQ(reg.DeleteKey(), 0);
  EXPECT_EQ(parent.DeleteKey(), 0);
  EXPECT_FALSE(parent.KeyExists());
  EXPECT_TRUE(Reg("SOFTWARE\\A").KeyExists());
}

// RegError changes only on failure: the CreateKey, Value and DeleteValue successes after the first
// failure leave its text in place.
TEST_F(ClsRegistry, RegErrorStaysThroughLaterSuccesses) {
  clsRegistry reg = Reg("SOFTWARE\\Missing", "V");
  EXPECT_EQ(reg.DeleteValue(), regstatus::kNotFound);
  EXPECT_EQ(reg.RegError(), kNotFoundText);
  reg.SectionKey("SOFTWARE\\Now");
  EXPECT_EQ(reg.CreateKey(), 0);
  reg.ValueType(1);
  reg.Value("x");
  EXPECT_EQ(reg.DeleteValue(), 0);
  EXPECT_TRUE(reg.KeyExists());
  EXPECT_EQ(reg.RegError(), kNotFoundText);
  EXPECT_EQ(reg.DeleteValue(), regstatus::kNotFound);  // the value is gone now
}

// Index 0 of each filled array is an empty placeholder and count excludes it. Sub-keys come back
// sorted without regard to case (A, b, c), while values keep their creation order. Empty results
// and failures clear the array entirely, placeholder included.
TEST_F(ClsRegistry, EnumerationsGiveOneBasedArrays) {
  for (const char* key : {"SOFTWARE\\E\\b", "SOFTWARE\\E\\A", "SOFTWARE\\E\\c"})
    Reg(key).CreateKey();
  clsRegistry reg = Reg("SOFTWARE\\E");
  for (const std::string& name : {std::string("Zeta"), std::string("alpha"), std::string(254, 'n'),
                                  std::string(255, 'x'), std::string("after")}) {
    reg.ValueKey(name);
    reg.ValueType(1);
    reg.Value("v");
  }
  // Starting from a stale entry and a count of -1 shows that both outputs are overwritten, not
  // appended to.
  TextArray names{"stale"};
  int32_t count = -1;
  EXPECT_EQ(reg.EnumerateSections(names, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(names, (TextArray{"", "A", "b", "c"}));
  // Values in the order they were created; a name of 255 characters ends the list.
  EXPECT_EQ(reg.EnumerateValues(names, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(names, (TextArray{"", "Zeta", "alpha", std::string(254, 'n')}));

  clsRegistry empty = Reg("SOFTWARE\\E\\A");
  EXPECT_EQ(empty.EnumerateValues(names, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());

  clsRegistry missing = Reg("SOFTWARE\\None");
  EXPECT_EQ(missing.EnumerateSections(names, count), regstatus::kNotFound);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(missing.RegError(), kNotFoundText);
}

// The second write, with the names in other case, replaces the same value, while the enumerations
// show that the key and value keep the spelling of their first creation.
TEST_F(ClsRegistry, NamesMatchWithoutRegardToCaseAndKeepTheirCase) {
  clsRegistry reg = Reg("SOFTWARE\\Vorante\\Z5", "SerialNO");
  reg.ValueType(1);
  reg.Value("A-1");
  clsRegistry other = Reg("software\\VORANTE\\z5", "SERIALno");
  other.ValueType(1);
  other.Value("B-2");
  EXPECT_EQ(Reg("SOFTWARE\\VORANTE\\Z5", "serialno").Value(), Variant("B-2"));
  TextArray names;
  int32_t count = 0;
  other.EnumerateValues(names, count);
  EXPECT_EQ(names, (TextArray{"", "SerialNO"}));
  Reg("SOFTWARE").EnumerateSections(names, count);
  EXPECT_EQ(names, (TextArray{"", "Vorante"}));
}

// GetErrorText is static, so it needs no object or machine.
TEST(ClsRegistryErrorText, EveryCodeHasANonEmptyText) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {2, "The system cannot find the file specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {161, "The specified path is invalid.\r\n"},
      // Codes without a system text take the text of why their lookup failed.
      {26001, "The parameter is incorrect.\r\n"},
      {static_cast<int32_t>(0x800469A9u), "The parameter is incorrect.\r\n"},
      {317, "The parameter is incorrect.\r\n"},
      {-1, "The parameter is incorrect.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(clsRegistry::GetErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace z5

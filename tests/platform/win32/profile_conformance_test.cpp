// The profile engine against the platform's own profile functions: every case of one table runs
// through ProfileStore and through GetPrivateProfileStringA, WritePrivateProfileStringA,
// GetPrivateProfileSectionA and GetPrivateProfileSectionNamesA on a copy of the same file, in the
// ANSI code page of the process (936 under the test environment). What the caller gets back (the
// bytes, the count, the last error) and the file's bytes after a write must be the same, except in
// the cases marked as differences: there the engine does better on purpose (docs/profile-files.md
// says why), and the test checks that the difference is still there, so that the list in the docs
// stays true.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/profile_store.h"

namespace z5 {
namespace {

enum class Op { Get, Put, RemoveKey, RemoveSection, SectionNames, SectionLines };

struct Case {
  const char* name;
  // The file before the call, UTF-8 text written in the ANSI code page (raw: written as it
  // stands); nullptr: there is no file.
  const char* file;
  Op op;
  const char* section = "";
  const char* key = "";
  // The value written, or the default of a read.
  const char* value = "";
  size_t buffer = 255;
  bool raw = false;
  // Why the engine gives something else than the platform; nullptr when both must agree.
  const char* differs = nullptr;
};

const Case kCases[] = {
    // Reading.
    {"plain value", "[Sect]\r\nKey=Value\r\n", Op::Get, "Sect", "Key"},
    {"names without regard to case", "[Sect]\r\nKey=Value\r\n", Op::Get, "SECT", "kEy"},
    {"Chinese names and values", "[安装]\r\n路径=中文值\r\n", Op::Get, "安装", "路径"},
    {"blanks around key and value", "[S]\r\n  Key  =\t spaced value \t\r\n", Op::Get, "S", "Key"},
    {"names asked for with blanks", "[S]\r\nKey=v\r\n", Op::Get, " S ", " Key "},
    {"blanks inside the header", "[  Spaced Section  ]\r\nk=v\r\n", Op::Get, "Spaced Section", "k"},
    {"junk after the header", "[Trail] ; junk\r\nk=v\r\n", Op::Get, "Trail", "k"},
    {"double quotes removed", "[S]\r\nk=\"quoted value\"\r\n", Op::Get, "S", "k"},
    {"single quotes removed", "[S]\r\nk='single'\r\n", Op::Get, "S", "k"},
    {"one quote stays", "[S]\r\nk=\"abc\r\n", Op::Get, "S", "k"},
    {"quotes with blanks", "[S]\r\nk=  \"  inner  \"  \r\n", Op::Get, "S", "k"},
    {"comment line asked for", "[S]\r\n;comment=1\r\n", Op::Get, "S", ";comment"},
    {"hash is no comment", "[S]\r\n#hash=2\r\n", Op::Get, "S", "#hash"},
    {"no comment after a value", "[S]\r\ninline=v ; x\r\n", Op::Get, "S", "inline"},
    {"line without =", "[S]\r\nlonely\r\n", Op::Get, "S", "lonely", "dflt"},
    {"keys before the first header", "top=1\r\n[S]\r\nk=v\r\n", Op::Get, "", "top"},
    {"first of two keys", "[S]\r\nk=first\r\nk=second\r\n", Op::Get, "S", "k"},
    {"first of two sections", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", Op::Get, "S", "b", "none"},
    {"empty value", "[S]\r\nk=\r\n", Op::Get, "S", "k", "dflt"},
    {"= in the value", "[S]\r\na=b=c\r\n", Op::Get, "S", "a"},
    {"LF line ends", "[S]\nk=v\nm=w\n", Op::Get, "S", "m"},
    {"CR line ends", "[S]\rk=v\rm=w\r", Op::Get, "S", "m"},
    {"missing key", "[S]\r\nk=v\r\n", Op::Get, "S", "nokey", "dflt"},
    {"missing section", "[S]\r\nk=v\r\n", Op::Get, "T", "k", "dflt"},
    {"missing file", nullptr, Op::Get, "S", "k", "dflt"},
    {"default cut at its end", nullptr, Op::Get, "S", "k", "dflt   "},
    {"300 bytes into 255", "[S]\r\nk=" /* filled in below */, Op::Get, "S", "k"},
    {"value cut inside a character", "[S]\r\nk=" /* filled in below */, Op::Get, "S", "k", "", 255,
     false, "cut at the last whole character, no half character and no error 122"},
    {"bytes that are no character", "[S]\r\nk=a\x81\x20z\xff\r\n", Op::Get, "S", "k", "", 255, true,
     "each bad byte reads as U+FFFD; the blank after a lone lead byte stays"},

    // Writing.
    {"new file", nullptr, Op::Put, "S", "k", "v"},
    {"new key at the end of its section", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", Op::Put, "S", "k",
     "v", 255, false, "the blank line before the next section stays"},
    {"new key after a trailing comment", "[S]\r\na=1\r\n;note\r\n\r\n[T]\r\n", Op::Put, "S", "k",
     "v", 255, false, "the blank line before the next section stays"},
    {"new section", "[S]\r\na=1\r\n", Op::Put, "T", "k", "v"},
    {"new key in a file without a last line end", "[S]\r\na=1", Op::Put, "S", "k", "v"},
    {"value replaced where it stands", "[S]\r\n  Key = old ; x\r\nz=1\r\n", Op::Put, "s", "KEY",
     "new", 255, false, "the key's spelling and blanks stay"},
    {"same value written again", "[S]\r\nk=v\r\n", Op::Put, "S", "k", "v"},
    {"Chinese value", "[S]\r\nk=v\r\n", Op::Put, "S", "键", "值"},
    {"LF file keeps LF", "[S]\na=1\n", Op::Put, "S", "k", "v", 255, false,
     "the file keeps its own line ends"},
    {"value with a line break", "[S]\r\n", Op::Put, "S", "k", "two\r\nlines\r\n", 255, false,
     "written on one line, not raw into the file"},
    {"key with =", "[S]\r\n", Op::Put, "S", "a=b", "v", 255, false,
     "refused with 87: it would read back as key a"},
    {"remove a key", "[S]\r\na=1\r\nk=v\r\nz=2\r\n", Op::RemoveKey, "S", "k"},
    {"remove a missing key", "[S]\r\na=1\r\n", Op::RemoveKey, "S", "k"},
    {"remove a section", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", Op::RemoveSection, "S"},
    {"remove a missing section", "[S]\r\na=1\r\n", Op::RemoveSection, "T"},
    {"write into a missing folder", nullptr, Op::Put, "S", "k", "v"},

    // Lists.
    {"section names", "top=1\r\n[A]\r\n[B]\r\nx=1\r\n[a]\r\n[中]\r\n", Op::SectionNames},
    {"section names cut to the buffer", "[Alpha]\r\n[Beta]\r\n[Gamma]\r\n", Op::SectionNames, "",
     "", "", 12},
    {"section lines", "[S]\r\n;c=1\r\na = 1\r\nlonely\r\n\r\nb=\"q\"\r\n", Op::SectionLines, "S"},
    {"section lines cut to the buffer", "[S]\r\na=1\r\nbb=22\r\nccc=333\r\n", Op::SectionLines, "S",
     "", "", 10, false, "a line that does not fit whole is left out, not cut to a wrong value"},
    {"lines of a missing section", "[S]\r\na=1\r\n", Op::SectionLines, "T"},
};

// What a call gives back, in the bytes of the ANSI code page.
struct Outcome {
  std::string text;
  size_t count = 0;
  uint32_t error = 0;
  std::string file;  // the file's bytes after the call; "<none>" when there is none

  bool operator==(const Outcome&) const = default;
};

std::string Show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{text \"" << Show(o.text) << "\", count " << o.count << ", error " << o.error
            << ", file \"" << Show(o.file) << "\"}";
}

// UTF-8 to the process's ANSI code page through the platform, independently of the engine.
std::string Ansi(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), n, ansi.data(), m, nullptr, nullptr);
  return ansi;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The initial file of a case, in the bytes of the ANSI code page.
std::optional<std::string> Initial(const Case& c) {
  if (!c.file) return std::nullopt;
  std::string text = c.raw ? c.file : Ansi(c.file);
  const std::string name = c.name;
  if (name == "300 bytes into 255") text += std::string(300, 'x') + "\r\n";
  // 253 bytes, then a two-byte character across the end of the 254 bytes a read copies.
  if (name == "value cut inside a character") text += std::string(253, 'x') + Ansi("中文") + "\r\n";
  return text;
}

class ProfileConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 936u) << "the tests run with the code page 936 locale (cmake/wine-run.sh)";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::filesystem::path(temp) / ("z5conf-" + std::to_string(GetCurrentProcessId()) +
                                             "-" + std::to_string(GetTickCount64()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Where a side's copy of the case's file lives; a missing folder for that case.
  std::filesystem::path File(const Case& c, const char* side) const {
    std::filesystem::path dir = folder_;
    if (std::string(c.name) == "write into a missing folder") dir /= "missing";
    return dir / (std::string(side) + ".ini");
  }

  static void Prepare(const Case& c, const std::filesystem::path& path) {
    if (auto text = Initial(c)) std::ofstream(path, std::ios::binary) << *text;
  }

  static Outcome Platform(const Case& c, const std::filesystem::path& path) {
    Prepare(c, path);
    const std::string file = path.string();  // ASCII: the temporary folder of the test prefix
    const std::string section = Ansi(c.section), key = Ansi(c.key), value = Ansi(c.value);
    std::vector<char> buffer(c.buffer + 1, '\x7f');
    const auto size = static_cast<DWORD>(c.buffer);
    Outcome o;
    SetLastError(0);
    DWORD n = 0;
    BOOL ok = TRUE;
    switch (c.op) {
      case Op::Get:
        n = GetPrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), buffer.data(),
                                     size, file.c_str());
        break;
      case Op::Put:
        ok = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
        break;
      case Op::RemoveKey:
        ok = WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
        break;
      case Op::RemoveSection:
        ok = WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
        break;
      case Op::SectionNames:
        n = GetPrivateProfileSectionNamesA(buffer.data(), size, file.c_str());
        break;
      case Op::SectionLines:
        n = GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, file.c_str());
        break;
    }
    o.error = GetLastError();
    // A write that succeeded leaves no error; one that failed its own.
    const bool write = c.op == Op::Put || c.op == Op::RemoveKey || c.op == Op::RemoveSection;
    if (write && ok) o.error = 0;
    if (write && !ok && o.error == 0) o.error = ERROR_GEN_FAILURE;
    o.count = n;
    o.text.assign(buffer.data(), n);
    o.file = ReadBytes(path);
    return o;
  }

  static Outcome Engine(const Case& c, const std::filesystem::path& path) {
    Prepare(c, path);
    const std::u8string u8 = path.u8string();
    const std::string file(u8.begin(), u8.end());
    CodePage ansi(936);
    ProfileStore store;
    Outcome o;
    auto list = [&](const ProfileStore::List& l) {
      for (const std::string& e : l.entries) o.text += Ansi(e) + '\0';
      o.count = l.count;
      o.error = static_cast<uint32_t>(l.lastError.Win32);
      // The count covers what the buffer holds: the entries and their NULs.
      if (o.text.size() > o.count) o.text.resize(o.count);
    };
    switch (c.op) {
      case Op::Get: {
        ProfileStore::Text t = store.GetString(file, ansi, c.section, c.key, c.value, c.buffer);
        o.text = ansi.FromUtf8(t.text).Text;
        o.count = t.count;
        o.error = static_cast<uint32_t>(t.lastError.Win32);
        break;
      }
      case Op::Put:
        o.error = static_cast<uint32_t>(
            store.WriteString(file, ansi, c.section, c.key, std::string_view(c.value)).Win32);
        break;
      case Op::RemoveKey:
        o.error = static_cast<uint32_t>(
            store.WriteString(file, ansi, c.section, c.key, std::nullopt).Win32);
        break;
      case Op::RemoveSection:
        o.error =
            static_cast<uint32_t>(store.WriteSection(file, ansi, c.section, std::nullopt).Win32);
        break;
      case Op::SectionNames:
        list(store.GetSectionNames(file, ansi, c.buffer));
        break;
      case Op::SectionLines:
        list(store.GetSection(file, ansi, c.section, c.buffer));
        break;
    }
    o.file = ReadBytes(path);
    return o;
  }

  std::filesystem::path folder_;
};

TEST_F(ProfileConformance, EngineGivesWhatThePlatformGives) {
  int same = 0, differ = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome platform = Platform(c, File(c, "platform"));
    const Outcome engine = Engine(c, File(c, "engine"));
    const bool equal = engine == platform;
    // The table docs/profile-files.md keeps.
    std::printf("| %s | %s |\n", c.name, equal ? "same" : c.differs ? c.differs : "DIFFERS");
    if (c.differs) {
      ++differ;
      EXPECT_NE(engine, platform) << "the platform now agrees: drop the mark and the docs' note";
    } else {
      ++same;
      EXPECT_EQ(engine, platform);
    }
  }
  std::printf("%d cases the same, %d different on purpose\n", same, differ);
}

}  // namespace
}  // namespace z5

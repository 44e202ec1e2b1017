// The resources built into the Windows programs, read back as Windows reads them: the version
// facts, the icon and the manifest (themed controls, the rights asked for, the dots per inch, the
// system's own ANSI code page).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace z5 {
namespace {

// A program built beside this test.
std::wstring ProgramPath(const std::wstring& name) {
  // GetModuleFileNameW returns how many characters it copied, so the path is built from exactly n
  // of them; everything up to and including the last slash or backslash is kept, and with neither
  // found npos + 1 wraps to 0, leaving only `name`.
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The first call sizes the buffer that the second fills; any failing step gives an empty string,
// so a missing version block fails the same checks as a missing value.
std::string VersionText(const std::wstring& program, const wchar_t* name) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (!size) return "";
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(program.c_str(), 0, size, data.data())) return "";
  wchar_t* value = nullptr;
  UINT length = 0;
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
    return "";
  // The length VerQueryValueW reports for a string counts its terminating null, which is dropped
  // here: a length of 13 gives 12 characters.
  return Narrow(std::wstring(value, length ? length - 1 : 0));
}

// Copies the bytes of resource 1 of this type into a string of SizeofResource bytes; when the
// resource is absent the string is empty and every later find in the test fails.
std::string Manifest(HMODULE module) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (!found) return "";
  HGLOBAL loaded = LoadResource(module, found);
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

struct Program {
  const wchar_t* file;
  // The value the manifest's level attribute must carry for this program.
  const char* level;
};

class ProgramResources : public testing::TestWithParam<Program> {};

TEST_P(ProgramResources, CarryTheirVersionIconAndManifest) {
  std::wstring program = ProgramPath(GetParam().file);
  EXPECT_EQ(VersionText(program, L"ProductName"), "Z5PAVInstall");
  EXPECT_FALSE(VersionText(program, L"ProductVersion").empty());
  EXPECT_FALSE(VersionText(program, L"FileDescription").empty());
  // Loaded as data and image resources only, so no code of the program runs; the manifest is
  // copied out before FreeLibrary, because the locked bytes belong to the loaded module.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
      << "no icon 1";
  std::string manifest = Manifest(module);
  FreeLibrary(module);
  EXPECT_NE(manifest.find("level=\"" + std::string(GetParam().level) + "\""), std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
  EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
}

// Each program is paired with the rights level its manifest must ask for.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources,
                         testing::Values(Program{L"z5pavinstall.exe", "highestAvailable"},
                                         Program{L"z5machine.exe", "asInvoker"}));

}  // namespace
}  // namespace z5

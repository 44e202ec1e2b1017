// libFuzzer target for the profile-file parser and its changes. Whatever the bytes: parsing,
// every read and every change finish without a crash or a hang, and where the text converts
// cleanly, what the file lists can be read, and a change once applied reads back the same from
// the model and from a fresh parse of the new bytes.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/profile_file.h"

namespace {

void Check(bool ok, const char* what) { z5::fuzz::Check(ok, "profile fuzz", what); }

std::string Utf8(const z5::ProfileFile& f, std::string_view raw) {
  return f.Text().ToUtf8(raw).Text;
}

// Applies `change` and checks that `section`/`key` then reads `expected` in the model and in a
// fresh parse of its bytes.
void ApplyAndCheck(z5::ProfileFile& f, z5::ProfileChange change, const std::string& section,
                   const std::string& key, const char* expected, const z5::CodePage& cp) {
  f.Apply(std::move(change));
  z5::ProfileFile fresh(f.Bytes(), cp);
  for (const z5::ProfileFile* file :
       {static_cast<const z5::ProfileFile*>(&f), static_cast<const z5::ProfileFile*>(&fresh)}) {
    auto v = file->Value(section, key);
    Check(v.has_value() && *v == expected, "a written value does not read back");
  }
  Check(f.SectionNames() == fresh.SectionNames(),
        "the model and a fresh parse list other sections");
}

void Run(const std::string& bytes, const z5::CodePage& cp) {
  z5::ProfileFile f(bytes, cp);
  if (f.HoldsNul()) return;
  bool clean = f.Text().ToUtf8(bytes).Replaced == 0;
  std::string firstSection = "Fz";
  for (std::string_view raw : f.SectionNames()) {
    std::string name = Utf8(f, raw);
    if (firstSection == "Fz") firstSection = name;
    auto lines = f.SectionLines(name);
    Check(lines.has_value(), "a listed section cannot be read");
    for (const std::string& line : *lines) {
      size_t eq = line.find('=');
      if (eq == std::string::npos || !clean) continue;
      Check(f.Value(name, Utf8(f, line.substr(0, eq))).has_value(), "a listed key cannot be read");
    }
  }
  ApplyAndCheck(f, f.SetValue(firstSection, "k", "v1"), firstSection, "k", "v1", cp);
  ApplyAndCheck(f, f.SetValue("Fz", "new key", "v2"), "Fz", "new key", "v2", cp);
  ApplyAndCheck(f, f.SetValue("Fz", "appended", "v3"), "Fz", "appended", "v3", cp);
  ApplyAndCheck(f, f.SetSection(firstSection, {"a=1"}), firstSection, "a", "1", cp);
  f.Apply(f.DeleteKey(firstSection, "a"));
  f.Apply(f.DeleteSection(firstSection));
  f.Apply(f.SetSection("", {}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  z5::fuzz::InBothCodePages(data, size, Run);
  return 0;
}

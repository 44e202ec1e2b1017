// z5machine reg: query, add, delete, import and export the machine's registry, the one that
// Z5_MACHINE names. Keys are written as full paths ("HKEY_LOCAL_MACHINE\SOFTWARE\X" or
// "HKLM\SOFTWARE\X"); the name "" is a key's default (unnamed) value.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/machine/commands.h"
#include "app/machine/reg_value_text.h"
#include "platform/cls_registry.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/path_function.h"
#include "platform/registry_file.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace z5::cli {

namespace {

// A failed command: its message on standard error and exit status 1.
struct Failure {
  // Failure is not a std::exception; only Guarded catches it, so every command throws it for
  // expected errors.
  std::string text;
};

// The machine of Z5_MACHINE with its registry, and the key a command names.
struct Target {
  std::unique_ptr<Machine> machine;
  std::shared_ptr<RegistryStore> store;
  int32_t root = 0;
  std::string path;  // below the root, without a closing "\"
};

Target Open(const std::string& keyPath) {
  Target t;
  try {
    t.machine = Machine::Open(Machine::DefaultRoot());
  } catch (const std::exception& e) {
    throw Failure{e.what()};
  }
  t.store = RegistryStore::ForMachine(*t.machine);
  // Import passes an empty key and uses only the store, so root stays 0 and path stays empty.
  if (keyPath.empty()) return t;
  if (!ParseRootKeyPath(keyPath, t.root, t.path))
    throw Failure{"\"" + keyPath +
                  "\" does not begin with a root key (HKEY_LOCAL_MACHINE or HKLM)"};
  if (t.root != regroot::kLocalMachine)
    throw Failure{"\"" + keyPath + "\": this machine keeps only HKEY_LOCAL_MACHINE"};
  // A closing backslash is removed, so "HKLM\SOFTWARE\" and "HKLM\SOFTWARE" name the same key.
  t.path = RemoveBackslash(t.path);
  return t;
}

// The failure of a registry status, with the reason the hive could not be read or written.
[[noreturn]] void Fail(const Target& t, int32_t status) {
  // Line breaks of the system message become spaces so that the failure prints on one line.
  std::string text = TrimBlanks(ReplaceAll(clsRegistry::GetErrorText(status), "\r\n", " "));
  if (status == regstatus::kNotFound)
    text = "The system was unable to find the specified registry key or value.";
  // When the store reports why the hive could not be loaded, that reason is appended to the
  // message.
  if (std::string why = t.store->LoadProblem(); !why.empty()) text += " (" + why + ")";
  throw Failure{text};
}

std::string FullPath(const Target& t) {
  // The root key itself prints as the root name alone, without a trailing backslash.
  return t.path.empty() ? kLocalMachineName : std::string(kLocalMachineName) + "\\" + t.path;
}

void PrintValue(const RegValue& v, const CodePage& ansi) {
  std::cout << "    " << (v.Name.empty() ? "(Default)" : v.Name) << "    " << RegTypeName(v.Type)
            << "    " << RegDataText(v, ansi) << "\n";
}

// A number for REG_DWORD / REG_QWORD: decimal or 0x hex, negative numbers as two's complement.
uint64_t ParseNumber(const std::string& text, int bits) {
  // Worked example for 32 bits: "-1" gives n = 1, which is within 2^31, so the value is ~1 + 1 =
  // all ones, masked to 0xFFFFFFFF; "-0x80000001" is refused since n exceeds 2^31.
  std::string t = TrimBlanks(text);
  bool negative = !t.empty() && t[0] == '-';
  std::string digits = negative ? t.substr(1) : t;
  int base = 10;
  if (StartsWith(UCase(digits), "0X")) {
    digits = digits.substr(2);
    base = 16;
  }
  errno = 0;
  char* end = nullptr;
  unsigned long long n = digits.empty() ? 0 : std::strtoull(digits.c_str(), &end, base);
  uint64_t max = bits == 64 ? UINT64_MAX : 0xFFFFFFFFull;
  uint64_t maxNegative = bits == 64 ? (1ull << 63) : (1ull << 31);
  // A sign right after the first minus or at the start of the digits is refused, since strtoull
  // would accept "--5" or "-+5"; empty digits ("0x" or "-") and trailing characters fail too.
  if (digits.empty() || *end || errno == ERANGE || digits[0] == '-' || digits[0] == '+' ||
      n > (negative ? maxNegative : max))
    throw Failure{"\"" + text + "\" is not a " + std::to_string(bits) + "-bit number"};
  uint64_t value = negative ? (~static_cast<uint64_t>(n) + 1) : n;
  return bits == 64 ? value : (value & 0xFFFFFFFFull);
}

std::string NumberBytes(uint64_t n, size_t size) {
  std::string data;
  // Lowest byte first: 0x12345678 with size 4 gives the bytes 78 56 34 12.
  for (size_t i = 0; i < size; ++i) data.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return data;
}

std::string ParseHexBytes(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',' && c != ' ' && c != '\t') digits.push_back(c);
  std::string data;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    char pair[3] = {digits[i], digits[i + 1], 0};
    char* end = nullptr;
    long byte = std::strtol(pair, &end, 16);
    // The first digit is checked by hand because strtol would also accept a pair such as "-1" or
    // "+f".
    if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0])))
      throw Failure{"\"" + text + "\" is not hex data (pairs of hex digits)"};
    data.push_back(static_cast<char>(byte));
  }
  // The odd count is checked after the loop, so a bad pair earlier reports the "not hex" message
  // first and a lone final digit fails otherwise.
  if (digits.size() % 2) throw Failure{"\"" + text + "\" has an odd number of hex digits"};
  return data;
}

// The value that `reg add` writes, by its type name and data text.
RegValue ValueOf(const std::string& name, const std::string& typeName, const std::string& data,
                 const CodePage& ansi) {
  std::optional<uint32_t> type = RegTypeOf(typeName);
  if (!type) throw Failure{"unknown value type \"" + typeName + "\" (REG_SZ, REG_DWORD, ...)"};
  switch (*type) {
    case regtype::kSz:
    case regtype::kExpandSz:
      return TextValue(name, *type, data, ansi);
    case regtype::kMultiSz: {
      std::string bytes;
      // The two characters "\0" in the text split the items and empty items are dropped, so
      // "a\0\0b" becomes a, NUL, b, NUL, and the NUL added after the loop closes the list.
      for (const std::string& item : Split(ReplaceAll(data, "\\0", std::string(1, '\0')), '\0')) {
        if (item.empty()) continue;
        bytes += ansi.FromUtf8(item).Text;
        bytes.push_back('\0');
      }
      bytes.push_back('\0');
      return {name, *type, bytes};
    }
    case regtype::kDword:
      return {name, *type, NumberBytes(ParseNumber(data, 32), 4)};
    case regtype::kDwordBigEndian: {
      std::string bytes = NumberBytes(ParseNumber(data, 32), 4);
      // Same bytes as REG_DWORD, reversed, so 0x12345678 is stored as 12 34 56 78.
      return {name, *type, std::string(bytes.rbegin(), bytes.rend())};
    }
    case regtype::kQword:
      return {name, *type, NumberBytes(ParseNumber(data, 64), 8)};
    default:
      // Every other type RegTypeOf can return (REG_NONE, REG_BINARY, REG_LINK and the resource
      // types) takes its data as hex bytes.
      return {name, *type, ParseHexBytes(data)};
  }
}

void Query(const std::string& key, const std::optional<std::string>& valueName) {
  Target t = Open(key);
  if (valueName) {
    RegValue v;
    if (int32_t st = t.store->QueryValue(t.root, t.path, *valueName, v)) Fail(t, st);
    std::cout << FullPath(t) << "\n";
    PrintValue(v, t.store->Ansi());
    return;
  }
  std::vector<std::string> values, keys;
  if (int32_t st = t.store->ValueNames(t.root, t.path, values)) Fail(t, st);
  if (int32_t st = t.store->SubKeyNames(t.root, t.path, keys)) Fail(t, st);
  std::cout << FullPath(t) << "\n";
  for (const std::string& name : values) {
    RegValue v;
    // Within a listing, a value that cannot be read is skipped instead of failing the whole query.
    if (t.store->QueryValue(t.root, t.path, name, v) == 0) PrintValue(v, t.store->Ansi());
  }
  std::cout << "\n";
  for (const std::string& sub : keys) std::cout << FullPath(t) << "\\" << sub << "\n";
}

void Add(const std::string& key, const std::optional<std::string>& valueName,
         const std::string& typeName, const std::string& data) {
  Target t = Open(key);
  std::optional<RegValue> value;
  // The value is parsed before CreateKey, so a bad type or data fails before the key is created;
  // without a value name only the key is created and TYPE and DATA are ignored.
  if (valueName) value = ValueOf(*valueName, typeName, data, t.store->Ansi());
  if (int32_t st = t.store->CreateKey(t.root, t.path)) Fail(t, st);
  if (value) {
    if (int32_t st = t.store->SetValue(t.root, t.path, *value)) Fail(t, st);
  }
  std::cout << "The operation completed successfully.\n";
}

void Delete(const std::string& key, const std::optional<std::string>& valueName) {
  Target t = Open(key);
  // Without a value name the key is deleted together with all its sub-keys.
  int32_t st = valueName ? t.store->DeleteValue(t.root, t.path, *valueName)
                         : t.store->DeleteTree(t.root, t.path);
  if (st) Fail(t, st);
  std::cout << "The operation completed successfully.\n";
}

void Import(const std::string& file) {
  Target t = Open("");
  std::string text;
  if (Status s = ReadHostFile(file, text); !s) throw Failure{s.Text};
  std::vector<RegFileEntry> entries;
  RegFileProblem problem;
  // The whole file is parsed before anything is changed, so a parse problem leaves the registry as
  // it was.
  if (!ParseRegFile(text, t.store->Ansi(), entries, problem))
    throw Failure{"\"" + file + "\" " + problem.Text() + "; nothing was imported"};
  // All entries are applied inside one Update call on the hive, and the callback reports status 0.
  int32_t st = t.store->Update([&](RegKey& hive) {
    ApplyRegFile(entries, hive);
    return 0;
  });
  if (st) Fail(t, st);
  std::cout << "The operation completed successfully.\n";
}

void Export(const std::string& key, const std::string& file, bool unicode) {
  Target t = Open(key);
  RegKey hive;
  // The whole HKEY_LOCAL_MACHINE hive is taken as a snapshot and then walked down to the key.
  if (int32_t st = t.store->Snapshot(t.root, hive)) Fail(t, st);
  std::vector<std::string> parts;
  if (!SplitKeyPath(t.path, parts)) Fail(t, regstatus::kBadPathName);
  // The key as the hive spells it, so that the file does not depend on how it was typed.
  const RegKey* found = &hive;
  // With an empty path, parts is empty and the whole hive is exported under the root name.
  std::string fullPath = kLocalMachineName;
  for (const std::string& part : parts) {
    found = found->FindKey(NormalizeRegName(part, t.store->Ansi()));
    if (!found) Fail(t, regstatus::kNotFound);
    fullPath += "\\" + found->Name();
  }
  std::string bytes;
  // The whole file text is built before anything is written, so a format failure leaves no file.
  if (Status s = WriteRegFile(*found, fullPath, t.store->Ansi(),
                              unicode ? RegFileFormat::kVersion5 : RegFileFormat::kRegedit4, bytes);
      !s)
    throw Failure{s.Text};
  if (Status s = WriteHostFileAtomic(file, bytes); !s) throw Failure{s.Text};
  std::cout << "The operation completed successfully.\n";
}

// Runs a command, turning its failure into a message and exit status 1.
template <typename Body>
std::function<void()> Guarded(const char* name, int& exitCode, Body body) {
  // Only Failure is caught here; any other exception leaves the callback and is not turned into
  // status 1.
  return [name, &exitCode, body] {
    try {
      body();
    } catch (const Failure& f) {
      std::cerr << "z5machine reg " << name << ": " << f.text << "\n";
      exitCode = 1;
    }
  };
}

}  // namespace

void AddRegCommand(CLI::App& app, int& exitCode) {
  auto* reg = app.add_subcommand("reg", "Query and change the registry of " + TargetMachine());
  // Exactly one of query, add, delete, import and export must be given.
  reg->require_subcommand(1);
  struct Args {
    std::string key, file, type = "REG_SZ", data;
    std::optional<std::string> value;
    bool unicode = false;
  };
  // One Args serves every sub-command; only the chosen one's callback runs, so their shared fields
  // never clash.
  auto a = std::make_shared<Args>();
  const char* keyHelp = "The key, as HKEY_LOCAL_MACHINE\\... or HKLM\\...";
  const char* valueHelp = "The value name (\"\" for the key's default value)";

  auto* query = reg->add_subcommand("query", "Show a key's values and sub-keys, or one value");
  query->add_option("KEY", a->key, keyHelp)->required();
  // The value name is optional: absent means the whole key, while "" given explicitly names the
  // key's default value.
  query->add_option("VALUE", a->value, valueHelp);
  query->callback(Guarded("query", exitCode, [a] { Query(a->key, a->value); }));

  auto* add = reg->add_subcommand("add", "Create a key, or set one of its values");
  add->add_option("KEY", a->key, keyHelp)->required();
  add->add_option("VALUE", a->value, valueHelp);
  add->add_option("TYPE", a->type,
                  "REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0), "
                  "REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD (decimal or 0x hex), REG_BINARY, "
                  "REG_NONE, ... (hex digits)");
  add->add_option("DATA", a->data, "The value's data");
  add->callback(Guarded("add", exitCode, [a] { Add(a->key, a->value, a->type, a->data); }));

  auto* del = reg->add_subcommand("delete", "Delete a key with all its sub-keys, or one value");
  del->add_option("KEY", a->key, keyHelp)->required();
  del->add_option("VALUE", a->value, valueHelp);
  del->callback(Guarded("delete", exitCode, [a] { Delete(a->key, a->value); }));

  auto* import = reg->add_subcommand("import", "Apply a .reg file, all of it or nothing");
  import
      ->add_option("FILE", a->file,
                   "The .reg file: REGEDIT4 in the machine's code page, or \"Windows Registry "
                   "Editor Version 5.00\" (UTF-16, as the registry editor writes it)")
      ->required();
  import->callback(Guarded("import", exitCode, [a] { Import(a->file);
}));

auto* exp = reg->add_subcommand("export", "Write a key and everything below it to a .reg file");
exp->add_option("KEY", a->key, keyHelp)->required();
exp->add_option("FILE", a->file, "The .reg file to write")->required();
exp->add_flag("--unicode", a->unicode,
              "Write \"Windows Registry Editor Version 5.00\" in UTF-16 (default: REGEDIT4 in "
              "the machine's code page)");
exp->callback(Guarded("export", exitCode, [a] { Export(a->key, a->file, a->unicode); }));
}  // namespace z5::cli

}  // namespace z5::cli

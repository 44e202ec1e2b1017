// The text form of the registry hive, the ".reg" file that administrators import and export:
// "REGEDIT4", then one "[key path]" section per key with its values below it, in the machine's
// ANSI code page; or the Unicode form that the platform's registry editor writes by default,
// "Windows Registry Editor Version 5.00" in UTF-16LE with a byte-order mark, whose hex data of
// string types is UTF-16 too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/registry_hive.h"

namespace z5 {

// One line (or continued line) of a .reg file, in file order.
struct RegFileEntry {
  enum class Kind { kKey, kDeleteKey, kValue, kDeleteValue };
  Kind kind = Kind::kKey;
  size_t line = 0;
  // kKey, kDeleteKey: the key's names below HKEY_LOCAL_MACHINE. A value (or its deletion) belongs
  // to the key of the "[key]" line before it and leaves this empty: copied into each of thousands
  // of values of a deep key, the path would cost the square of the file's size.
  std::vector<std::string> keyPath;
  RegValue value;  // kValue: the value; kDeleteValue: its name
};

struct RegFileProblem {
  size_t line = 0;  // 1-based; 0 when the problem is the file as a whole
  std::string reason;
  std::string Text() const;  // "line 12: ..."
};

enum class RegFileFormat { kRegedit4, kVersion5 };

// Reads a .reg file: the ANSI text of a REGEDIT4 file, or a Unicode (version 5) file, told apart
// by its byte-order mark or first line; the text of a Unicode file must fit the code page. Accepts
// "[key]" and "[-key]" sections, "name"=... and
// @=... values of every form the file writes ("text", dword:, hex:, hex(N):, with "\" line
// continuations), "name"=- deletions, blank lines and ";" comments. The keys must be below
// HKEY_LOCAL_MACHINE. On the first line that is wrong, returns false and says which and why.
bool ParseRegFile(std::string_view ansiText, const CodePage& ansi,
                  std::vector<RegFileEntry>& entries, RegFileProblem& problem);

// Applies parsed entries to `root` (HKEY_LOCAL_MACHINE): sections create their key and its
// parents, deletions remove keys with everything below them and values.
void ApplyRegFile(const std::vector<RegFileEntry>& entries, RegKey& root);

// The REGEDIT4 file text (ANSI, CRLF line ends) of `key` and everything below it. `keyPath` is
// the key's full path, beginning with HKEY_LOCAL_MACHINE. The root key itself gets a section only
// when it holds values.
std::string WriteRegFile(const RegKey& key, const std::string& keyPath, const CodePage& ansi);
// The same in either format. A Unicode file fails (and names the value) when a string value's
// bytes are no text in the code page, since UTF-16 cannot carry them.
Status WriteRegFile(const RegKey& key, const std::string& keyPath, const CodePage& ansi,
                    RegFileFormat format, std::string& fileBytes);

}  // namespace z5

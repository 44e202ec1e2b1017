/*
 * Reads .reg text into a flat list of entries in file order, replays those entries onto a key
 * tree, and writes a key tree back out as .reg text. Parser::Run decodes the bytes and turns every
 * line into UTF-8. It then checks the header and hands each section line to ParseSection and each
 * value line to ParseValue, joining hex lines that are continued with "\". The last section line
 * sets inKey_, which decides whether value lines are accepted; unicode_ picks the header and
 * whether the hex data of string types is UTF-16. ApplyRegFile keeps the current key between
 * entries, and RegWriter walks the tree depth-first, keeping only the first value that a Unicode
 * file cannot hold.
 */
#include "platform/registry_file.h"

#include <cstdio>

#include "platform/text.h"
#include "platform/unicode_text.h"

namespace z5 {

namespace {

constexpr char kHeader[] = "REGEDIT4";
constexpr char kHeaderVersion5[] = "Windows Registry Editor Version 5.00";
// A wrap is a "\" followed by CRLF, and the next line then starts with two spaces.
constexpr size_t kHexLineWidth = 77;  // hex data wraps before this column, as regedit does

// The value types whose data is text: in a Unicode file their hex data is UTF-16.
bool IsTextType(uint32_t type) {
  return type == regtype::kSz || type == regtype::kExpandSz || type == regtype::kMultiSz;
}

// Returns -1 for any byte that is not a hex digit, and ParseHexNumber treats that as a failure.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses 1 to `maxDigits` hex digits that make up the whole of `text`.
bool ParseHexNumber(std::string_view text, size_t maxDigits, uint32_t& number) {
  if (text.empty() || text.size() > maxDigits) return false;
  number = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return false;
    number = number * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// Writes through references into the caller's entries and problem. inKey_ and unicode_ start
// false, so each Parser runs over one text only.
class Parser {
 public:
  Parser(const CodePage& ansi, std::vector<RegFileEntry>& entries, RegFileProblem& problem)
      : ansi_(ansi), entries_(entries), problem_(problem) {}

  bool Run(std::string_view text) {
    // Declared for the whole of Run because, after a UTF-16 decode, `text` points into it.
    std::string decoded;
    if (StartsWith(text, "\xFE\xFF"))
      return Fail(1, "this is big-endian UTF-16 text; a Unicode .reg file (\"" +
                         std::string(kHeaderVersion5) + "\") is little-endian UTF-16");
    if (StartsWith(text, "\xFF\xFE")) {
      if (!Utf16LeToUtf8(text.substr(2), decoded))
        return Fail(0, "the file begins with a UTF-16 byte-order mark but is no valid UTF-16 text");
      unicode_ = true;
      text = decoded;
    } else {
      // The UTF-8 mark is dropped only for a UTF-8 code page or a version 5 file. Otherwise its
      // bytes stay in the first line, which then cannot equal REGEDIT4.
      if (StartsWith(text, "\xEF\xBB\xBF") && (ansi_.IsUtf8() || IsVersion5(text.substr(3))))
        text.remove_prefix(3);
      // A version 5 file converted to UTF-8 by hand keeps its Unicode text.
      unicode_ = IsVersion5(text);
    }
    std::vector<std::string> lines;
    for (std::string& raw : Split(text, '\n')) {
      // A trailing CR is removed, so both CRLF and LF line ends are read.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      if (unicode_) {
        // Unicode text must still fit the machine's code page, in which the hive keeps it.
        if (ansi_.FromUtf8(raw).Replaced)
          return Fail(lines.size() + 1, "the line holds characters that code page " +
                                            std::to_string(ansi_.Number()) + " cannot represent");
        lines.push_back(std::move(raw));
        continue;
      }
      // From here on, every line is UTF-8, whichever form the file has.
      Converted c = ansi_.ToUtf8(raw);
      if (c.Replaced)
        return Fail(lines.size() + 1,
                    "the text is not valid in code page " + std::to_string(ansi_.Number()));
      lines.push_back(std::move(c.Text));
    }
    bool headerSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      size_t lineNo = i + 1;
      std::string line = TrimBlanks(lines[i]);
      if (line.empty() || line[0] == ';') continue;
      // The first line that is neither blank nor a comment must equal the header exactly, after
      // trimming; comments may come before it.
      if (!headerSeen) {
        if (line != (unicode_ ? kHeaderVersion5 : kHeader))
          return Fail(lineNo, "the file does not begin with REGEDIT4 or \"" +
                                  std::string(kHeaderVersion5) + "\"");
        headerSeen = true;
        continue;
      }
      if (line[0] == '[') {
        if (!ParseSection(line, lineNo)) return false;
        continue;
      }
      // A hex value may go on over several lines, each but the last ending with "\". Whether the
      // line is one is told by its start, which what is appended leaves alone.
      const bool hex = line.back() == '\\' && IsHexValue(line);
      // For example, "\"a\"=hex:01,\\" followed by "  02" becomes "\"a\"=hex:01,02", since the
      // next line is trimmed. `i` moves past each line it takes in, and any error names the first
      // line.
      while (hex && line.back() == '\\') {
        line.pop_back();
        std::string next = ++i < lines.size() ? TrimBlanks(lines[i]) : "";
        if (next.empty())
          return Fail(lineNo, "the value's line ends with \"\\\" but nothing follows");
        line += next;
      }
      if (!ParseValue(line, lineNo)) return false;
    }
    // Reached when the file is empty or holds only blank lines and comments.
    if (!headerSeen) return Fail(0, "the file is empty; a .reg file begins with REGEDIT4");
    return true;
  }

 private:
  // Only the start of the text is compared; Run later checks that the whole trimmed line equals
  // the header.
  static bool IsVersion5(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && StartsWith(text.substr(start), kHeaderVersion5);
  }

  // Returns false so that callers can write return Fail(...). Parsing stops at once, so the first
  // problem is the one kept.
  bool Fail(size_t line, std::string reason) {
    problem_.line = line;
    problem_.reason = std::move(reason);
    return false;
  }

  // A quoted value such as "\"x\"=\"a\\\"" ends with "\" but its data starts with a quote, so it
  // is not continued.
  static bool IsHexValue(const std::string& line) {
    size_t eq = ValueNameEnd(line);
    if (eq == std::string::npos) return false;
    std::string data = TrimBlanks(std::string_view(line).substr(eq + 1));
    return StartsWith(UCase(data.substr(0, 4)), "HEX");
  }

  // The position of the "=" after the value name, or npos when the name is not closed.
  static size_t ValueNameEnd(const std::string& line) {
    size_t pos = 0;
    // `line` is never empty here, since Run skips empty lines.
    if (line[0] == '@') {
      pos = 1;
    } else {
      std::string ignored;
      pos = QuotedEnd(line, 0, &ignored);
      if (pos == std::string::npos) return std::string::npos;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    return pos < line.size() && line[pos] == '=' ? pos : std::string::npos;
  }

  // Reads the quoted text that starts at line[start] (a '"'), undoing the \\ and \" escapes;
  // returns the position after the closing quote, or npos when it is not closed.
  static size_t QuotedEnd(const std::string& line, size_t start, std::string* text) {
    for (size_t i = start + 1; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) {
        text->push_back(line[++i]);
      } else if (c == '"') {
        return i + 1;
      } else {
        text->push_back(c);
      }
    }
    return std::string::npos;
  }

  // For "[-HKLM\\Software\\X]", remove is true and substr(2, size - 3) leaves "HKLM\\Software\\X".
  // "[]" and "[-]" leave "", which is no root name and so fails.
  bool ParseSection(const std::string& line, size_t lineNo) {
    if (line.back() != ']') return Fail(lineNo, "a key line must end with \"]\"");
    bool remove = line.size() > 1 && line[1] == '-';
    std::string path = line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2));
    int32_t root = 0;
    std::string below;
    if (!ParseRootKeyPath(path, root, below))
      return Fail(lineNo, "\"" + path + "\" does not begin with HKEY_LOCAL_MACHINE");
    if (root != regroot::kLocalMachine)
      return Fail(lineNo, "\"" + path + "\": this machine keeps only HKEY_LOCAL_MACHINE");
    // Checked before SplitKeyPath, which also fails on depth but would report it as an empty name.
    if (KeyPathDepth(below) > kMaxKeyDepth)
      return Fail(lineNo, "the key lies more than " + std::to_string(kMaxKeyDepth) +
                              " levels below HKEY_LOCAL_MACHINE");
    RegFileEntry entry;
    entry.line = lineNo;
    if (!SplitKeyPath(below, entry.keyPath))
      return Fail(lineNo, "\"" + path + "\" has an empty key name");
    // "[HKEY_LOCAL_MACHINE]" is accepted with an empty keyPath, which stands for the root itself.
    if (remove && entry.keyPath.empty())
      return Fail(lineNo, "HKEY_LOCAL_MACHINE itself cannot be deleted");
    entry.kind = remove ? RegFileEntry::Kind::kDeleteKey : RegFileEntry::Kind::kKey;
    // After a deletion, value lines are refused until the next "[key]" line.
    inKey_ = !remove;
    entries_.push_back(std::move(entry));
    return true;
  }

  bool ParseValue(const std::string& line, size_t lineNo) {
    if (line[0] != '@' && line[0] != '"')
      return Fail(lineNo, "expected a [key] line, a \"name\"= or @= value, or a ; comment");
    if (!inKey_)
      return Fail(lineNo, entries_.empty() ? "a value before the first [key] line"
                                           : "a value under a key that is being deleted");
    RegFileEntry entry;
    entry.line = lineNo;
    size_t eq = ValueNameEnd(line);
    if (eq == std::string::npos)
      return Fail(lineNo, "the value name must be quoted and followed by \"=\"");
    // The return value is not needed, because ValueNameEnd has already found the closing quote.
    // "@" leaves Name empty, which is the default value.
    if (line[0] == '"') QuotedEnd(line, 0, &entry.value.Name);
    std::string data = TrimBlanks(std::string_view(line).substr(eq + 1));
    if (data == "-") {
      entry.kind = RegFileEntry::Kind::kDeleteValue;
      entries_.push_back(std::move(entry));
      return true;
    }
    entry.kind = RegFileEntry::Kind::kValue;
    if (!ParseData(data, entry.value, lineNo)) return false;
    entries_.push_back(std::move(entry));
    return true;
  }

  // Text data must be exactly one quoted string, stored as REG_SZ in the code page with its NUL.
  // In a Unicode file that text is already UTF-8 from the line conversion.
  bool ParseData(const std::string& data, RegValue& value, size_t lineNo) {
    if (!data.empty() && data[0] == '"') {
      std::string text;
      size_t end = QuotedEnd(data, 0, &text);
      if (end != data.size()) return Fail(lineNo, "the text value must end with its closing quote");
      value = TextValue(value.Name, regtype::kSz, text, ansi_);
      return true;
    }
    std::string upper = UCase(data);
    if (StartsWith(upper, "DWORD:")) {
      uint32_t number = 0;
      // The prefix is matched upper-cased, but the digits come from `data`. For example,
      // "dword:0000002a" gives 42, stored as 2a 00 00 00.
      if (!ParseHexNumber(std::string_view(data).substr(6), 8, number))
        return Fail(lineNo, "dword: takes 1 to 8 hex digits");
      value = DwordValue(value.Name, number);
      return true;
    }
    size_t colon = data.find(':');
    std::string kind = upper.substr(0, colon);
    if (colon == std::string::npos || !StartsWith(kind, "HEX"))
      return Fail(lineNo, "unknown value data \"" + data + "\"");
    if (kind == "HEX") {
      value.Type = regtype::kBinary;
    } else if (kind.size() > 5 && kind[3] == '(' && kind.back() == ')') {
      if (!ParseHexNumber(std::string_view(kind).substr(4, kind.size() - 5), 8, value.Type))
        return Fail(lineNo, "hex(N): takes a type number of 1 to 8 hex digits");
    } else {
      return Fail(lineNo, "unknown value data \"" + data + "\"");
    }
    if (!ParseBytes(std::string_view(data).substr(colon + 1), value.Data, lineNo)) return false;
    // Only hex data is converted here: from UTF-16 to UTF-8, then to the code page the hive keeps.
    if (unicode_ && IsTextType(value.Type)) {
      // A Unicode file holds the text of string types as UTF-16; the hive keeps ANSI bytes.
      std::string utf8;
      if (!Utf16LeToUtf8(value.Data, utf8))
        return Fail(lineNo, "the data of a string value is no valid UTF-16 text");
      Converted c = ansi_.FromUtf8(utf8);
      if (c.Replaced)
        return Fail(lineNo, "the string value holds characters that code page " +
                                std::to_string(ansi_.Number()) + " cannot represent");
      value.Data = std::move(c.Text);
    }
    return true;
  }

  // An empty list gives empty data. One trailing comma after at least one byte is allowed, so "
  // 01, ff ," gives 01 ff, but "01,,02" fails on the empty item.
  bool ParseBytes(std::string_view list, std::string& bytes, size_t lineNo) {
    bytes.clear();
    if (TrimBlanks(list).empty()) return true;
    std::vector<std::string> items = Split(list, ',');
    for (size_t i = 0; i < items.size(); ++i) {
      std::string item = TrimBlanks(items[i]);
      if (item.empty() && i + 1 == items.size() && i > 0) break;  // a closing comma
      uint32_t byte = 0;
      if (!ParseHexNumber(item, 2, byte))
        return Fail(lineNo, "\"" + item + "\" is not a byte of two hex digits");
      bytes.push_back(static_cast<char>(byte));
    }
    return true;
  }

  const CodePage& ansi_;
  std::vector<RegFileEntry>& entries_;
  RegFileProblem& problem_;
  bool inKey_ = false;
  bool unicode_ = false;
};

// Escapes exactly the two sequences that QuotedEnd undoes, so quoting and then reading back gives
// the same text.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The text of a REG_SZ value as it can stand between quotes: ANSI text with one closing NUL,
// no line break, and the same bytes again when converted back. Anything else is written as hex.
bool AsQuotableText(const std::string& data, const CodePage& ansi, std::string& text) {
  if (data.empty() || data.back() != '\0') return false;
  std::string_view body(data.data(), data.size() - 1);
  // A NUL inside would cut the text short, and a CR or LF would split the line.
  if (body.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
  Converted c = ansi.ToUtf8(body);
  // The comparison catches bytes that convert without a replacement but come back as different
  // bytes.
  if (c.Replaced || ansi.FromUtf8(c.Text).Text != body) return false;
  text = std::move(c.Text);
  return true;
}

// Wraps after a comma when the next "xx," would pass kHexLineWidth. A continuation line counts its
// two leading spaces as column 2, and the last byte gets no comma and no wrap.
std::string HexData(const std::string& prefix, const std::string& data) {
  std::string out = prefix;
  size_t column = out.size();
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(data[i]));
    out += buf;
    column += 2;
    if (i + 1 == data.size()) break;
    out += ',';
    ++column;
    if (column + 3 > kHexLineWidth) {
      out += "\\\r\n  ";
      column = 2;
    }
  }
  return out;
}

// How a file is written: its format, and the first value that a Unicode file cannot hold.
struct RegWriter {
  const CodePage& ansi;
  RegFileFormat format;
  std::string problem;

  // REG_SZ is written quoted when AsQuotableText allows it, and REG_DWORD as dword: when it holds
  // exactly 4 bytes. Everything else, including REG_SZ that cannot be quoted, becomes hex(type).
  // For example, the bytes 2a 00 00 00 are read little-endian as 0x2a, giving "dword:0000002a".
  std::string ValueLine(const RegValue& v, const std::string& keyPath) {
    std::string line = v.Name.empty() ? "@=" : Quote(v.Name) + "=";
    std::string text;
    if (v.Type == regtype::kSz && AsQuotableText(v.Data, ansi, text)) return line + Quote(text);
    if (v.Type == regtype::kDword && v.Data.size() == 4) {
      uint32_t n = 0;
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.Data[i]);
      char buf[16];
      std::snprintf(buf, sizeof buf, "dword:%08x", n);
      return line + buf;
    }
    if (v.Type == regtype::kBinary) return HexData(line + "hex:", v.Data);
    char kind[24];
    std::snprintf(kind, sizeof kind, "hex(%x):", v.Type);
    return HexData(line + kind, Data(v, keyPath));
  }

  // The bytes of a value's hex data: a Unicode file holds string types as UTF-16.
  std::string Data(const RegValue& v, const std::string& keyPath) {
    // On failure, problem keeps only the first message and the raw bytes are returned, so writing
    // goes on; WriteRegFile then discards the text.
    if (format != RegFileFormat::kVersion5 || !IsTextType(v.Type)) return v.Data;
    Converted utf8 = ansi.ToUtf8(v.Data);
    std::string bytes;
    if (utf8.Replaced || ansi.FromUtf8(utf8.Text).Text != v.Data ||
        !Utf8ToUtf16Le(utf8.Text, bytes)) {
      if (problem.empty())
        problem = "the value \"" + v.Name + "\" of " + keyPath +
                  " holds bytes that are no text in code page " + std::to_string(ansi.Number()) +
                  "; export it as REGEDIT4";
      return v.Data;
    }
    return bytes;
  }

  void WriteKey(const RegKey& key, const std::string& path, bool isRoot, std::string& out) {
    // A key other than the root always gets a section, even when it has no values, so that empty
    // keys come back on import. Each section ends with a blank line.
    if (!isRoot || !key.Values().empty()) {
      out += "[" + path + "]\r\n";
      for (const RegValue& v : key.Values()) out += ValueLine(v, path) + "\r\n";
      out += "\r\n";
    }
    for (const RegKey* sub : key.SubKeys()) WriteKey(*sub, path + "\\" + sub->Name(), false, out);
  }
};

}  // namespace

std::string RegFileProblem::Text() const {
  return line ? "line " + std::to_string(line) + ": " + reason : reason;
}

bool ParseRegFile(std::string_view ansiText, const CodePage& ansi,
                  std::vector<RegFileEntry>& entries, RegFileProblem& problem) {
  // Entries are cleared first, so after a failure they hold only the entries before the failing
  // line.
  entries.clear();
  return Parser(ansi, entries, problem).Run(ansiText);
}

// current is the key of the last "[key]" entry; an empty keyPath makes it the root.
void ApplyRegFile(const std::vector<RegFileEntry>& entries, RegKey& root) {
  RegKey* current = nullptr;
  for (const RegFileEntry& e : entries) {
    switch (e.kind) {
      case RegFileEntry::Kind::kKey:
        current = &root;
        for (const std::string& part : e.keyPath) current = &current->AddKey(part);
        break;
      case RegFileEntry::Kind::kDeleteKey: {
        // Parsing never produces a deletion with an empty keyPath, so end() - 1 is valid. When the
        // parent is missing, nothing happens.
        std::vector<std::string> parent(e.keyPath.begin(), e.keyPath.end() - 1);
        if (RegKey* p = root.Find(parent)) p->DeleteKey(e.keyPath.back());
        // Value entries that follow are ignored until the next "[key]" entry.
        current = nullptr;
        break;
      }
      case RegFileEntry::Kind::kValue:
        if (current) current->SetValue(e.value);
        break;
      case RegFileEntry::Kind::kDeleteValue:
        if (current) current->DeleteValue(e.value.Name);
        break;
    }
  }
}

std::string WriteRegFile(const RegKey& key, const std::string& keyPath, const CodePage& ansi) {
  std::string out;
  // The Status can be ignored: in REGEDIT4 format, Data returns before it ever sets a problem.
  WriteRegFile(key, keyPath, ansi, RegFileFormat::kRegedit4, out);
  return out;
}

Status WriteRegFile(const RegKey& key, const std::string& keyPath, const CodePage& ansi,
                    RegFileFormat format, std::string& fileBytes) {
  bool unicode = format == RegFileFormat::kVersion5;
  RegWriter writer{ansi, format, ""};
  std::string out = std::string(unicode ? kHeaderVersion5 : kHeader) + "\r\n\r\n";
  // A path without "\" names a root alone, which gets a section only when it holds values. For
  // example, "HKEY_LOCAL_MACHINE\\SOFTWARE" always gets one.
  writer.WriteKey(key, keyPath, keyPath.find('\\') == std::string::npos, out);
  if (!writer.problem.empty()) return Status::Failure(13, writer.problem);
  if (!unicode) {
    // The text is built in UTF-8 and converted back to the code page for a REGEDIT4 file.
    fileBytes = ansi.FromUtf8(out).Text;
    return Status::Success();
  }
  std::string bytes;
  Utf8ToUtf16Le(out, bytes);
  // A Unicode file is UTF-16LE with the FF FE byte-order mark in front.
  fileBytes = "\xFF\xFE" + bytes;
  return Status::Success();
}

}  // namespace z5

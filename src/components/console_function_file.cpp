/*
 * Checks a main-console function file and turns it into ConsoleFunctionRow values, gathering a
 * localized message for each fault instead of stopping at the first one. ParseConsoleFunctionFile
 * checks the top-level object and then gives each entry of "Functions" to one FunctionReader,
 * which numbers the entries from 1 and remembers the IDs already accepted. The result is all or
 * nothing: any problem at all leaves the function list empty and keeps only the messages.
 */
#include "components/console_function_file.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/path_function.h"

namespace z5 {

namespace {

using Json = nlohmann::json;

// The parser's message without its "[json.exception...]" prefix.
std::string ParseMessage(const Json::parse_error& e) {
  std::string what = e.what();
  // For example, "[json.exception.parse_error.101] parse error ..." becomes "parse error ...".
  // Text without "] " is kept as it is.
  size_t end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// Writes rows and problems straight into `out`. The same reader must read every entry of one file,
// because ids_ carries the IDs across entries.
class FunctionReader {
 public:
  FunctionReader(const std::string& file, Localizer& lang, ConsoleFunctionFile& out)
      : file_(file), lang_(lang), out_(out) {}

  void Read(const Json& item, int32_t number) {
    number_ = std::to_string(number);
    if (!item.is_object()) {
      Problem(lang_.FormatLangString("主控台功能文件 %1 的第 %2 个功能必须是一个 JSON 对象",
                                     {file_, number_}));
      return;
    }
    // Unknown keys are reported, but the entry is still read, so its other faults are reported
    // too.
    for (const auto& [key, value] : item.items())
      if (key != "ID" && key != "Caption" && key != "Command" && key != "Parent" && key != "Order")
        Problem(lang_.FormatLangString("主控台功能文件 %1 的第 %2 个功能有未知的项 %3",
                                       {file_, number_, key}));
    ConsoleFunctionRow row;
    row.sourceFile = GetFileName(file_);
    // Every key is checked, so that one reading names every fault of the function.
    const bool checks[] = {
        RequiredText(item, "ID", row.id), RequiredText(item, "Caption", row.caption),
        RequiredText(item, "Command", row.command), OptionalText(item, "Parent", row.parent),
        OptionalOrder(item, row.order)};
    bool sound = std::all_of(std::begin(checks), std::end(checks), [](bool ok) { return ok; });
    // An empty ID has already been reported as missing, so it is not reported a second time as
    // invalid.
    if (!row.id.empty() && !IsPublishedId(row.id)) {
      Problem(lang_.FormatLangString(
          "主控台功能文件 %1 的第 %2 个功能的 ID“%3”无效：只能由字母、数字、“_”、“.”和“-”组成，"
          "最多 64 个字符",
          {file_, number_, row.id}));
      sound = false;
    }
    // Only sound entries claim an ID, and IDs compare with case. Two entries "a" and "A" are both
    // accepted.
    if (sound && !ids_.insert(row.id).second) {
      Problem(lang_.FormatLangString("主控台功能文件 %1 中功能 %2 出现了多次", {file_, row.id}));
      sound = false;
    }
    if (sound) out_.functions.push_back(std::move(row));
  }

 private:
  void Problem(std::string text) { out_.problems.push_back(std::move(text)); }

  bool RequiredText(const Json& item, const char* key, std::string& value) {
    auto it = item.find(key);
    // An empty string counts as missing. A value that is not text falls through to OptionalText,
    // which reports it as "must be text".
    if (it == item.end() || (it->is_string() && it->get<std::string>().empty())) {
      Problem(
          lang_.FormatLangString("主控台功能文件 %1 的第 %2 个功能缺少 %3", {file_, number_, key}));
      return false;
    }
    return OptionalText(item, key, value);
  }

  bool OptionalText(const Json& item, const char* key, std::string& value) {
    auto it = item.find(key);
    if (it == item.end()) return true;
    if (!it->is_string()) {
      Problem(lang_.FormatLangString("主控台功能文件 %1 的第 %2 个功能的 %3 必须是文本",
                                     {file_, number_, key}));
      return false;
    }
    value = it->get<std::string>();
    return true;
  }

  bool OptionalOrder(const Json& item, int32_t& order) {
    auto it = item.find("Order");
    if (it == item.end()) return true;
    bool fits = false;
    // Floating-point values fail both tests, even 3.0, and so do integers outside int32_t:
    // 2147483648 arrives as unsigned and is refused, while -5 arrives as a signed integer and
    // fits.
    if (it->is_number_unsigned()) {
      fits = it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    } else if (it->is_number_integer()) {
      int64_t n = it->get<int64_t>();
      fits = n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
    }
    if (fits) {
      order = static_cast<int32_t>(it->get<int64_t>());
      return true;
    }
    Problem(lang_.FormatLangString("主控台功能文件 %1 的第 %2 个功能的 %3 必须是整数",
                                   {file_, number_, "Order"}));
    return false;
  }

  // Refers to the caller's fileName, so the reader must not outlive the ParseConsoleFunctionFile
  // call.
  const std::string& file_;
  Localizer& lang_;
  ConsoleFunctionFile& out_;
  std::string number_;
  std::set<std::string> ids_;
};

}  // namespace

ConsoleFunctionFile ParseConsoleFunctionFile(std::string_view text, const std::string& fileName,
                                             Localizer& lang) {
  ConsoleFunctionFile out;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    out.problems.push_back(lang.FormatLangString("主控台功能文件 %1 不是有效的 JSON：%2",
                                                 {fileName, ParseMessage(e)}));
    return out;
  }
  if (!doc.is_object() || !doc.contains("Functions") || !doc["Functions"].is_array()) {
    out.problems.push_back(lang.FormatLangString(
        "主控台功能文件 %1 必须是一个含有 Functions 列表的 JSON 对象", {fileName}));
    return out;
  }
  // A top-level key other than "Functions" is reported, but the functions are still read.
  for (const auto& [key, value] : doc.items())
    if (key != "Functions")
      out.problems.push_back(
          lang.FormatLangString("主控台功能文件 %1 中有未知的项 %2", {fileName, key}));
  const Json& functions = doc["Functions"];
  // An empty list is a problem, so such a file yields no functions.
  if (functions.empty())
    out.problems.push_back(lang.FormatLangString("主控台功能文件 %1 中没有功能", {fileName}));
  FunctionReader reader(fileName, lang, out);
  int32_t number = 0;
  for (const Json& item : functions) reader.Read(item, ++number);
  // Rows that were read before or after a faulty entry are dropped as well.
  if (!out.problems.empty()) out.functions.clear();
  return out;
}

}  // namespace z5

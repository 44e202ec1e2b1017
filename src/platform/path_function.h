// Helpers on Windows path text. The backslash is the only separator; nothing here touches a file.
#pragma once

#include <string>
#include <string_view>

namespace z5 {

// `AddBackslash` of the folder followed directly by the name ("" folder gives the name alone).
std::string JoinPath(std::string_view folder, std::string_view name);
// Appends "\" unless the path is empty or already ends with one.
std::string AddBackslash(std::string_view path);
// Removes one closing "\" when there is one.
std::string RemoveBackslash(std::string_view path);
// Everything after the last "\" (the whole path when it has none; "" when it ends with one).
std::string GetFileName(std::string_view path);
// The text up to its first NUL character.
std::string TrimNull(std::string_view text);

}  // namespace z5

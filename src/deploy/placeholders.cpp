/*
 * Turns an install-list folder text into a folder path by swapping its leading placeholder for the
 * folder that the caller looks up.
 */
#include "deploy/placeholders.h"

#include "platform/path_function.h"
#include "platform/text.h"

namespace z5 {

std::string ResolvePlaceholders(const std::string& folderText,
                                const std::function<std::string(Placeholder)>& folderOf) {
  if (folderText.empty()) return "";
  if (folderText[0] != '%') return folderText;
  for (const auto& [name, placeholder] : kPlaceholders) {
    if (!StartsWith(folderText, name)) continue;
    // The trailing backslash is stripped first, so "%TEMP%\Sub" gets one backslash before "Sub",
    // not two.
    std::string folder = RemoveBackslash(folderOf(placeholder));
    return AddBackslash(ReplaceAll(folderText, name, folder));
  }
  return "";
}

}  // namespace z5

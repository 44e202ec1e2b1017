// The folder placeholders of install-list paths, in the order in which they are tested.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace z5 {

enum class Placeholder {
  kApp,         // the installer's own folder
  kMiddleware,  // installed product folder 0
  kProduct,     // 1
  kWebServer,   // 2
  kPav,         // 3
  kCommon,      // the shared program files folder (special folder 43)
  kProgram,     // the program files folder (special folder 38)
  kSystem,      // the Windows system folder
  kWindows,     // the Windows folder
  kTemp,        // the folder for temporary files
  kNetSite,     // installed product folder 4
  kNetClient,   // installed product folder 5
};

inline constexpr std::array<std::pair<std::string_view, Placeholder>, 12> kPlaceholders = {{
    {"%APP%", Placeholder::kApp},
    {"%VXMIDDLEWARE%", Placeholder::kMiddleware},
    {"%VXPRODUCT%", Placeholder::kProduct},
    {"%VXWEBSERVER%", Placeholder::kWebServer},
    {"%VXPAV%", Placeholder::kPav},
    {"%COMMON%", Placeholder::kCommon},
    {"%PROGRAM%", Placeholder::kProgram},
    {"%SYSTEM%", Placeholder::kSystem},
    {"%WINDOWS%", Placeholder::kWindows},
    {"%TEMP%", Placeholder::kTemp},
    {"%Z5NETSITE%", Placeholder::kNetSite},
    {"%Z5NETCLIENT%", Placeholder::kNetClient},
}};

// Resolves a folder text: "" stays ""; a text that does not begin with "%" is returned unchanged;
// otherwise the first placeholder that the text begins with (compared with case) is replaced,
// everywhere it occurs, by its folder (`folderOf`, asked only for that placeholder) without its
// closing backslash, and one closing backslash is ensured. A text that begins with no known
// placeholder gives "".
std::string ResolvePlaceholders(const std::string& folderText,
                                const std::function<std::string(Placeholder)>& folderOf);

}  // namespace z5

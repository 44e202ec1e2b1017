// The folder that a placeholder of an install list's path stands for during a run: the
// installer's own folder, a folder of the installed product, or a Windows folder.
#pragma once

#include <string>

#include "deploy/install_services.h"
#include "deploy/placeholders.h"

namespace z5 {

// The folder of `placeholder`; a folder that cannot be fetched is taken as empty.
std::string PlaceholderFolder(const InstallServices& services, Placeholder placeholder);

// `folderText` with its placeholder replaced by its folder (see ResolvePlaceholders).
std::string ResolveEntryFolder(const InstallServices& services, const std::string& folderText);

}  // namespace z5

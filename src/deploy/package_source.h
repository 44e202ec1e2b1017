// The rules for a file that the install list takes from its package: the install list itself and
// the sources of its entries must be ordinary files, and a source must really lie in the package
// (its links followed), so that a package never reaches files of the host that it does not hold.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_files.h"
#include "platform/localizer.h"

namespace z5 {

// What a path names when it is no ordinary file, in the user's language ("文件夹" for a folder,
// ...), for the texts that say so; "" for kMissing and kFile.
std::string FileKindText(Localizer& lang, FileKind kind);

// The folders whose files a package may hand over, as real host paths: the folder of the install
// list and the program's own folder (the folder that "%APP%" names). A folder that does not
// exist is left out.
std::vector<std::string> PackageFolders(const FileSystem& files, const std::string& listPath,
                                        const std::string& appFolder);

// True when the real host path `real` is one of `folders` or lies below one of them.
bool LiesInside(const std::string& real, const std::vector<std::string>& folders);

}  // namespace z5

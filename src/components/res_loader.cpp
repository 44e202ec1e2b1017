/*
 * Finds the gettext catalogs, copies them into a machine folder and translates texts through a
 * Loader. The setters only store a value and mark the Loader stale. The next LoadString rebuilds
 * the boost::locale catalog from folder_, the base name and the language's locale. So the setters
 * can be called in any order before it.
 */
#include "components/res_loader.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>
#include <cstdlib>
#include <filesystem>

#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/program_location.h"
#include "platform/text.h"

namespace z5 {

// The code is trimmed and upper-cased first, so " cht " gives zh_TW.UTF-8. CHS and every unknown
// code give "", which LoadString takes as no catalog.
std::string CatalogLocale(const std::string& languageId) {
  std::string code = UCase(Trim(languageId));
  if (code == "CHT") return "zh_TW.UTF-8";
  if (code == "EN") return "en_US.UTF-8";
  return "";
}

namespace {

constexpr char kCatalogFolderName[] = "locale";

// The catalogs that come with the program: $Z5_LOCALE_DIR, or "locale" beside it.
std::filesystem::path ProgramCatalogs() {
  // A Z5_LOCALE_DIR that is set but empty counts as unset.
  if (const char* dir = std::getenv("Z5_LOCALE_DIR"); dir && *dir) return HostFsPath(dir);
  std::string program = RunningProgramPath();
  // Without a known program path, the bare folder name is used, relative to the current directory.
  if (program.empty()) return kCatalogFolderName;
  return HostFsPath(HostDirName(program)) / kCatalogFolderName;
}

}  // namespace

std::string DefaultCatalogFolder() {
  if (const char* dir = std::getenv("Z5_LOCALE_DIR"); dir && *dir) return dir;
  std::filesystem::path beside = ProgramCatalogs();
  std::error_code ec;
  // With the error_code, a failed check does not throw; it counts as no folder and falls through
  // to the data folder.
  if (std::filesystem::is_directory(beside, ec)) return HostPathText(beside);
  return HostPathText(HostFsPath(Machine::DefaultRoot()) / kCatalogFolderName);
}

Status CopyCatalogsToMachine(const Machine& machine) {
  namespace fs = std::filesystem;
  const fs::path from = ProgramCatalogs();
  const fs::path to = HostFsPath(machine.HostFile(kCatalogFolderName));
  std::error_code ec;
  // There is nothing to copy when the source is missing or is already the target folder, and that
  // is success.
  if (!fs::is_directory(from, ec) || fs::equivalent(from, to, ec)) return Status::Success();
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec)
    return Status::Failure(82, "copy the catalogs " + HostPathText(from) + " to " +
                                   HostPathText(to) + ": " + ec.message());
  return Status::Success();
}

void Loader::SetResFileBaseName(const std::string& name) {
  baseName_ = name;
  stale_ = true;
}

void Loader::SetLanguageID(const std::string& language) {
  language_ = language;
  stale_ = true;
}

std::string Loader::LoadString(const std::string& text) {
  if (stale_) {
    // The old catalog is dropped before the rebuild, so an unknown language or an empty base name
    // leaves texts unchanged.
    catalog_.reset();
    std::string locale = CatalogLocale(language_);
    if (!locale.empty() && !baseName_.empty()) {
      boost::locale::generator gen;
      gen.categories(boost::locale::message_facet | boost::locale::information_facet);
      gen.add_messages_path(folder_);
      gen.add_messages_domain(baseName_);
      catalog_ = gen(locale);
    }
    stale_ = false;
  }
  // Without a catalog, and for empty text, the input comes back as it is.
  if (!catalog_ || text.empty()) return text;
  return boost::locale::translate(text).str(*catalog_);
}

}  // namespace z5

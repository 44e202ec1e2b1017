#include "components/res_loader.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>
#include <cstdlib>
#include <filesystem>

#include "platform/host_files.h"
#include "platform/program_location.h"
#include "platform/text.h"

namespace z5 {

std::string CatalogLocale(const std::string& languageId) {
  std::string code = UCase(Trim(languageId));
  if (code == "CHT") return "zh_TW.UTF-8";
  if (code == "EN") return "en_US.UTF-8";
  return "";
}

std::string DefaultCatalogFolder() {
  if (const char* dir = std::getenv("Z5_LOCALE_DIR"); dir && *dir) return dir;
  std::string program = RunningProgramPath();
  return program.empty() ? std::string("locale") : HostDirName(program) + "/locale";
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
  if (!catalog_ || text.empty()) return text;
  return boost::locale::translate(text).str(*catalog_);
}

}  // namespace z5

// The resource loader "Z5ResLoader.Loader": translations of the program's texts from gettext
// catalogs. The catalog is <catalog folder>/<locale>/LC_MESSAGES/<ResFileBaseName>.mo; the
// language codes are CHS (Simplified Chinese, the base language: texts come back unchanged), CHT
// (Traditional Chinese, locale zh_TW) and EN (English, locale en). A text that a catalog does not
// hold, or any other language code, comes back unchanged.
#pragma once

#include <locale>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IResLoader {
 public:
  virtual ~IResLoader() = default;
  virtual std::string ResFileBaseName() const = 0;
  virtual void SetResFileBaseName(const std::string& name) = 0;
  virtual std::string LanguageID() const = 0;
  virtual void SetLanguageID(const std::string& language) = 0;
  // The text in the language; a displayable text for any input.
  virtual std::string LoadString(const std::string& text) = 0;
};

class Loader : public Object, public IResLoader {
 public:
  explicit Loader(std::string catalogFolder) : folder_(std::move(catalogFolder)) {}

  std::string ResFileBaseName() const override { return baseName_; }
  void SetResFileBaseName(const std::string& name) override;
  std::string LanguageID() const override { return language_; }
  void SetLanguageID(const std::string& language) override;
  std::string LoadString(const std::string& text) override;

 private:
  std::string folder_;
  std::string baseName_;
  std::string language_;
  bool stale_ = true;
  std::optional<std::locale> catalog_;  // nothing: the base language
};

// The locale name whose catalog holds a language code's translations ("en_US.UTF-8",
// "zh_TW.UTF-8"), or "" for the base language and for codes without catalogs.
std::string CatalogLocale(const std::string& languageId);

// Where the catalogs are: $Z5_LOCALE_DIR when set; otherwise the folder "locale" beside the
// running program (where the build and the installation put them) when it is there; otherwise
// "locale" in the program's data folder (Machine::DefaultRoot()), where z5machine init on Windows
// copies them, so that a copy of the installer in a package folder finds them too.
std::string DefaultCatalogFolder();

// Copies the catalogs beside the running program (or of $Z5_LOCALE_DIR) into "locale" of the
// machine's folder, replacing older copies; success with nothing to do when there are none.
Status CopyCatalogsToMachine(const Machine& machine);

}  // namespace z5

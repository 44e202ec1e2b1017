// The texts of MMTS: every text that the program shows or logs is written in the base language
// and looked up whole, without its leading and trailing spaces, in the resource loader of the
// logged-in user's language.
#include "platform/text.h"
#include "services/error_handling.h"
#include "services/mmts.h"

namespace z5 {

namespace {

constexpr const char* kResLoaderProgId = "Z5ResLoader.Loader";
constexpr const char* kFormResLoaderProgId = "FrmRes.FrmResLoader";

}  // namespace

std::string MMTS::GetPropsValue(const std::string& key, ErrRecord* failure) {
  try {
    std::string props = GetPropsString();
    if (props.empty() || props.back() != ';') props += ';';
    // A plain search: the key may also match the tail of a longer key name.
    size_t at = FindNoCase(props, key + "=");
    if (at == std::string::npos) return "";
    std::string entry = props.substr(at, props.find(';', at) - at);
    return UCase(entry.substr(key.size() + 1));
  } catch (...) {
    if (failure) *failure = CaughtError();
    return "";
  }
}

std::string MMTS::LoadLangString(const std::string& text) {
  std::string key = Trim(text);
  if (key.empty()) return "";
  PendingErrorKeeper keep(Err());
  try {
    if (currentLanguage_.empty()) currentLanguage_ = GetPropsValue("Language");
    if (!resLoader_) resLoader_ = factory_.CreateAs<IResLoader>(kResLoaderProgId);
    // Read before write: the loader reconfigures only when something changed.
    if (resLoader_->ResFileBaseName() != kResourceBaseName)
      resLoader_->SetResFileBaseName(kResourceBaseName);
    if (resLoader_->LanguageID() != currentLanguage_) resLoader_->SetLanguageID(currentLanguage_);
    std::string leading = text.substr(0, text.find_first_not_of(' '));
    std::string trailing = text.substr(text.find_last_not_of(' ') + 1);
    return leading + resLoader_->LoadString(key) + trailing;
  } catch (...) {
    // The local error path: the failure is the current error until the caller's comes back.
    Err() = CaughtError();
    return text;
  }
}

std::string MMTS::FormatLangString(const std::string& templ, const std::vector<Variant>& args) {
  std::string translated = LoadLangString(templ);
  if (!formatter_) formatter_.emplace();
  std::string out;
  formatter_->FormatString(translated, args, out);
  return out;
}

void MMTS::ApplyFormResources(LocalizableWindow& window) {
  ResumeNext([&] {
    if (currentLanguage_.empty()) currentLanguage_ = GetPropsValue("Language");
  });
  ResumeNext([&] {
    if (!formResLoader_) formResLoader_ = factory_.CreateAs<IFrmResLoader>(kFormResLoaderProgId);
  });
  ResumeNext([&] {
    if (formResLoader_) formResLoader_->SetFrmFont(window, currentLanguage_);
  });
}

}  // namespace z5

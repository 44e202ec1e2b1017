// The module MMTS of the account-set services: the middleware login and the session properties
// that it shares with the platform's programs, the texts in the user's language (the run's
// Localizer), and the query of the logged-in product's edition. One object per run; the
// components that it loads live as long as it does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/form_res_loader.h"
#include "components/localizable_window.h"
#include "components/res_loader.h"
#include "components/shared_props.h"
#include "platform/collection.h"
#include "platform/component_factory.h"
#include "platform/error.h"
#include "platform/formatter.h"
#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

class ILogin;

class MMTS : public Localizer {
 public:
  // The name of the resource file of the program's translations.
  static constexpr const char* kResourceBaseName = "Z5Design";

  MMTS(ComponentFactory& factory, Frontend& ui) : factory_(factory), ui_(ui) {}

  // The run's current error record (Context::Err), which LoadLangString keeps as it was.
  void UseErrorRecord(ErrRecord& err) { err_ = &err; }

  // --- Middleware session -------------------------------------------------------------------
  // The calling program's code and name, handed to the login component.
  std::string LoginCallerCode = "alctk";
  std::string LoginCallerName = "Z/5PAVInstall";

  // Logs in with the edition code; -1 when logged in, 0 when not. Failures to create the login or
  // shared-properties component, and failures while publishing, reach the caller.
  int32_t LoginMiddleware(const std::string& edition);
  // This process's shared session record when all nine properties are there, else null.
  std::shared_ptr<Collection> CollectSharedSession();
  // Publishes the login's seven properties under this process's id.
  void PublishSession();
  // Writes a collected record's nine properties back under this process's id.
  void AdoptSharedSession(const std::shared_ptr<Collection>& record);
  // One property of this process; Empty when it cannot be read.
  Variant GetSharedProperty(const std::string& name);
  // The login properties string and the account set's name, asked afresh at every call.
  std::string GetPropsString();
  std::string GetAcctName();

  const ObjectRef& LoginObject() const { return loginObject_; }

  // --- Texts in the user's language ---------------------------------------------------------
  // The upper-cased value of an entry of the login properties string; "" when it is missing or
  // anything fails (and then `failure`, when given, holds the error).
  std::string GetPropsValue(const std::string& key, ErrRecord* failure = nullptr);
  std::string LoadLangString(const std::string& text) override;
  std::string FormatLangString(const std::string& templ, const std::vector<Variant>& args) override;
  // Lets the form-resource loader set the window's font for the language; failures are ignored.
  void ApplyFormResources(LocalizableWindow& window);

  const std::string& CurrentLanguage() const { return currentLanguage_; }

  // --- Product version ----------------------------------------------------------------------
  // The logged-in product's edition code in upper case ("" when the properties have none); a
  // failure shows a message box and never reaches the caller.
  std::string GetZ5Version();

  static int32_t CurrentProcessId();

 private:
  std::shared_ptr<ILogin> Login() const;
  ErrRecord& Err() { return err_ ? *err_ : ownErr_; }

  ComponentFactory& factory_;
  Frontend& ui_;
  ErrRecord ownErr_;
  ErrRecord* err_ = nullptr;

  ObjectRef loginObject_;
  std::shared_ptr<IShareProps> sharedProps_;

  std::string currentLanguage_;
  std::shared_ptr<IResLoader> resLoader_;
  std::shared_ptr<IFrmResLoader> formResLoader_;
  std::optional<Formatter> formatter_;
};

}  // namespace z5

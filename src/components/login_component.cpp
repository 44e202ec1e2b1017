/*
 * Logs in from the machine's login profile, checking any stored password hash against Z5_PASSWORD
 * or a prompted password; all six arguments go unused.
 */
#include "components/login_component.h"

#include <cstdlib>
#include <optional>

namespace z5 {

Variant clsLogin::Login(std::string&, std::string&, bool&, const Variant&, const Variant&,
                        std::string&) {
  // State is cleared first, so a failed login leaves empty properties and logstatus 0 even after
  // an earlier success.
  loggedIn_ = false;
  profile_ = {};
  LoginProfile profile = ReadLoginProfile(machine_);
  if (profile.UserName.empty()) return int32_t{0};
  if (!profile.PasswordHash.empty()) {
    std::optional<std::string> password;
    bool asked = false;
    // A set environment value wins over the prompt, even when it is empty, and its failure is
    // never announced.
    if (const char* given = std::getenv("Z5_PASSWORD")) {
      password = given;
    } else {
      password =
          ui_.AskPassword("Password for " + profile.UserName + " (" + profile.AcctName + "): ");
      asked = true;
    }
    // A prompt that gives no password fails silently, like a wrong environment password.
    if (!password || !VerifyPassword(profile.PasswordHash, *password)) {
      // The installer ends silently after a failed login; the login says why where it asked.
      if (asked && password)
        ui_.ShowMessage("The password for " + profile.UserName + " (" + profile.AcctName +
                            ") is wrong: the login is refused and nothing is installed.",
                        msgbox::kExclamation, "Login");
      return int32_t{0};
    }
  }
  if (profile.UUID.empty()) profile.UUID = NewUuid();
  profile_ = std::move(profile);
  loggedIn_ = true;
  return int32_t{-1};
}

}  // namespace z5

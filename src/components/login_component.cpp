#include "components/login_component.h"

#include <cstdlib>
#include <optional>

namespace z5 {

Variant clsLogin::Login(std::string&, std::string&, bool&, const Variant&, const Variant&,
                        std::string&) {
  loggedIn_ = false;
  profile_ = {};
  LoginProfile profile = ReadLoginProfile(machine_);
  if (profile.UserName.empty()) return int32_t{0};
  if (!profile.PasswordHash.empty()) {
    std::optional<std::string> password;
    if (const char* given = std::getenv("Z5_PASSWORD"))
      password = given;
    else
      password =
          ui_.AskPassword("Password for " + profile.UserName + " (" + profile.AcctName + "): ");
    if (!password || !VerifyPassword(profile.PasswordHash, *password)) return int32_t{0};
  }
  if (profile.UUID.empty()) profile.UUID = NewUuid();
  profile_ = std::move(profile);
  loggedIn_ = true;
  return int32_t{-1};
}

}  // namespace z5

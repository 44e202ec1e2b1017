// The login component "VXLogin.clsLogin": logs the user in to the middleware and then answers the
// login's properties.
#pragma once

#include <string>

#include "components/login_profile.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class ILogin {
 public:
  virtual ~ILogin() = default;
  // Logs in for the calling program (its code and name), with the product's edition code. The
  // Boolean asks for an interactive login; the fourth and fifth arguments are reserved and passed
  // as Empty. Returns -1 when the user is logged in, 0 when not.
  virtual Variant Login(std::string& callerCode, std::string& callerName, bool& interactive,
                        const Variant& reserved4, const Variant& reserved5,
                        std::string& edition) = 0;
  // The login's properties; empty texts (and status 0) until a login succeeded.
  virtual std::string UserName() const = 0;
  virtual std::string PropsString() const = 0;
  virtual Variant logstatus() const = 0;
  virtual std::string AcctName() const = 0;
  virtual std::string SetupType() const = 0;
  virtual std::string UUID() const = 0;
};

// The built-in login: the user of the machine's login profile. A profile without a user name is a
// failed login. When the profile holds a password hash, the password comes from the environment
// variable Z5_PASSWORD or is asked through the front end; a wrong or missing password is a failed
// login. A profile without a UUID gets a new one for each login.
class clsLogin : public Object, public ILogin {
 public:
  clsLogin(const Machine& machine, Frontend& ui) : machine_(machine), ui_(ui) {}

  Variant Login(std::string& callerCode, std::string& callerName, bool& interactive,
                const Variant& reserved4, const Variant& reserved5, std::string& edition) override;
  std::string UserName() const override { return profile_.UserName; }
  std::string PropsString() const override { return profile_.PropsString; }
  Variant logstatus() const override { return loggedIn_ ? int32_t{-1} : int32_t{0}; }
  std::string AcctName() const override { return profile_.AcctName; }
  std::string SetupType() const override { return profile_.SetupType; }
  std::string UUID() const override { return profile_.UUID; }

 private:
  const Machine& machine_;
  Frontend& ui_;
  LoginProfile profile_;
  bool loggedIn_ = false;
};

}  // namespace z5

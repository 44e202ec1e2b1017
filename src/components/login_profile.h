// The login profile: the [Login] section of the machine's machine.ini (on Windows of login.ini in
// %ProgramData%\Z5PAV, see Machine::LoginFileOf), from which the login component logs a user in.
// Keys: UserName, AcctName (the account set's name), PropsString (the login properties string, with
// "Database=..." naming the account set), SetupType, UUID, and PasswordHash (a slow password hash;
// no hash means no password is asked).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

struct LoginProfile {
  std::string UserName;
  std::string AcctName;
  std::string PropsString;
  std::string SetupType;
  std::string UUID;
  std::string PasswordHash;
};

LoginProfile ReadLoginProfile(const Machine& machine);

// True when the login properties string holds a password ("password=" of a connection string).
// The login profile is read by every user of the machine, so it never keeps one.
bool PropsHoldPassword(const std::string& propsString);

// Changes keys of the [Login] section of the login profile of the machine in `machineRoot`: a key
// that is there gets the new value in its line, a new key is added at the end of the section, an
// empty value removes the key. Comments, line ends and every other section stay as they are; the
// file is rewritten crash-safely and under the file's lock (on Windows it is made when missing).
// Values cannot hold line breaks, and a PropsString no password.
Status WriteLoginProfile(const std::string& machineRoot,
                         const std::vector<std::pair<std::string, std::string>>& changes);

// A slow, salted password hash in the standard text form ("$argon2id$v=19$..."), for the profile.
std::string HashPassword(const std::string& password);
// True when `password` matches `hash`; false for a wrong password and for a damaged hash.
bool VerifyPassword(const std::string& hash, const std::string& password);

// A new random UUID in its text form ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", upper case).
std::string NewUuid();

}  // namespace z5

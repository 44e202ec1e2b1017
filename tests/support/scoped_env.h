// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
#pragma once

#include <optional>
#include <string>

namespace z5::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace z5::test

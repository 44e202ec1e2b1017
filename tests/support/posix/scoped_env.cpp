/*
 * Sets or unsets one environment variable and, on destruction, restores its earlier value or
 * absence.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace z5::test {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // Copied into a string now, because later setenv or unsetenv calls may invalidate the pointer
  // getenv returned.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value)
    setenv(name_.c_str(), value, 1);
  else
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    setenv(name_.c_str(), previous_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace z5::test

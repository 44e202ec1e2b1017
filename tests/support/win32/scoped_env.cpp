// Windows: the C runtime's environment and the process's, which children inherit, together.
#include "support/scoped_env.h"

#include <stdlib.h>

namespace z5::test {

namespace {

// An empty value removes the variable.
void Put(const std::string& name, const char* value) {
  _putenv_s(name.c_str(), value ? value : "");
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  Put(name_, value);
}

ScopedEnv::~ScopedEnv() { Put(name_, previous_ ? previous_->c_str() : nullptr); }

}  // namespace z5::test

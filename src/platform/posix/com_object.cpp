// Linux: there are no COM classes. A ProgID registered as one fails to create, as a class that is
// not installed fails on Windows.
#include "platform/error.h"
#include "platform/late_bound.h"

namespace z5 {

std::shared_ptr<LateBoundObject> CreateComObject(const std::string& progId) {
  ErrRecord record{errnum::kCannotCreateObject,
                   progId,
                   "ActiveX component can't create object: " + progId +
                       " (registered as a COM class, and this system has no COM)",
                   {},
                   0,
                   static_cast<int32_t>(hresult::kClassString)};
  throw Z5Error(std::move(record));
}

}  // namespace z5

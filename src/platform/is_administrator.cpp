#include "platform/is_administrator.h"

#include "platform/cls_registry.h"

namespace z5 {

bool IsAdministrator(const Machine& machine) {
  try {
    clsRegistry reg(machine);
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey("SYSTEM\\CurrentControlSet\\Services");
    reg.ValueType(regtype::kSz);
    reg.ValueKey("Z5");
    reg.Value(Variant("QN"));  // a value under a key that only administrators may change
    if (!reg.RegError().empty()) return false;
    reg.ValueKey("Z5");
    // Runs started at the same moment write and delete the same value: when another run's
    // delete came first, the value is gone already, which says nothing about this user's rights.
    // Only a delete that is refused is.
    int32_t deleted = reg.DeleteValue();
    return deleted == regstatus::kSuccess || deleted == regstatus::kNotFound;
  } catch (...) {
    return false;
  }
}

}  // namespace z5

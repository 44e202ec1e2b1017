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
    reg.DeleteValue();
    return reg.RegError().empty();
  } catch (...) {
    return false;
  }
}

}  // namespace z5

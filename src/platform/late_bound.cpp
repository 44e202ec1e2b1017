// Both systems: the runtime's error numbers for COM statuses.
#include "platform/late_bound.h"

#include "platform/error.h"

namespace z5 {

int32_t ErrNumberForHResult(uint32_t hr) {
  constexpr uint32_t kControlFacility = 0x800A0000;
  // Facility 10 carries a component's own numbered error in the low 16 bits: 0x800A01B6 gives 438.
  if ((hr & 0xFFFF0000u) == kControlFacility) return static_cast<int32_t>(hr & 0xFFFFu);
  switch (hr) {
    case hresult::kUnknownName:
    case hresult::kMemberNotFound:
      return errnum::kObjectDoesNotSupport;
    case 0x80020005:  // DISP_E_TYPEMISMATCH
      return errnum::kTypeMismatch;
    case 0x8002000A:  // DISP_E_OVERFLOW
      return errnum::kOverflow;
    case 0x8002000B:  // DISP_E_BADINDEX
      return errnum::kSubscriptOutOfRange;
    case 0x80020007:  // DISP_E_NONAMEDARGS
      return 446;
    case 0x8002000F:  // DISP_E_PARAMNOTOPTIONAL
      return 449;
    case 0x8002000E:  // DISP_E_BADPARAMCOUNT
      return 450;
    case 0x8007000E:  // E_OUTOFMEMORY
      return 7;
    case 0x80004002:  // E_NOINTERFACE
      return 430;
    case hresult::kClassString:
    case 0x80040154:  // REGDB_E_CLASSNOTREG
      return errnum::kCannotCreateObject;
    default:
      // Any other status comes back as its bit pattern read as signed, so a status with the high
      // bit set becomes a negative number.
      return static_cast<int32_t>(hr);
  }
}

// Only the exact unknown-name status counts; kMemberNotFound maps to the same runtime number above
// but is not matched here.
bool IsUnknownMember(const ErrRecord& record) {
  return static_cast<uint32_t>(record.HResult) == hresult::kUnknownName;
}

}  // namespace z5

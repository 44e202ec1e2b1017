// The edition of the logged-in product, from the login properties entry "Z5Version".
#include "platform/text.h"
#include "services/error_handling.h"
#include "services/mmts.h"

namespace z5 {

std::string MMTS::GetZ5Version() {
  ErrRecord failure;
  std::string result;
  try {
    result = UCase(GetPropsValue("Z5Version", &failure));
  } catch (...) {
    failure = CaughtError();
  }
  if (failure.Number != 0)
    ResumeNext([&] {
      ui_.ShowMessage("MMTS::GetZ5Version::\r\n" + failure.Description, msgbox::kCritical,
                      LoadLangString("Vorante提示"));
    });
  return result;
}

}  // namespace z5

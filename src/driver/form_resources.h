// The form-resource loader of the account-set services, as the windows call it on loading: it
// sets the window's font for the interface language.
#pragma once

#include "services/mmts.h"
#include "ui/form_window.h"

namespace z5 {

// What frmLog calls on loading to have MMTS set its font.
ApplyFormResourcesFn FormResourcesOf(MMTS& mmts);

}  // namespace z5

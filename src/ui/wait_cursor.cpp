/*
 * The front end hears only the changes between zero and one entries.
 */
#include "ui/wait_cursor.h"

#include "ui/skip_on_error.h"

namespace z5 {

void WaitCursor::Enter() noexcept {
  SkipOnError([&] {
    if (++count_ == 1) ui_.SetBusy(true);
  });
}

void WaitCursor::Leave() noexcept {
  SkipOnError([&] {
    if (--count_ == 0) ui_.SetBusy(false);
  });
}

}  // namespace z5

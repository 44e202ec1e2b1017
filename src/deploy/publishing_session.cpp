/*
 * Binds both session callbacks to the given MMTS through a pointer. A UserName property that is
 * not text yields an empty name.
 */
#include "deploy/publishing_session.h"

namespace z5 {

PublishingSession RunPublishingSession(MMTS& mmts) {
  MMTS* m = &mmts;
  return {[m] { return m->GetPropsString(); },
          [m] {
            Variant name = m->GetSharedProperty("UserName");
            return name.IsText() ? name.ToText() : std::string();
          }};
}

}  // namespace z5

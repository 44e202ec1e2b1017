// The session that the run's publishing components publish under: the login properties string
// and the user's name of the run's middleware session, asked afresh at each call.
#pragma once

#include "components/publishing_components.h"
#include "services/mmts.h"

namespace z5 {

// `mmts` must outlive the components made with the session.
PublishingSession RunPublishingSession(MMTS& mmts);

}  // namespace z5

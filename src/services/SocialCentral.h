// Reserved for the start-up of a social SDK. The game starts none, so it
// has no fields and does nothing.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class SocialCentral : public Component {};

}  // namespace rv

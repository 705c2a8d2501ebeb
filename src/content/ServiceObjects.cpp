#include "content/ServiceObjects.h"

#include "platform/scene/Scene.h"
#include "presentation/TextManager.h"
#include "services/AnalyticsCentral.h"
#include "services/NotificationsCentral.h"
#include "services/SocialCentral.h"
#include "services/SuperADs.h"

namespace rv {

void BuildServiceObjects(Scene& scene, bool withSocial) {
    scene.CreateObject("TextManager")->AddComponent<TextManager>();
    if (!scene.FindObjectOfType<AnalyticsCentral>()) {
        scene.CreateObject("Analytics")->AddComponent<AnalyticsCentral>();
    }
    // One for the whole run: the first scene's survives, a map started
    // directly (no loader) makes it.
    if (!scene.FindObjectOfType<SuperADs>()) {
        scene.CreateObject("SuperADs")->AddComponent<SuperADs>();
    }
    scene.CreateObject("Notifications")->AddComponent<NotificationsCentral>();
    if (withSocial) {
        scene.CreateObject("Social")->AddComponent<SocialCentral>();
    }
}

}  // namespace rv

// The service objects every scene starts with: the localisation table (the
// first one made survives, later ones remove themselves), the level reporter
// (made only when no reporter from an earlier scene lives on), the ad
// component (likewise) and the reminder scheduler. The loader scene also
// holds the social component.
#pragma once

namespace rv {

class Scene;

void BuildServiceObjects(Scene& scene, bool withSocial);

}  // namespace rv

#include "presentation/ScaleAnim.h"

#include "platform/core/Math.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace rv {

void ScaleAnim::Update() {
    const float dt = Time::DeltaTime();
    const Vec3 target(sentido != 0 ? scaleNormal : scaleTarget);
    const float t = std::clamp(scaleTime * dt, 0.0f, 1.0f);
    // Uniform scales: the spherical blend of the vectors is the linear one.
    const Vec3 now = transform()->localScale();
    transform()->SetLocalScale(now + (target - now) * t);
    tempoAtual += dt;
    if (tempoAtual > scaleTime) {
        sentido = sentido != 0 ? 0 : 1;
        tempoAtual = 0;
    }
}

}  // namespace rv

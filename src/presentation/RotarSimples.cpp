/*
 * Scales velocidade by the frame time, so at the default 70 a full turn takes about 5.1 seconds at
 * any frame rate.
 */
#include "presentation/RotarSimples.h"

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace rv {

void RotarSimples::Update() {
    const float degrees = velocidade * Time::DeltaTime();
    transform()->Rotate(axisY ? Vec3(0, degrees, 0) : Vec3(0, 0, degrees));
}

}  // namespace rv

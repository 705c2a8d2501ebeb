// The scene's effect pools under fixed slot names. Callers take a slot and
// place an effect with Criar(position, euler); an empty slot or a full pool
// shows nothing.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "presentation/PoolObjs.h"

namespace rv {

class PoolingCentral : public Component {
public:
    Ref<PoolObjs> FxBodyHit;       // a ball striking an enemy body hard
    Ref<PoolObjs> FxBallHit;       // a ball striking the player, or anything else hard
    Ref<PoolObjs> FxBoxHit;        // a box struck
    Ref<PoolObjs> FxKnockOut;      // an enemy knocked out
    Ref<PoolObjs> FxWater;         // a splash
    Ref<PoolObjs> FxExplosion;     // an exploding ball
    Ref<PoolObjs> FxHitOuch;       // a hurt male enemy, the player taking damage
    Ref<PoolObjs> FxHitOuchFem;    // a hurt female enemy
    Ref<PoolObjs> FxBigExplosion;  // an explosive prop

    // Places an effect from a slot that may be empty; the result may be none.
    static GameObject* Play(const Ref<PoolObjs>& slot, const Vec3& position, const Vec3& euler);
};

}  // namespace rv

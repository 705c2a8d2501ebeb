/*
 * Forwards to the slot's pool, turning an empty slot into a null result.
 */
#include "presentation/PoolingCentral.h"

namespace rv {

GameObject* PoolingCentral::Play(const Ref<PoolObjs>& slot, const Vec3& position,
                                 const Vec3& euler) {
    return slot ? slot->Criar(position, euler) : nullptr;
}

}  // namespace rv

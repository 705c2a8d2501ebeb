/*
 * Keeps the shared list of enabled sprites: enabling joins it, disabling or destruction leaves it.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/ComponentList.h"

namespace rv {
namespace {
std::vector<SpriteRenderer*> g_sprites;
}

SpriteRenderer::~SpriteRenderer() {
    detail::LeaveList(g_sprites, this);
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() {
    return g_sprites;
}

void SpriteRenderer::OnEnable() {
    // Otherwise poses from before the disable could be blended in.
    history_.Reset();
    detail::JoinList(g_sprites, this);
}

void SpriteRenderer::OnDisable() {
    visible_ = false;
    detail::LeaveList(g_sprites, this);
}

}  // namespace rv

/*
 * Keeps the list of enabled outlines: enabling joins it, while disabling and destruction both
 * leave it, so no dead pointer stays listed.
 */
#include "platform/render/Outline.h"

#include "platform/render/ComponentList.h"

namespace rv {
namespace {
std::vector<Outline*> g_outlines;
}

Outline::~Outline() {
    detail::LeaveList(g_outlines, this);
}

const std::vector<Outline*>& Outline::All() {
    return g_outlines;
}

void Outline::OnEnable() {
    detail::JoinList(g_outlines, this);
}

void Outline::OnDisable() {
    detail::LeaveList(g_outlines, this);
}

}  // namespace rv

// A breakable thing made of pieces: a glass pane, a wooden box. The pieces
// are child objects, each with a box collider, a renderer, a Rigidbody that
// is kinematic while the piece is intact, and a FractureChunk (tagged
// "Break" by the builders, which is what explosions look for).
//
// Impact(point, force, radius, alsoFreeChunks) frees every intact piece
// whose collider lies within `radius` of `point`, pushes each away from the
// point with an explosion of `force` (m/s of velocity change at the centre,
// falling off to nothing at the radius) and, with alsoFreeChunks, gives the
// pieces already free within the radius the same push. Intact pieces no
// longer joined to a supporting piece (FractureChunk::support) through
// intact neighbours fall as well. An impact that frees anything calls the
// operation `breakMessage` by name on this object (GameObject::SendMessage),
// so a pane can switch its navigation obstacle off.
//
// A body striking an intact piece at breakSpeed or more breaks it on its
// own: an impact of breakForce and breakRadius at the contact, and the body
// keeps passThrough of the speed it came with, so a ball goes through glass.
// Its own flying pieces never break it further.
// Units: metres, seconds, metres per second.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace rv {

class FractureChunk;

class Fracturable : public Component {
public:
    std::string breakMessage;   // operation called on this object when pieces break; empty: none
    float breakSpeed = 4;       // m/s; 0 never breaks from contacts
    float breakForce = 2;       // m/s
    float breakRadius = 0.35f;  // m
    float passThrough = 0.7f;   // share of its speed a breaking body keeps

    // Frees and pushes pieces as above; returns how many it freed.
    int Impact(const Vec3& point, float force, float radius, bool alsoFreeChunks);

    // The pieces are collected when the component starts (or at first use),
    // in child order.
    [[nodiscard]] int chunkCount();
    [[nodiscard]] int freeChunkCount();
    [[nodiscard]] bool broken() { return freeChunkCount() > 0; }
    [[nodiscard]] std::vector<FractureChunk*> chunks();

    void Start() override;

private:
    friend class FractureChunk;
    void Collect();
    void FindNeighbours();
    int FreeUnsupported();

    std::vector<Ref<FractureChunk>> chunks_;
    // neighbours_[i]: indices of the pieces touching piece i.
    std::vector<std::vector<int>> neighbours_;
    bool collected_ = false;
    bool loggedBadImpact_ = false;
};

}  // namespace rv

// How much a Bullet world has to do in a step, so two versions of a scene
// can be checked for doing the same library work.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace rv::bench {

struct WorldLoad {
    double pairs = 0;     // broadphase pairs
    double touching = 0;  // manifolds with contact points
    double objects = 0;   // collision objects
    double awake = 0;     // active ones
    double joints = 0;

    static WorldLoad Of(const btDiscreteDynamicsWorld& world) {
        WorldLoad l;
        auto& w = const_cast<btDiscreteDynamicsWorld&>(world);
        l.pairs = w.getPairCache()->getNumOverlappingPairs();
        const btDispatcher* d = w.getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            l.touching +=
                const_cast<btDispatcher*>(d)->getManifoldByIndexInternal(i)->getNumContacts() > 0
                    ? 1
                    : 0;
        }
        l.objects = w.getNumCollisionObjects();
        for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
            l.awake += w.getCollisionObjectArray()[i]->isActive() ? 1 : 0;
        }
        l.joints = w.getNumConstraints();
        return l;
    }
    void Add(const WorldLoad& o) {
        pairs += o.pairs;
        touching += o.touching;
        objects += o.objects;
        awake += o.awake;
        joints += o.joints;
    }
};

}  // namespace rv::bench

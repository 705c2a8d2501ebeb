// Sits on each part of a puppet and hands the part's contacts to it (and so
// to its balance behaviour). Made by PuppetMaster::Build.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rv {

class PuppetMaster;

class PuppetMuscle : public Component {
public:
    Ref<PuppetMaster> puppet;
    int index = -1;  // the part's index in the puppet

    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace rv

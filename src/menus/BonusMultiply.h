// The bonus bar's multiplier. The bar's own animation sweeps a needle across
// its zones and calls Multiply5 .. Multiply2 through animation events as the
// needle enters each zone; disabling the bar's animator freezes the value.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class AudioSource;

class BonusMultiply : public Component {
public:
    Ref<AudioSource> sound;  // the tick of each change, on this object
    int multiplier = 5;

    void Awake() override;

    void Multiply5();
    void Multiply4();
    void Multiply3();
    void Multiply2();

private:
    void Set(int value);
};

}  // namespace rv

// The IK rig of a humanoid: both arms solved in LateUpdate, after the
// animator. Switching the component off leaves the animated pose alone.
// SetUpHumanoid finds the arm bones by their skeleton names below this
// object; the hand solvers start with full position weight, no rotation
// weight, and the arm bend.
#pragma once

#include "platform/ik/LimbIKSolver.h"
#include "platform/scene/Component.h"

namespace rv {

class BipedIK : public Component {
public:
    LimbIKSolver leftHand;
    LimbIKSolver rightHand;

    // True when both arms were found.
    bool SetUpHumanoid();

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace rv

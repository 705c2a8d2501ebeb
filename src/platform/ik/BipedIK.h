// The IK rig of a humanoid: both arms solved in LateUpdate, after the
// animator. Switching the component off leaves the animated pose alone.
// SetUpHumanoid finds the arm bones by their skeleton names below this
// object; the hand solvers start with full position weight, no rotation
// weight, and the arm bend. Bones built after Awake are looked for once more
// on the first solve.
#pragma once

#include "platform/ik/LimbIKSolver.h"
#include "platform/scene/Component.h"

namespace rv {

class BipedIK : public Component {
public:
    LimbIKSolver leftHand;
    LimbIKSolver rightHand;

    // Finds the arm bones and sets the default weights; true when both arms
    // were found. Awake does this when no bones were given.
    bool SetUpHumanoid();

    void Awake() override;
    void LateUpdate() override;

private:
    bool FindArmBones();
    bool lookedAgain_ = false;
};

}  // namespace rv

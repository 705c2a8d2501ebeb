// One limb solved every frame in LateUpdate, after the animator has posed it
// in Update. Set the solver's bones and target (see LimbIKSolver.h).
#pragma once

#include "platform/ik/LimbIKSolver.h"
#include "platform/scene/Component.h"

namespace rv {

class LimbIK : public Component {
public:
    LimbIKSolver solver;

    void LateUpdate() override { solver.Solve(); }
};

}  // namespace rv

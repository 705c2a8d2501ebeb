#include "match/Dummy.h"

namespace rv {

void Dummy::DummyHit() {
    hit = true;
}

}  // namespace rv

/*
 * Passes a ball's trigger events on to the enemy, which Start looks up once; colliders without the
 * ball tag are ignored.
 */
#include "enemies/NearSensor.h"

#include "enemies/RaraveduIA.h"
#include "match/SceneNames.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace rv {

namespace {
bool IsBall(const Collider* c) {
    return c && c->gameObject()->CompareTag(tags::kBall);
}
}  // namespace

void NearSensor::Start() {
    enemyIA = gameObject()->GetComponentInParent<RaraveduIA>();
}

void NearSensor::OnTriggerEnter(Collider* other) {
    // An empty enemyIA, as when Start finds no enemy, makes the sensor do nothing.
    if (enemyIA && IsBall(other)) {
        enemyIA->EvaluateUseBall(other->transform());
    }
}

void NearSensor::OnTriggerExit(Collider* other) {
    if (enemyIA && IsBall(other)) {
        enemyIA->BallPassedNear();
    }
}

}  // namespace rv

// A dodgeball: tag "Bola", a sphere collider and a body, a navigation
// obstacle for when it rests, one visual model per ball kind (the ball
// shows the one of its kind), a flight sound and a launch trail that the
// ball switches on at launch, and an outline.
#include "content/Palette.h"
#include "content/Templates.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "progress/Balls.h"

namespace rv {
namespace {

// Shapes shared by the ball looks, each sized as a share of the radius. The band is 1.005 times as
// wide as the ball so that it shows just above the surface instead of being buried in it.
struct BallMeshes {
    MeshPtr ball;
    MeshPtr patch;
    MeshPtr band;
    MeshPtr spike;
    MeshPtr fuse;
    MeshPtr hole;
    explicit BallMeshes(float r)
        : ball(mesh::Sphere(r, 24, 16)),
          patch(mesh::Sphere(r * 0.3f, 10, 8)),
          band(mesh::Cylinder(r * 1.005f, r * 0.12f, 24)),
          spike(mesh::Cone(r * 0.16f, r * 0.45f, 8)),
          fuse(mesh::Cylinder(r * 0.08f, r * 0.5f, 8)),
          hole(mesh::Sphere(r * 0.12f, 8, 6)) {}
};

// The static is filled from the radius of the first call and reused afterwards, so `r` has to be
// the same in every call.
const BallMeshes& Meshes(float r) {
    static const BallMeshes m(r);  // one size of ball in the game
    return m;
}

// The pose is local to the model, so the pieces turn with the ball as it rolls.
void Piece(Scene& scene, Transform* parent, const MeshPtr& mesh, const MaterialPtr& material,
           const Vec3& at = Vec3(0), const Vec3& euler = Vec3(0), const Vec3& scale = Vec3(1)) {
    GameObject* o = scene.CreateObject("Piece", parent);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<MeshRenderer>(mesh, material);
}

// The look of a kind of the ball list; plain balls get a colour of their own
// from their place in the list.
GameObject* BuildModel(Scene& scene, Transform* parent, int kind, BallModel look, float r) {
    const BallMeshes& m = Meshes(r);
    GameObject* model = scene.CreateObject("Model" + std::to_string(kind), parent);
    Transform* t = model->transform();
    auto plain = [](Color c, float spec = 0.5f) { return palette::Plain(c, spec); };
    switch (look) {
        case BallModel::classic:  // classic red rubber with a white band
            Piece(scene, t, m.ball, plain({0.88f, 0.12f, 0.12f, 1}));
            Piece(scene, t, m.band, plain({0.96f, 0.96f, 0.96f, 1}));
            break;
        case BallModel::tennis:
            Piece(scene, t, m.ball, plain({0.82f, 0.92f, 0.18f, 1}, 0.1f));
            // Two thinned bands tilted opposite ways, a quarter turn apart, cross to form the
            // seam.
            Piece(scene, t, m.band, plain({0.97f, 0.97f, 0.95f, 1}), Vec3(0), {0, 0, 70},
                  {1, 0.4f, 1});
            Piece(scene, t, m.band, plain({0.97f, 0.97f, 0.95f, 1}), Vec3(0), {0, 90, -70},
                  {1, 0.4f, 1});
            break;
        case BallModel::soccer: {  // soccer: white with black patches
            Piece(scene, t, m.ball, plain({0.97f, 0.97f, 0.97f, 1}));
            const Vec3 dirs[] = {{0, 1, 0},
                                 {0, -1, 0},
                                 {0.94f, 0.33f, 0},
                                 {-0.47f, 0.33f, 0.82f},
                                 {-0.47f, 0.33f, -0.82f},
                                 {0.47f, -0.33f, 0.82f},
                                 {0.47f, -0.33f, -0.82f},
                                 {-0.94f, -0.33f, 0}};
            // The directions are already close to unit length, (0.94, 0.33, 0) being 0.996, so
            // they are used as they are. A patch of radius 0.3r centred at 0.82r reaches 1.12r and
            // shows as a low black cap.
            for (const Vec3& d : dirs) {
                Piece(scene, t, m.patch, plain({0.08f, 0.08f, 0.08f, 1}), d * (r * 0.82f));
            }
            break;
        }
        case BallModel::beach:  // beach: stripes
            Piece(scene, t, m.ball, plain({0.98f, 0.98f, 0.98f, 1}));
            // Off the equator the ball is narrower: at 0.45r its radius is about 0.893r. The 0.9
            // scale brings the band to about 0.905r, so it still lies just outside.
            Piece(scene, t, m.band, plain({0.95f, 0.2f, 0.2f, 1}), {0, r * 0.45f, 0}, Vec3(0),
                  {0.9f, 1.6f, 0.9f});
            Piece(scene, t, m.band, plain({0.2f, 0.45f, 0.95f, 1}), Vec3(0), Vec3(0), {1, 1.6f, 1});
            Piece(scene, t, m.band, plain({1.0f, 0.85f, 0.15f, 1}), {0, -r * 0.45f, 0}, Vec3(0),
                  {0.9f, 1.6f, 0.9f});
            break;
        case BallModel::basket:  // basket: orange with dark seams
            Piece(scene, t, m.ball, plain({0.95f, 0.45f, 0.1f, 1}, 0.2f));
            // Rolling the band by 90 degrees stands it upright; the two yaws give crossing seams,
            // and the unrotated band after the loop adds the level one.
            for (float a : {0.0f, 90.0f}) {
                Piece(scene, t, m.band, plain({0.12f, 0.08f, 0.05f, 1}), Vec3(0), {0, a, 90},
                      {1, 0.25f, 1});
            }
            Piece(scene, t, m.band, plain({0.12f, 0.08f, 0.05f, 1}), Vec3(0), Vec3(0),
                  {1, 0.25f, 1});
            break;
        case BallModel::rugby:  // rugby: a stretched brown ball with white lace
            // Only the look is stretched, along z; the collider on the ball's root is a sphere for
            // every kind.
            Piece(scene, t, m.ball, plain({0.55f, 0.3f, 0.15f, 1}, 0.3f), Vec3(0), Vec3(0),
                  {0.85f, 0.85f, 1.25f});
            Piece(scene, t, m.band, plain({0.96f, 0.96f, 0.96f, 1}), {0, r * 0.8f, 0}, {90, 0, 0},
                  {0.15f, 1, 0.6f});
            break;
        case BallModel::spiky: {
            Piece(scene, t, m.ball, plain({0.55f, 0.2f, 0.85f, 1}));
            const Vec3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},          {0, -1, 0},
                                 {0, 0, 1}, {0, 0, -1}, {0.6f, 0.6f, 0.5f}, {-0.6f, -0.6f, -0.5f}};
            for (const Vec3& d : dirs) {
                // Normalised because the two diagonal entries are not unit length: (0.6, 0.6, 0.5)
                // measures about 0.985, and the seat depth below counts on 1.
                const Vec3 n = glm::normalize(d);
                // Built by hand because Piece takes Euler angles, while a spike needs the rotation
                // that carries up onto its direction. Seating it at 0.9r, under the surface, hides
                // the joint.
                GameObject* s = scene.CreateObject("Piece", t);
                s->transform()->SetLocalPosition(n * (r * 0.9f));
                s->transform()->SetLocalRotation(math::FromToRotation(math::kUp, n));
                s->AddComponent<MeshRenderer>(m.spike, plain({0.95f, 0.95f, 0.98f, 1}));
            }
            break;
        }
        case BallModel::bomb:    // bomb: black with a fuse
        case BallModel::meteor:  // meteor: glowing
            if (look == BallModel::bomb) {
                Piece(scene, t, m.ball, plain({0.1f, 0.1f, 0.12f, 1}, 0.8f));
                // The fuse spans 0.8r to 1.3r, so its foot is buried in the ball. The half-size
                // glowing patch at 1.35r reaches down to 1.2r and so covers the fuse's tip.
                Piece(scene, t, m.fuse, plain({0.75f, 0.65f, 0.45f, 1}), {0, r * 1.05f, 0});
                Piece(scene, t, m.patch, palette::Glow({1, 0.6f, 0.1f, 1}), {0, r * 1.35f, 0},
                      Vec3(0), Vec3(0.5f));
            } else {
                // The emission is set on a clone, so the palette's material does not start to
                // glow.
                auto glow = palette::Plain({0.35f, 0.12f, 0.05f, 1}, 0.2f)->Clone();
                glow->emission = {0.9f, 0.35f, 0.05f, 1};
                Piece(scene, t, m.ball, glow);
                for (const Vec3& d :
                     {Vec3{0.6f, 0.5f, 0.6f}, Vec3{-0.7f, -0.2f, 0.6f}, Vec3{0.1f, -0.8f, -0.6f}}) {
                    Piece(scene, t, m.patch, plain({0.2f, 0.1f, 0.08f, 1}, 0.1f),
                          glm::normalize(d) * (r * 0.85f));
                }
            }
            break;
        case BallModel::bowling:  // bowling: glossy with three finger holes
            Piece(scene, t, m.ball, plain({0.12f, 0.2f, 0.55f, 1}, 0.95f));
            // These are small dark spheres, not dents: with radius 0.12r at 0.92r they stand out
            // to 1.04r. The positions are normalised first so that all three sit equally deep.
            for (const Vec3& at :
                 {Vec3{-0.25f, 0.9f, 0.2f}, Vec3{0.25f, 0.9f, 0.2f}, Vec3{0, 0.85f, -0.3f}}) {
                Piece(scene, t, m.hole, plain({0.02f, 0.02f, 0.03f, 1}, 0.0f),
                      glm::normalize(at) * (r * 0.92f));
            }
            break;
        case BallModel::plain: {
            // Seven colours in turn, running from green towards red: kind 0 gives red 0.4 and
            // green 0.9, kind 3 about 0.66 and 0.64, and kind 7 looks like kind 0 again.
            const float hue = static_cast<float>(kind % 7) / 7.0f;
            Piece(scene, t, m.ball, plain({0.4f + 0.6f * hue, 0.9f - 0.6f * hue, 0.5f, 1}));
            break;
        }
    }
    return model;
}

// A steady stream with no burst. At 90 particles a second living 0.2 to 0.35 s, roughly 18 to 32
// exist at once, each fading out and shrinking to a fifth of its size. The object is handed back
// inactive, so nothing is emitted until it is switched on.
GameObject* BuildTrail(Scene& scene, Transform* parent) {
    GameObject* fx = scene.CreateObject("LaunchFx", parent);
    auto* p = fx->AddComponent<ParticleSystem>();
    p->loop = true;
    p->duration = 1;
    p->burstCount = 0;
    p->rate = 90;
    p->lifetimeMin = 0.2f;
    p->lifetimeMax = 0.35f;
    p->speedMin = 0;
    p->speedMax = 0.3f;
    p->sizeMin = 0.22f;
    p->sizeMax = 0.3f;
    p->startColor = {1, 1, 1, 0.55f};
    p->endColor = {1, 0.9f, 0.6f, 0};
    p->endSizeFactor = 0.2f;
    fx->SetActive(false);
    return fx;
}

// `playOnAwake` is paired with an object left inactive, so that switching the object on is what
// starts the sound.
GameObject* BuildSound(Scene& scene, Transform* parent) {
    GameObject* o = scene.CreateObject("FlightSound", parent);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = SoundClip("whoosh");
    s->playOnAwake = true;
    s->spatial = true;
    s->volume = 0.8f;
    o->SetActive(false);
    return o;
}

}  // namespace

// The root carries the physics and the ball component, with looks, sound and trail as children.
// `def.radius` sizes the collider, the obstacle's height and the models alike, so they agree.
GameObject* BuildBall(Scene& scene, const Vec3& position, int specialBall, const BallDef& def) {
    GameObject* root = scene.CreateObject("Ball");
    root->SetTag(tags::kBall);
    root->transform()->SetPosition(position);
    auto* collider = root->AddComponent<SphereCollider>();
    collider->SetRadius(def.radius);
    collider->SetFriction(def.friction);
    collider->SetBounciness(def.bounciness);
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetAngularDrag(0.3f);
    rb->SetMaxAngularVelocity(25);
    auto* obstacle = root->AddComponent<NavMeshObstacle>();
    obstacle->SetShape(NavMeshObstacleShape::Cylinder);
    // The obstacle's footprint has a radius of its own, separate from the collider's; its height
    // is the ball's diameter.
    obstacle->SetRadius(def.obstacleRadius);
    obstacle->SetHeight(def.radius * 2);
    obstacle->SetCenter(Vec3(0));
    // Enemies' paths go round a ball at rest, not round one in flight or rolling.
    obstacle->SetCarveOnlyStationary(true);
    auto* outline = root->AddComponent<Outline>();
    outline->color = {1, 1, 1, 1};
    outline->width = 3;

    auto* ball = root->AddComponent<RaraveduBall>();
    ball->specialBall = specialBall;
    const std::vector<BallInfo>& kinds = Balls::Shared().balls;
    // Models are added in list order, so an index into `ballsModels` is also the kind's index in
    // the list. The max makes an empty list still yield one plain model, and the size test on the
    // next line keeps that pass from reading the empty list.
    for (size_t k = 0; k < std::max<size_t>(1, kinds.size()); ++k) {
        const BallModel look = k < kinds.size() ? kinds[k].model : BallModel::plain;
        ball->ballsModels.emplace_back(
            BuildModel(scene, root->transform(), static_cast<int>(k), look, def.radius));
    }
    ball->sound = BuildSound(scene, root->transform());
    ball->launchFx = BuildTrail(scene, root->transform());
    return root;
}

// The definition is captured by value, so the template does not depend on the caller's copy
// staying alive. Each ball it builds starts at the origin as kind 0.
Template BallTemplate(const BallDef& def) {
    return Template("Ball", [def](Scene& scene) { return BuildBall(scene, Vec3(0), 0, def); });
}

// Builds just the look, with no collider, body or sound. A kind outside the list, negative ones
// included, gets the plain look. The sign is tested before the cast, since -1 as a size_t would be
// a huge index.
GameObject* BuildBallModel(Scene& scene, Transform* parent, int kind, float radius) {
    const std::vector<BallInfo>& kinds = Balls::Shared().balls;
    const BallModel look = kind >= 0 && kind < static_cast<int>(kinds.size())
                               ? kinds[static_cast<size_t>(kind)].model
                               : BallModel::plain;
    return BuildModel(scene, parent, kind, look, radius);
}

}  // namespace rv

// The nine effect templates of the pools, each a particle burst (and a cry or
// a bang where it has a sound) that switches itself off when its particles
// are done, and the pools that hold them.
#include "content/Templates.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "presentation/PoolDesliga.h"
#include "presentation/PoolingCentral.h"
#include "presentation/SomRandomEfeito.h"

namespace rv {
namespace {

// Settings for one emitter, copied field by field in Emitter. The templates name only what differs
// from these defaults, so changing a default changes each burst that leaves it out. Designated
// initialisers must follow declaration order, so moving a field here can stop the templates from
// compiling.
struct Burst {
    int count = 20;
    float lifeMin = 0.3f, lifeMax = 0.6f;
    float speedMin = 2, speedMax = 4;
    float sizeMin = 0.08f, sizeMax = 0.16f;
    Color start{1, 1, 1, 1};
    Color end{1, 1, 1, 0};
    float endSize = 0.4f;
    float gravity = 0;
    float drag = 0;
    bool cone = false;
    float coneAngle = 30;
    float radius = 0;
};

// Callers place some effects with euler (90, 0, 0); the emitter sits on a
// child turned back so a cone still sprays upwards.
ParticleSystem* Emitter(Scene& scene, GameObject* root, const Burst& b, bool upright,
                        uint32_t seed) {
    GameObject* o = scene.CreateObject("Emitter", root->transform());
    // Turning -90 about X cancels the caller's 90 about X, so the emitter ends up unrotated in the
    // world. On a root placed without that rotation, the same flag would tip the cone over
    // instead.
    if (upright) {
        o->transform()->SetLocalEulerAngles({-90, 0, 0});
    }
    auto* p = o->AddComponent<ParticleSystem>();
    // With looping off and a rate of 0, the burst is the only source of particles, so the effect
    // comes to an end.
    p->loop = false;
    p->duration = 0.1f;
    p->burstCount = b.count;
    p->rate = 0;
    p->lifetimeMin = b.lifeMin;
    p->lifetimeMax = b.lifeMax;
    p->speedMin = b.speedMin;
    p->speedMax = b.speedMax;
    p->sizeMin = b.sizeMin;
    p->sizeMax = b.sizeMax;
    p->startColor = b.start;
    p->endColor = b.end;
    p->endSizeFactor = b.endSize;
    p->gravity = b.gravity;
    p->drag = b.drag;
    p->shape = b.cone ? ParticleShape::Cone : ParticleShape::Sphere;
    p->coneAngle = b.coneAngle;
    p->shapeRadius = b.radius;
    p->SetSeed(seed);
    return p;
}

// Builds one complete effect instance: a root carrying the sound and the PoolDesliga, with one
// emitter child per burst. An empty clip list gives a silent effect without an AudioSource.
GameObject* Effect(Scene& scene, const char* name, std::initializer_list<Burst> bursts,
                   bool upright, std::initializer_list<const char*> clips, float timer) {
    GameObject* root = scene.CreateObject(name);
    // Emitters of one effect get different seeds, so their patterns do not coincide: in Explosion,
    // fire gets 1, smoke 2 and sparks 3. Each new instance starts again from 1.
    uint32_t seed = 1;
    for (const Burst& b : bursts) {
        Emitter(scene, root, b, upright, seed++);
    }
    if (clips.size() > 0) {
        auto* s = root->AddComponent<AudioSource>();
        s->spatial = true;
        // A single clip is set on the source, which plays it on awake. With several, the source is
        // left without a clip here and the list goes to SomRandomEfeito on the same object.
        if (clips.size() == 1) {
            s->clip = SoundClip(*clips.begin());
            s->playOnAwake = true;
        } else {
            // Several takes of the same cry or knock: a different one each time.
            auto* pick = root->AddComponent<SomRandomEfeito>();
            for (const char* clip : clips) {
                pick->somPossivel.push_back(SoundClip(clip));
            }
        }
    }
    // The templates here all pass a timer above their longest particle life: Smoke lives up to 1.6
    // and Explosion passes 2.5. Keep that in mind when raising a lifeMax.
    auto* off = root->AddComponent<PoolDesliga>();
    off->espera_particulas = true;
    off->timer_desligar = timer;
    return root;
}

// Calling this only wraps the recipe; objects appear when the Template runs the lambda with a
// scene. The first burst is small, fast sparks with the default life of 0.3 to 0.6. The second is
// a few large, nearly still flashes that are gone by 0.25, before the first spark dies.
Template BodyHit() {
    return Template("FxBodyHit", [](Scene& s) {
        return Effect(s, "FxBodyHit",
                      {{.count = 26,
                        .speedMin = 3,
                        .speedMax = 6,
                        .sizeMin = 0.05f,
                        .sizeMax = 0.1f,
                        .start = {1, 0.95f, 0.6f, 1},
                        .end = {1, 0.4f, 0.1f, 0},
                        .gravity = 0.8f},
                       {.count = 6,
                        .lifeMin = 0.15f,
                        .lifeMax = 0.25f,
                        .speedMin = 0,
                        .speedMax = 0.5f,
                        .sizeMin = 0.35f,
                        .sizeMax = 0.5f,
                        .start = {1, 1, 1, 0.9f},
                        .end = {1, 0.8f, 0.4f, 0},
                        .endSize = 1.6f}},
                      false, {"body_hit"}, 2);
    });
}

// A single round puff of pale dust, slowed by drag. Its three clips take the random path in
// Effect.
Template BallHit() {
    return Template("FxBallHit", [](Scene& s) {
        return Effect(s, "FxBallHit",
                      {{.count = 14,
                        .lifeMin = 0.25f,
                        .lifeMax = 0.5f,
                        .speedMin = 1,
                        .speedMax = 2.5f,
                        .sizeMin = 0.1f,
                        .sizeMax = 0.2f,
                        .start = {1, 1, 1, 0.85f},
                        .end = {0.85f, 0.85f, 0.85f, 0},
                        .endSize = 1.5f,
                        .drag = 2}},
                      false, {"ball_hit_1", "ball_hit_2", "ball_hit_3"}, 2);
    });
}

// The chips end at alpha 0.4, where the other bursts in these templates fade to 0, so they are
// still visible when their life runs out.
Template BoxHit() {
    return Template("FxBoxHit", [](Scene& s) {
        return Effect(s, "FxBoxHit",
                      {{.count = 18,
                        .lifeMin = 0.5f,
                        .lifeMax = 0.9f,
                        .speedMin = 2,
                        .speedMax = 4,
                        .sizeMin = 0.05f,
                        .sizeMax = 0.12f,
                        .start = {0.7f, 0.48f, 0.25f, 1},
                        .end = {0.5f, 0.33f, 0.16f, 0.4f},
                        .endSize = 0.8f,
                        .gravity = 1.2f}},
                      false, {"box_hit"}, 2);
    });
}

// Slow yellow pieces rise in a wide cone and live up to 1.4, while the quick white burst keeps the
// default sphere shape and is gone by 0.6. Upright is set for the cone, and the two clips are
// alternatives, not played together.
Template KnockOut() {
    return Template("FxKnockOut", [](Scene& s) {
        return Effect(s, "FxKnockOut",
                      {{.count = 12,
                        .lifeMin = 0.9f,
                        .lifeMax = 1.4f,
                        .speedMin = 0.8f,
                        .speedMax = 1.6f,
                        .sizeMin = 0.16f,
                        .sizeMax = 0.26f,
                        .start = {1, 0.92f, 0.2f, 1},
                        .end = {1, 0.6f, 0.1f, 0},
                        .endSize = 0.6f,
                        .gravity = -0.1f,
                        .cone = true,
                        .coneAngle = 60,
                        .radius = 0.3f},
                       {.count = 24,
                        .lifeMin = 0.3f,
                        .lifeMax = 0.6f,
                        .speedMin = 3,
                        .speedMax = 5,
                        .sizeMin = 0.06f,
                        .sizeMax = 0.1f,
                        .start = {1, 1, 1, 1},
                        .end = {1, 0.9f, 0.3f, 0}}},
                      true, {"cheer", "applause"}, 2.5f);
    });
}

// Two cones make the splash: a narrow one of 20 for the fast drops, starting from a radius of
// 0.25, and a wide one of 80 for a few large, slow patches of spray.
Template Water() {
    return Template("FxWater", [](Scene& s) {
        return Effect(s, "FxWater",
                      {{.count = 40,
                        .lifeMin = 0.5f,
                        .lifeMax = 0.9f,
                        .speedMin = 3,
                        .speedMax = 6,
                        .sizeMin = 0.08f,
                        .sizeMax = 0.18f,
                        .start = {0.85f, 0.95f, 1, 0.95f},
                        .end = {0.5f, 0.75f, 1, 0},
                        .endSize = 0.6f,
                        .gravity = 1.2f,
                        .cone = true,
                        .coneAngle = 20,
                        .radius = 0.25f},
                       {.count = 10,
                        .lifeMin = 0.4f,
                        .lifeMax = 0.7f,
                        .speedMin = 0.5f,
                        .speedMax = 1.2f,
                        .sizeMin = 0.4f,
                        .sizeMax = 0.6f,
                        .start = {1, 1, 1, 0.6f},
                        .end = {0.7f, 0.85f, 1, 0},
                        .endSize = 2,
                        .cone = true,
                        .coneAngle = 80}},
                      true, {"splash"}, 2);
    });
}

// Scale multiplies count, speed and size but leaves life and drag alone, so a bigger blast lasts
// no longer. At 2 it gives 60 particles with speeds of 4 to 12 and sizes of 0.8 to 1.8.
Burst Fire(float scale) {
    return {.count = static_cast<int>(30 * scale),
            .lifeMin = 0.4f,
            .lifeMax = 0.8f,
            .speedMin = 2 * scale,
            .speedMax = 6 * scale,
            .sizeMin = 0.4f * scale,
            .sizeMax = 0.9f * scale,
            .start = {1, 0.85f, 0.3f, 1},
            .end = {0.9f, 0.2f, 0.05f, 0},
            .endSize = 1.8f,
            .drag = 2.5f};
}

// The shortest smoke life, 0.9, is above the longest fire life, 0.8, so smoke is what remains once
// the flames are gone. Scale works as in Fire, giving 16 particles at 1 and 32 at 2.
Burst Smoke(float scale) {
    return {.count = static_cast<int>(16 * scale),
            .lifeMin = 0.9f,
            .lifeMax = 1.6f,
            .speedMin = 0.8f * scale,
            .speedMax = 2 * scale,
            .sizeMin = 0.6f * scale,
            .sizeMax = 1.1f * scale,
            .start = {0.35f, 0.33f, 0.32f, 0.8f},
            .end = {0.2f, 0.2f, 0.2f, 0},
            .endSize = 2.2f,
            .gravity = -0.15f,
            .drag = 1.5f};
}

// Size is not scaled, so larger blasts throw more and faster sparks, not bigger ones. The cast
// drops the fraction: at 1.6 the count is 38.4, so 38.
Burst Sparks(float scale) {
    return {.count = static_cast<int>(24 * scale),
            .lifeMin = 0.5f,
            .lifeMax = 1.0f,
            .speedMin = 6 * scale,
            .speedMax = 11 * scale,
            .sizeMin = 0.05f,
            .sizeMax = 0.1f,
            .start = {1, 0.95f, 0.7f, 1},
            .end = {1, 0.4f, 0.1f, 0},
            .gravity = 1};
}

// The three bursts are all spheres, 70 particles in total. Changing Fire, Smoke or Sparks alters
// BigExplosion as well.
Template Explosion() {
    return Template("FxExplosion", [](Scene& s) {
        return Effect(s, "FxExplosion", {Fire(1), Smoke(1), Sparks(1)}, true, {"explosion"}, 2.5f);
    });
}

// Sparks get 1.6 instead of 2, which makes 60 + 32 + 38 = 130 particles, the heaviest effect here.
Template BigExplosion() {
    return Template("FxBigExplosion", [](Scene& s) {
        return Effect(s, "FxBigExplosion", {Fire(2), Smoke(2), Sparks(1.6f)}, true,
                      {"explosion_big"}, 3);
    });
}

// One recipe serves both voices; only the name and the clips differ. The lambda outlives this
// call, so it copies the name pointer, which stays valid because it points to a string literal.
// Upright is false although the burst is a cone, so the spray follows the rotation of the effect's
// root.
Template Ouch(bool female) {
    const char* name = female ? "FxHitOuchFem" : "FxHitOuch";
    return Template(name, [name, female](Scene& s) {
        return Effect(s, name,
                      {{.count = 10,
                        .lifeMin = 0.35f,
                        .lifeMax = 0.6f,
                        .speedMin = 1.5f,
                        .speedMax = 3,
                        .sizeMin = 0.1f,
                        .sizeMax = 0.18f,
                        .start = {1, 0.3f, 0.25f, 1},
                        .end = {1, 0.8f, 0.3f, 0},
                        .endSize = 0.5f,
                        .cone = true,
                        .coneAngle = 70}},
                      false,
                      female ? std::initializer_list<const char*>{"ouch_female_1", "ouch_female_2"}
                             : std::initializer_list<const char*>{"ouch_male_1", "ouch_male_2"},
                      2);
    });
}

// Creates a child object holding one PoolObjs and makes that same object the pool's parent
// transform. The name serves as both object name and uso. The flag rest is passed on as
// usarTempoMinimo.
Ref<PoolObjs> Pool(Scene& scene, Transform* parent, const char* name, Template effect, int count,
                   bool rest) {
    GameObject* o = scene.CreateObject(name, parent);
    auto* pool = o->AddComponent<PoolObjs>();
    pool->uso = name;
    pool->quem = std::move(effect);
    pool->quantos = count;
    pool->usarTempoMinimo = rest;
    pool->parent = o->transform();
    return pool;
}

}  // namespace

// Does nothing when there is no current audio service. The list has one clip per template, the
// first where a template has several takes, so a new template with a sound needs an entry here
// too.
void PreparePoolSounds() {
    if (AudioService* audio = AudioService::Current()) {
        audio->system().Library().Prepare({"body_hit", "ball_hit_1", "box_hit", "cheer", "splash",
                                           "explosion", "explosion_big", "ouch_male_1",
                                           "ouch_female_1"});
    }
}

// Creates the root, the PoolingCentral on it and one child pool per effect, then stores each pool
// in the field of the same name. A new effect needs a template, a field in PoolingCentral and a
// line here. Field, pool and template names match throughout, so keep all three in step when
// renaming.
PoolingCentral* BuildPools(Scene& scene) {
    GameObject* root = scene.CreateObject("Pools");
    auto* central = root->AddComponent<PoolingCentral>();
    Transform* t = root->transform();
    central->FxBodyHit = Pool(scene, t, "FxBodyHit", BodyHit(), 6, false);
    central->FxBallHit = Pool(scene, t, "FxBallHit", BallHit(), 8, false);
    central->FxBoxHit = Pool(scene, t, "FxBoxHit", BoxHit(), 4, false);
    central->FxKnockOut = Pool(scene, t, "FxKnockOut", KnockOut(), 4, false);
    central->FxWater = Pool(scene, t, "FxWater", Water(), 4, false);
    central->FxExplosion = Pool(scene, t, "FxExplosion", Explosion(), 3, false);
    // The two Ouch pools are the only ones that turn on usarTempoMinimo.
    central->FxHitOuch = Pool(scene, t, "FxHitOuch", Ouch(false), 4, true);
    central->FxHitOuchFem = Pool(scene, t, "FxHitOuchFem", Ouch(true), 4, true);
    central->FxBigExplosion = Pool(scene, t, "FxBigExplosion", BigExplosion(), 2, false);
    return central;
}

}  // namespace rv

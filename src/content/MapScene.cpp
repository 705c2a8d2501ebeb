/*
 * Turns a map definition into a populated scene by walking the definition's lists and passing each
 * entry to a template builder or to one of the local helpers. Results of earlier steps feed later
 * ones: the interface goes to the music, the player to the camera setup, and the tutorial wall to
 * the match controller, so these steps can't be reordered freely. The sky colour is shared by the
 * fog and the player, ball and intro cameras. The last step counts the objects a map can't do
 * without.
 */
#include "content/MapScene.h"

#include "camera/CameraBullet.h"
#include "camera/CameraControl.h"
#include "camera/LookCamera.h"
#include "content/MapFile.h"
#include "content/Palette.h"
#include "content/SceneMotion.h"
#include "content/ServiceObjects.h"
#include "content/Templates.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/SceneNames.h"
#include "menus/RaraveduMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ensure.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"
#include "presentation/SuperShot.h"

#include <algorithm>
#include <string>

namespace rv {
namespace {

// Each optional value replaces the controller's own default only when the map sets it, so a map
// file needs to state only what differs.
void ApplyMatchValues(Raravedu& c, const MatchValues& m) {
    if (m.minutes)
        c.minutes = *m.minutes;
    if (m.seconds)
        c.seconds = *m.seconds;
    if (m.playerEnergyMax)
        c.playerEnergyMax = *m.playerEnergyMax;
    // Energy falls back to the maximum, not to the controller's default, so this must follow the
    // maximum's own override. A map with a maximum of 150 and no starting energy starts at 150;
    // with a starting energy of 80 as well, it starts at 80.
    c.playerEnergy = m.playerEnergy.value_or(c.playerEnergyMax);
    if (m.autoShoot)
        c.autoShoot = *m.autoShoot;
    if (m.createBall)
        c.createBall = *m.createBall;
    if (m.shootMinTime)
        c.shootMinTime = *m.shootMinTime;
    if (m.touchTimeShoot)
        c.touchTimeShoot = *m.touchTimeShoot;
}

void Sky(Scene& scene, const MapLook& look) {
    RenderSettings& s = RenderSettings::Current();
    // The settings are shared, not owned by the scene. Resetting them first keeps values from an
    // earlier map out of the fields that aren't set below.
    s = RenderSettings{};
    s.fogColor = look.sky;
    s.fogStart = look.fogStart;
    s.fogEnd = look.fogEnd;
    s.shadowDistance = 45;
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles(look.sunEuler);
    auto* light = sun->AddComponent<Light>();
    light->intensity = look.sunIntensity;
    light->shadowStrength = 0.7f;
}

// The flags decide how much a box takes part in. A box that doesn't collide is only drawn, while a
// colliding one also gets a collider and becomes a source for the navigation mesh.
void Box(Scene& scene, const MapBox& b) {
    GameObject* o = scene.CreateObject(b.name);
    o->transform()->SetPosition(b.center);
    o->transform()->SetEulerAngles(b.euler);
    o->transform()->SetLocalScale(b.size);
    MaterialPtr material = palette::Surface(b.surface);
    // The palette hands out one shared material per surface, so the scale is set on a copy;
    // writing to the shared one would change the other boxes using it. Untextured surfaces have
    // nothing to repeat and keep the shared material.
    if (material && material->mainTexture) {
        // Texture repeats follow the box's size, so every box shows the same grain.
        material = material->Clone();
        // A floor is measured across x and z, a wall by its longer horizontal side and its height.
        // With a tile of 2, a 20 by 10 floor repeats 10 by 5 times, and a wall of size (8, 3, 0.4)
        // repeats 4 by 1.5 times.
        material->textureScale = b.walkable ? Vec2(b.size.x, b.size.z) / b.tile
                                            : Vec2(std::max(b.size.x, b.size.z), b.size.y) / b.tile;
    }
    auto* r = o->AddComponent<MeshRenderer>(palette::UnitBox(), material);
    r->castShadows = !b.walkable;
    if (!b.collides) {
        return;
    }
    o->AddComponent<BoxCollider>();
    auto* nav = o->AddComponent<NavMeshSource>();
    // Boxes that can't be walked on are still handed over as sources, marked as such, rather than
    // left out.
    nav->walkable = b.walkable;
    nav->restricted = b.playerOnly;
}

// The player must already exist, because its camera rig is looked up among its children. If the
// rig is missing, only the limits are skipped and the ball and intro cameras are still made.
void Cameras(Scene& scene, const MapDefinition& map, GameObject* player) {
    GameObject* min = scene.CreateObject("CameraLimitMin");
    min->transform()->SetPosition(map.cameraMin);
    GameObject* max = scene.CreateObject("CameraLimitMax");
    max->transform()->SetPosition(map.cameraMax);
    auto* rig = player->GetComponentInChildren<CameraControl>();
    if (Ensure(rig != nullptr, "the player template has no camera rig")) {
        rig->LimitMin = min->transform();
        rig->LimitMax = max->transform();
    }
    // Every layer except the first-person one, so the outside cameras don't draw what is meant for
    // the player's own view.
    const uint32_t worldLayers = ~layers::Mask(layers::kFirstPerson);

    GameObject* bullet = scene.CreateObject("BulletCam");
    auto* bulletCam = bullet->AddComponent<Camera>();
    bulletCam->depth = 2;
    bulletCam->fieldOfView = 60;
    bulletCam->nearClipPlane = 0.35f;  // it starts inside the player's head
    bulletCam->cullingMask = worldLayers;
    bulletCam->backgroundColor = map.look.sky;
    // Only the camera component starts disabled; the object stays active.
    bulletCam->SetEnabled(false);
    bullet->AddComponent<CameraBullet>()->offsetBullet = map.ballCameraOffset;

    GameObject* focus = scene.CreateObject("IntroFocus");
    focus->transform()->SetPosition(map.introFocus);
    // The intro camera is a small rig: a spinning parent stands on the focus point and the camera
    // hangs from it at an offset, so turning the parent carries the view around the focus. At 10
    // degrees per second, a full circle takes 36 seconds.
    GameObject* intro = scene.CreateObject("IntroCam");
    intro->SetTag(tags::kIntroCam);
    intro->transform()->SetPosition(map.introFocus);
    intro->AddComponent<Spinner>()->degreesPerSecond = map.introOrbit;
    GameObject* view = scene.CreateObject("IntroView", intro->transform());
    view->transform()->SetLocalPosition(map.introOffset);
    view->transform()->LookAt(map.introFocus);
    auto* cam = view->AddComponent<Camera>();
    cam->depth = 1;
    cam->fieldOfView = 55;
    cam->cullingMask = worldLayers;
    cam->backgroundColor = map.look.sky;
    view->AddComponent<LookCamera>()->target = focus->transform();
}

}  // namespace

// Adds to the scene without clearing it first. Building twice into the same scene would leave two
// match controllers, which the final check counts.
void BuildMapScene(Scene& scene, const MapDefinition& map) {
    PreparePoolSounds();
    BuildServiceObjects(scene, false);
    Sky(scene, map.look);
    for (const MapBox& b : map.boxes) {
        Box(scene, b);
    }
    for (const MapZone& z : map.zones) {
        BuildZone(scene, z.kind, z.center, z.size);
    }
    for (const MapProp& p : map.props) {
        BuildProp(scene, p.name, p.position, p.yaw, p.scale);
    }
    for (const MapExplosive& e : map.explosives) {
        BuildExplosive(scene, e.position, e.yaw, e.explosionForce, e.explosionRadius);
    }
    for (const MapCrate& c : map.crates) {
        BuildLooseBox(scene, c.position, c.yaw, c.size);
    }
    for (const MapGlass& g : map.glass) {
        BuildGlassWall(scene, g.position, g.yaw, g.width, g.height, g.frame);
    }
    for (size_t i = 0; i < map.targets.size(); ++i) {
        // Names count from 1 although the index starts at 0, so three points become Target1,
        // Target2 and Target3.
        GameObject* t = scene.CreateObject("Target" + std::to_string(i + 1));
        t->SetTag(tags::kTarget);
        t->transform()->SetPosition(map.targets[i]);
    }
    for (const Vec3& h : map.hearts) {
        BuildHeart(scene, h);
    }
    for (const MapPad& pad : map.pads) {
        BuildTutorPad(scene, pad.position, pad.size, pad.nextStep, pad.playSound, pad.colorDone);
    }
    for (size_t i = 0; i < map.dummies.size(); ++i) {
        BuildTrainingDummy(scene, map.dummies[i].position, map.dummies[i].yaw, static_cast<int>(i));
    }
    // A map without a wall leaves this null, and the controller receives the null below.
    GameObject* wall =
        map.wall ? BuildTutorWall(scene, map.wall->center, map.wall->size, map.wall->surface)
                 : nullptr;
    BuildPools(scene);
    // The interface must be built first, since the music attaches its cues to the panels. The
    // result is dereferenced at once, so it must not be null.
    BuildMusic(scene, *BuildHud(scene), scene.ActiveBuildIndex());
    scene.CreateObject("SuperShot")->AddComponent<SuperShot>();
    GameObject* player = BuildPlayer(scene, PlayerDef{}, map.playerPosition, map.playerYaw);
    auto* cam = player->GetComponentInChildren<Camera>();
    if (Ensure(cam != nullptr, "the player template has no camera")) {
        // Matches the fog colour set in Sky, so distant geometry fades into the background without
        // a visible edge.
        cam->backgroundColor = map.look.sky;
    }
    Cameras(scene, map, player);
    for (size_t i = 0; i < map.enemies.size(); ++i) {
        BuildEnemy(scene, map.enemies[i], static_cast<int>(i));
    }
    // The controller comes after everything that looks for the interface on
    // creation (its intro hides the panels at once) and before the balls (it
    // reads the chosen ball kind they take).
    GameObject* match = scene.CreateObject("Match");
    match->AddComponent<AudioSource>();
    auto* control = match->AddComponent<Raravedu>();
    ApplyMatchValues(*control, map.match);
    control->ballPrefab = BallTemplate();
    control->tutorWall1 = wall;
    control->soundTutor = SoundClip("tutorial_cue");
    for (const MapBall& b : map.balls) {
        BuildBall(scene, b.position, b.specialBall);
    }
    CheckMapScene(scene);
}

// Each count stands to the left of `&& whole`, so it runs even after an earlier one has failed.
// With two controllers and no player, both problems are checked in one pass; the other way round,
// the first failure would skip the rest.
bool CheckMapScene(Scene& scene) {
    auto one = [&scene](size_t count, const char* what) {
        return Ensure(count == 1, std::string("a map scene has ") + std::to_string(count) + " " +
                                      what + " where it needs exactly one");
    };
    bool whole = one(scene.FindObjectsOfType<Raravedu>().size(), "match controllers");
    whole = one(scene.FindObjectsOfType<RaraveduMenu>().size(), "screen controllers") && whole;
    whole = one(scene.FindObjectsOfType<PlayerRaravedu>().size(), "players") && whole;
    whole = one(scene.FindObjectsOfType<CameraControl>().size(), "camera rigs") && whole;
    return whole;
}

}  // namespace rv

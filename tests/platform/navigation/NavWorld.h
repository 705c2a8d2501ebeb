// A small scene with a frame loop and a navigation service, for navigation tests.
#pragma once

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <string>
#include <vector>

namespace rv::test {

// Collects the navigation log lines written while it lives.
class NavLog {
public:
    NavLog() {
        id_ = log::AddListener([this](LogLevel, std::string_view line) {
            if (line.find("navigation:") != std::string_view::npos) {
                lines.emplace_back(line);
            }
        });
    }
    ~NavLog() { log::RemoveListener(id_); }
    NavLog(const NavLog&) = delete;
    NavLog& operator=(const NavLog&) = delete;

    [[nodiscard]] int Count(std::string_view part) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

class NavWorld {
public:
    explicit NavWorld(const NavMeshSettings& settings = {}) : nav(settings) {
        loop.AddService(&nav);
        scene.AddListener(&nav);
    }
    ~NavWorld() { scene.RemoveListener(&nav); }

    // Static geometry: a box of `size` centred at `center`.
    GameObject* Box(const std::string& name, const Vec3& center, const Vec3& size,
                    bool walkable = false) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(center);
        auto* s = o->AddComponent<NavMeshSource>();
        s->size = size;
        s->walkable = walkable;
        return o;
    }
    // A square floor whose top is at y = 0, from -half to +half on x and z.
    void Floor(float half = 10, const Vec3& offset = Vec3(0)) {
        Box("floor", offset + Vec3(0, -0.5f, 0), Vec3(half * 2, 1, half * 2), true);
    }
    // A wall across the floor at x = `x` from z = -10 to 10, open for |z| < doorHalf.
    void WallWithDoor(float x, float doorHalf) {
        const float len = 10 - doorHalf;
        Box("wall_south", Vec3(x, 1, -doorHalf - len / 2), Vec3(0.4f, 2, len));
        Box("wall_north", Vec3(x, 1, doorHalf + len / 2), Vec3(0.4f, 2, len));
    }
    NavMeshAgent* Agent(const std::string& name, const Vec3& position) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(position);
        return o->AddComponent<NavMeshAgent>();
    }
    NavMeshObstacle* BoxObstacle(const std::string& name, const Vec3& center, const Vec3& size) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(center);
        auto* ob = o->AddComponent<NavMeshObstacle>();
        ob->SetSize(size);
        return ob;
    }
    bool Build() { return nav.Build(scene); }
    // One frame of exactly one physics tick per call.
    void Tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            loop.RunFrame(Time::kDefaultFixedDeltaTime);
        }
    }
    NavMeshPathStatus PathStatus(const Vec3& from, const Vec3& to) {
        NavMeshPath path;
        nav.CalculatePath(from, to, path);
        return path.status;
    }

    Scene scene;
    FrameLoop loop{scene};
    NavMeshService nav;
};

}  // namespace rv::test

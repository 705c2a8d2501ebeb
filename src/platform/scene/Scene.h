// The live scene: every scene object of the running game, the build list of
// scenes, and the per-frame lists the frame loop walks. Lists are never
// changed while walked: new ticks join at the end, removals leave holes that
// are compacted at the end of the frame, and destroys and scene loads are
// queued and applied at one point, after the frame has been drawn.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Sequence.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace rv {

// One entry of the build list: a scene assembled by code.
struct SceneDefinition {
    std::string name;
    std::function<void(Scene&)> build;
};

// Told when the scene changes (physics, navigation, rendering use it).
class SceneListener {
public:
    virtual ~SceneListener() = default;
    virtual void SceneUnloading(Scene&) {}
    virtual void SceneLoaded(Scene&) {}
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene of the running frame loop (or test world).
    [[nodiscard]] static Scene* Current();

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Queued: the object, its children and their components go at the end of
    // the frame (or after `delaySeconds` of scaled time).
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component);
    // Keeps the object's root across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    template <typename T>
    [[nodiscard]] T* FindObjectOfType() const {
        const std::vector<void*>& found = Found<T>();
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType() const {
        const std::vector<void*>& found = Found<T>();
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* p : found) {
            out.push_back(static_cast<T*>(p));
        }
        return out;
    }
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    [[nodiscard]] GameObject* Find(std::string_view name) const;
    [[nodiscard]] size_t ObjectCount() const { return objects_.size(); }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const {
        return objects_;
    }

    // Build list and scene loading.
    void SetBuildList(std::vector<SceneDefinition> scenes);
    [[nodiscard]] int SceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
    [[nodiscard]] int ActiveBuildIndex() const { return activeIndex_; }
    [[nodiscard]] std::string ActiveSceneName() const;
    // Loads at the end of the frame in which it is asked; the last ask wins.
    void LoadScene(int buildIndex);
    [[nodiscard]] bool LoadPending() const { return pendingLoad_ >= 0; }
    // Loads at once; for start-up and tests, never from inside a frame.
    bool LoadSceneNow(int buildIndex);
    // Destroys every object, persistent ones too, with their OnDisable and
    // OnDestroy; for the end of a run, never from inside a frame.
    void Clear();

    // Objects created between these calls get Awake (all of them) and then
    // OnEnable only at the outermost EndBatch, as a scene or template does.
    void BeginBatch();
    void EndBatch();
    // True from BeginBatch until the outermost EndBatch has awoken and
    // enabled its objects: an OnEnable then is a creation, not a showing.
    [[nodiscard]] bool Building() const { return batchDepth_ > 0 || finishingBatch_; }

    void AddListener(SceneListener* listener);
    void RemoveListener(SceneListener* listener);

    [[nodiscard]] SequenceScheduler& sequences() { return sequences_; }

    // Frame loop phases.
    void StartPending();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunDelayedCalls();
    void ApplyDestroys();
    void ApplySceneLoad();
    // Tells every active, enabled component that the application went to
    // the background or came back.
    void SendApplicationPause(bool paused);

private:
    friend class GameObject;
    friend class Component;

    struct DelayedCall {
        Ref<Component> target;
        std::string name;
        std::function<void()> call;
        double due = 0;
        int64_t frameSet = 0;
        bool done = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due = 0;
    };

    // Lifecycle steps for one component.
    void AwakeComponent(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void EnsureStarted(Component* c);
    void Register(Component* c);
    void Unregister(Component* c);
    void ComponentAdded(Component* c);

    void DestroyNow(GameObject* root);
    void DestroyComponentNow(Component* c);
    void CollectSubtree(GameObject* root, std::vector<GameObject*>& out);
    void UnloadAll();
    static void CompactList(std::vector<Component*>& list);

    // Type lookups are asked every frame by some callers, so their answers
    // are kept. The type test (a dynamic_cast over every component) runs
    // again only when components come; components that go are struck off
    // the kept list, and switching objects on or off or re-parenting only
    // filters it again by activity.
    struct FoundOfType {
        struct Candidate {
            const GameObject* object;
            const Component* component;
            void* typed;  // T* of the type it is kept for
        };
        uint64_t structure = 0;
        size_t removalsSeen = 0;
        uint64_t activity = 0;
        uint64_t hierarchy = 0;
        std::vector<Candidate> candidates;  // active or not, in scene order
        std::vector<void*> found;           // the active ones
        // Whether each class of component met so far is a T: the type test
        // fails slowly, so it runs once per class rather than per component.
        std::unordered_map<const std::type_info*, bool> classes;
    };
    template <typename T>
    [[nodiscard]] const std::vector<void*>& Found() const {
        FoundOfType& f = foundOfType_[std::type_index(typeid(T))];
        if (f.structure != structureVersion_) {
            f.candidates.clear();
            for (const auto& o : objects_) {
                for (const auto& c : o->components()) {
                    Component* component = c.get();
                    auto [known, fresh] = f.classes.try_emplace(&typeid(*component), false);
                    if (fresh) {
                        known->second = dynamic_cast<T*>(component) != nullptr;
                    }
                    if (known->second) {
                        f.candidates.push_back({o.get(), component, dynamic_cast<T*>(component)});
                    }
                }
            }
            f.structure = structureVersion_;
            f.removalsSeen = removals_.size();
            f.activity = 0;  // filter below
        }
        RefreshFound(f);
        return f.found;
    }
    void RefreshFound(FoundOfType& f) const;
    // Components added: every kept lookup runs its type test again.
    void StructureChanged() { ++structureVersion_; }
    // Objects switched on or off.
    void ActivityChanged() { ++activityVersion_; }
    // An object or a component about to be freed.
    void Removed(const void* objectOrComponent);

    std::vector<std::unique_ptr<GameObject>> objects_;
    uint64_t structureVersion_ = 1;
    uint64_t activityVersion_ = 1;
    // What went since the kept lookups last looked; cleared (with a new
    // structure version) before it grows long.
    std::vector<const void*> removals_;
    mutable std::unordered_map<std::type_index, FoundOfType> foundOfType_;
    std::vector<Component*> fixedList_, updateList_, lateList_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> batchPending_;
    int batchDepth_ = 0;
    bool finishingBatch_ = false;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<DelayedCall> delayedCalls_;
    std::vector<SceneDefinition> build_;
    std::vector<SceneListener*> listeners_;
    int activeIndex_ = -1;
    int pendingLoad_ = -1;
    SequenceScheduler sequences_;
    Scene* previousCurrent_ = nullptr;
};

// Short forms for game code, acting on the current scene.
template <typename T>
[[nodiscard]] T* FindObjectOfType() {
    return Scene::Current() ? Scene::Current()->FindObjectOfType<T>() : nullptr;
}
template <typename T>
[[nodiscard]] std::vector<T*> FindObjectsOfType() {
    return Scene::Current() ? Scene::Current()->FindObjectsOfType<T>() : std::vector<T*>{};
}
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);

}  // namespace rv

/*
 * Owns the scene's objects and drives component callbacks: Awake, OnEnable, Start, the ticks,
 * OnDisable, OnDestroy. Enabling a component enters it in the tick lists its ticks_ bits ask for
 * and queues its Start; disabling blanks those entries, since a walk may be in progress. Destroy
 * and LoadScene only queue, and ApplyDestroys and ApplySceneLoad do the work later. The queues
 * hold Ref, so a target freed in the meantime reads null and is skipped. Version counters tell the
 * kept type lookups when to rebuild or filter again.
 */
#include "platform/scene/Scene.h"

#include "platform/core/Log.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace rv {
namespace {
Scene* g_current = nullptr;
}

Scene::Scene() : previousCurrent_(g_current) {
    g_current = this;
}

// Only C++ destructors run here; OnDisable and OnDestroy are sent by Clear, which has to come
// first if they are wanted.
Scene::~Scene() {
    sequences_.StopAll();
    delayedCalls_.clear();
    // Children before parents keeps every transform pointer valid.
    while (!objects_.empty()) {
        objects_.pop_back();
    }
    if (g_current == this) {
        g_current = previousCurrent_;
    }
}

Scene* Scene::Current() {
    return g_current;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
    StructureChanged();
    GameObject* o = objects_.back().get();
    if (parent) {
        o->transform()->SetParent(parent, false);
    }
    return o;
}

void Scene::ComponentAdded(Component* c) {
    if (c->owner_->activeInHierarchy() && !c->owner_->destroyQueued_) {
        AwakeComponent(c);
        if (c->awoken_ && c->enabled_ && !c->live_) {
            EnableComponent(c);
        }
    }
}

void Scene::AwakeComponent(Component* c) {
    if (batchDepth_ > 0) {
        batchPending_.emplace_back(c);
        return;
    }
    // Set before the call, so that switching the object off and on inside Awake does not run Awake
    // twice.
    c->awoken_ = true;
    c->Awake();
}

void Scene::EnableComponent(Component* c) {
    // Set before OnEnable, so an OnEnable that deactivates its own object clears it again and the
    // component stays out of the tick lists.
    c->live_ = true;
    c->OnEnable();
    if (!c->live_) {
        return;  // OnEnable switched it off again
    }
    Register(c);
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.emplace_back(c);
    }
}

void Scene::DisableComponent(Component* c) {
    c->live_ = false;
    Unregister(c);
    c->OnDisable();
}

void Scene::Register(Component* c) {
    if (c->ticks_ & kTickFixed) {
        fixedList_.push_back(c);
    }
    if (c->ticks_ & kTickUpdate) {
        updateList_.push_back(c);
    }
    if (c->ticks_ & kTickLate) {
        lateList_.push_back(c);
    }
}

// Entries are blanked, not erased: erasing would shift later ones under a walk that goes by index,
// and one would miss its tick. ApplyDestroys closes the holes.
void Scene::Unregister(Component* c) {
    for (auto* list : {&fixedList_, &updateList_, &lateList_}) {
        for (auto& entry : *list) {
            if (entry == c) {
                entry = nullptr;
            }
        }
    }
}

void Scene::BeginBatch() {
    ++batchDepth_;
}

void Scene::EndBatch() {
    // With nested batches the depth goes 2, 1, 0 and only the step to 0 continues. An EndBatch
    // without a BeginBatch does nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0) {
        return;
    }
    // Every Awake of the batch runs before any OnEnable.
    const bool outer = finishingBatch_;
    finishingBatch_ = true;
    std::vector<Ref<Component>> pending;
    pending.swap(batchPending_);
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (c && !c->awoken_ && c->owner_->activeInHierarchy() && !c->owner_->destroyQueued_) {
            c->awoken_ = true;
            c->Awake();
        }
    }
    // Conditions are tested afresh, as an Awake may have deactivated other objects. Components
    // passed over above because their object was inactive get Awake from Activate later.
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (c && c->awoken_ && c->enabled_ && !c->live_ && c->owner_->activeInHierarchy() &&
            !c->owner_->destroyQueued_) {
            EnableComponent(c);
        }
    }
    finishingBatch_ = outer;
}

void Scene::EnsureStarted(Component* c) {
    if (!c->started_) {
        c->started_ = true;
        c->startQueued_ = false;
        c->Start();
    }
}

void Scene::StartPending() {
    // The size is read anew on each pass, so a component enabled by another's Start is started in
    // this same call.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c) {
            continue;
        }
        // Cleared even if the component is now disabled, so that enabling it later queues its
        // Start again.
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            EnsureStarted(c);
        }
    }
    pendingStart_.clear();
}

void Scene::RunFixedUpdate() {
    // The count is taken up front: a component enabled during the walk has its first FixedUpdate
    // on the next tick. One enabled since StartPending has not had its Start, hence EnsureStarted.
    for (size_t i = 0, n = fixedList_.size(); i < n; ++i) {
        if (Component* c = fixedList_[i]) {
            EnsureStarted(c);
            // Start may have disabled the component, which blanks this slot.
            if (fixedList_[i] == c) {
                c->FixedUpdate();
            }
        }
    }
}

void Scene::RunUpdate() {
    for (size_t i = 0, n = updateList_.size(); i < n; ++i) {
        if (Component* c = updateList_[i]) {
            EnsureStarted(c);
            if (updateList_[i] == c) {
                c->Update();
            }
        }
    }
}

void Scene::SendApplicationPause(bool paused) {
    // Gathered first: a receiver may show or hide objects.
    std::vector<Ref<Component>> receivers;
    for (const auto& o : objects_) {
        if (!o->activeInHierarchy()) {
            continue;
        }
        for (const auto& c : o->components()) {
            if (c->isActiveAndEnabled()) {
                receivers.emplace_back(c.get());
            }
        }
    }
    for (const Ref<Component>& c : receivers) {
        if (c && c->isActiveAndEnabled()) {
            c->OnApplicationPause(paused);
        }
    }
}

void Scene::RunLateUpdate() {
    // A component enabled during the Update walk is in this list by now, so its LateUpdate comes
    // ahead of its first Update.
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        if (Component* c = lateList_[i]) {
            EnsureStarted(c);
            if (lateList_[i] == c) {
                c->LateUpdate();
            }
        }
    }
}

void Scene::RunDelayedCalls() {
    const double now = Time::Now();
    const int64_t frame = Time::FrameCount();
    for (size_t i = 0, n = delayedCalls_.size(); i < n; ++i) {
        DelayedCall& d = delayedCalls_[i];
        // With frameSet 10 a call waits for frame 11 even if it is already due.
        if (d.done || frame <= d.frameSet || now < d.due) {
            continue;
        }
        // Marked before the call, because d may refer to freed storage once the call has made the
        // vector grow.
        d.done = true;
        if (d.target) {
            auto call = std::move(d.call);  // the vector may grow inside the call
            call();
        }
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.done || !d.target; });

    for (auto& d : delayedDestroys_) {
        if (d.object && now >= d.due) {
            Destroy(d.object.Get());
            d.object = nullptr;
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
}

void Scene::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyQueued_) {
        return;
    }
    if (delaySeconds > 0) {
        // Goes on the first check at or after the due time: asked at 12.0 with a delay of 3, the
        // object is queued at 15.0 or later.
        delayedDestroys_.push_back({object, Time::Now() + delaySeconds});
        return;
    }
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (component) {
        componentDestroyQueue_.emplace_back(component);
    }
}

void Scene::DontDestroyOnLoad(GameObject* object) {
    if (object) {
        // The flag goes on the root because UnloadAll looks at roots only, and a root that stays
        // keeps its whole subtree.
        object->transform()->root()->gameObject()->persistent_ = true;
    }
}

void Scene::CollectSubtree(GameObject* root, std::vector<GameObject*>& out) {
    out.push_back(root);
    for (Transform* child : root->transform()->children()) {
        CollectSubtree(child->gameObject(), out);
    }
}

// Runs in stages: OnDisable across the active subtree, OnDestroy parents first, then freeing
// children first. During the first two the subtree's objects all still exist, so handlers can
// reach one another.
void Scene::DestroyNow(GameObject* root) {
    ActivityChanged();
    if (root->activeInHierarchy()) {
        root->Deactivate();
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        // From here HierarchyChanged ignores this object, so a SetActive in its own OnDestroy
        // wakes nothing.
        o->destroyQueued_ = true;
        sequences_.StopAllOn(o);
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            Unregister(c);
            if (c->awoken_) {
                c->OnDestroy();
            }
        }
    }
    root->transform()->Detach();
    // One pass takes the subtree out of the scene's list (a search per
    // object made destroys cost the whole list each).
    std::vector<GameObject*> sorted = subtree;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::unique_ptr<GameObject>> taken;
    taken.reserve(subtree.size());
    // The remaining objects keep their order, on which the first match of Find and FindWithTag
    // depends.
    std::erase_if(objects_, [&](std::unique_ptr<GameObject>& p) {
        // The flag first: a scene unloading destroys root after root, and
        // most objects in the list are not in this subtree.
        if (!p->destroyQueued_ || !std::binary_search(sorted.begin(), sorted.end(), p.get())) {
            return false;
        }
        taken.push_back(std::move(p));
        return true;
    });
    // Children are freed before their parents; found by address, as a
    // search per object made a big subtree cost its size squared.
    std::sort(taken.begin(), taken.end(),
              [](const auto& a, const auto& b) { return a.get() < b.get(); });
    std::vector<GameObject*> addresses(taken.size());  // stays sorted as `taken` empties
    std::transform(taken.begin(), taken.end(), addresses.begin(),
                   [](const auto& p) { return p.get(); });
    // With subtree {root, a, a1, b} this frees b, a1, a, root.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        auto found = std::lower_bound(addresses.begin(), addresses.end(), *it);
        if (found != addresses.end() && *found == *it) {
            taken[static_cast<size_t>(found - addresses.begin())].reset();
            Removed(*it);
        }
    }
    ActivityChanged();  // again: callbacks above may have looked things up
}

void Scene::DestroyComponentNow(Component* c) {
    ActivityChanged();
    GameObject* o = c->owner_;
    if (c->live_) {
        DisableComponent(c);
    }
    Unregister(c);
    if (c->awoken_) {
        c->OnDestroy();
    }
    auto& list = o->components_;
    // Looked up only after the callbacks, since they may have added components and moved the
    // list's storage.
    auto found =
        std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (found != list.end()) {
        list.erase(found);
        Removed(c);
    }
    ActivityChanged();  // again: its callbacks may have looked things up
}

// Once 256 entries are held, the next removal empties the list and forces each kept lookup to
// rebuild, so its own address need not be recorded. The version bump must go with the clear,
// because removalsSeen counts into the old list.
void Scene::Removed(const void* objectOrComponent) {
    if (removals_.size() >= 256) {
        removals_.clear();
        StructureChanged();  // the kept lookups start afresh instead
        return;
    }
    removals_.push_back(objectOrComponent);
}

void Scene::RefreshFound(FoundOfType& f) const {
    // Must come before the filter, which reads through c.object. With 5 removals and removalsSeen
    // 3, only the last two are compared. A new object or component at a reused address is not
    // struck by mistake: adding it forces a rebuild that sets removalsSeen to the current length.
    if (f.removalsSeen < removals_.size()) {
        const auto from = removals_.begin() + static_cast<std::ptrdiff_t>(f.removalsSeen);
        std::erase_if(f.candidates, [&](const FoundOfType::Candidate& c) {
            return std::find_if(from, removals_.end(), [&](const void* gone) {
                       return gone == c.object || gone == c.component;
                   }) != removals_.end();
        });
        f.removalsSeen = removals_.size();
        // Versions start at 1 and count up, so 0 matches none and the filter runs.
        f.activity = 0;
    }
    // Re-parenting can change activity without any switch, so both versions must match.
    if (f.activity == activityVersion_ && f.hierarchy == Transform::hierarchyVersion()) {
        return;
    }
    f.found.clear();
    for (const FoundOfType::Candidate& c : f.candidates) {
        if (c.object->activeInHierarchy()) {
            f.found.push_back(c.typed);
        }
    }
    f.activity = activityVersion_;
    f.hierarchy = Transform::hierarchyVersion();
}

void Scene::ApplyDestroys() {
    // Destroys asked for by OnDestroy handlers are applied in the same pass.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // Moved out before the walk, so handlers can queue more without disturbing it; the outer
        // loop picks those up.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                DestroyComponentNow(c);
            }
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects) {
            if (GameObject* o = ref.Get()) {
                DestroyNow(o);
            }
        }
    }
    CompactList(fixedList_);
    CompactList(updateList_);
    CompactList(lateList_);
}

void Scene::CompactList(std::vector<Component*>& list) {
    std::erase(list, nullptr);
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (o->tag() == tag && o->activeInHierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (o->tag() == tag && o->activeInHierarchy()) {
            out.push_back(o.get());
        }
    }
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o->name() == name && o->activeInHierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

void Scene::SetBuildList(std::vector<SceneDefinition> scenes) {
    build_ = std::move(scenes);
}

std::string Scene::ActiveSceneName() const {
    return activeIndex_ >= 0 && activeIndex_ < SceneCountInBuildSettings()
               ? build_[static_cast<size_t>(activeIndex_)].name
               : std::string();
}

void Scene::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        // A refused index leaves an earlier request standing: in a build of 5, LoadScene(2)
        // followed by LoadScene(9) still loads 2.
        LogError("scene: no scene with build index ", buildIndex, " (build has ",
                 SceneCountInBuildSettings(), ")");
        return;
    }
    pendingLoad_ = buildIndex;
}

void Scene::ApplySceneLoad() {
    if (pendingLoad_ < 0) {
        return;
    }
    const int index = pendingLoad_;
    // Reset first, so a LoadScene made while the new scene is built is kept for the next call.
    pendingLoad_ = -1;
    LoadSceneNow(index);
}

void Scene::AddListener(SceneListener* listener) {
    listeners_.push_back(listener);
}

void Scene::RemoveListener(SceneListener* listener) {
    std::erase(listeners_, listener);
}

void Scene::UnloadAll() {
    for (SceneListener* l : listeners_) {
        l->SceneUnloading(*this);
    }
    std::vector<GameObject*> roots;
    for (const auto& o : objects_) {
        if (!o->transform()->parent() && !o->persistent_) {
            roots.push_back(o.get());
        }
    }
    for (GameObject* root : roots) {
        Destroy(root);
    }
    ApplyDestroys();
    delayedDestroys_.clear();
    pendingStart_.clear();
}

void Scene::Clear() {
    for (const auto& o : objects_) {
        o->persistent_ = false;
    }
    UnloadAll();
    sequences_.StopAll();
    delayedCalls_.clear();
    activeIndex_ = -1;
}

bool Scene::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        LogError("scene: no scene with build index ", buildIndex);
        return false;
    }
    // Order matters: the old scene goes first, activeIndex_ is set before build so that the new
    // scene's code reads its own index, and listeners hear last, after the batch has sent Awake
    // and OnEnable.
    UnloadAll();
    activeIndex_ = buildIndex;
    BeginBatch();
    build_[static_cast<size_t>(buildIndex)].build(*this);
    EndBatch();
    for (SceneListener* l : listeners_) {
        l->SceneLoaded(*this);
    }
    return true;
}

void Destroy(GameObject* object, float delaySeconds) {
    if (Scene* s = Scene::Current()) {
        s->Destroy(object, delaySeconds);
    }
}

void Destroy(Component* component) {
    if (Scene* s = Scene::Current()) {
        s->Destroy(component);
    }
}

}  // namespace rv

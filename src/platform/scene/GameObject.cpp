/*
 * Turns a change of an object's active state into Awake, OnEnable and OnDisable calls on its
 * components and its children. An object counts as active only while it and each of its parents
 * have activeSelf_ set, so a switch compares that combined state before and after and acts only on
 * a difference. The callbacks go through the Scene, which keeps the tick lists. They may add
 * components in mid-walk, so the loops that make them go by index.
 */
#include "platform/scene/GameObject.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {
uint64_t g_layersVersion = 1;
}  // namespace

uint64_t GameObject::layersVersion() {
    return g_layersVersion;
}

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    transform_.Detach();
    // Children may outlive this object, so they become roots instead of keeping a pointer to freed
    // memory.
    for (Transform* c : transform_.children_) {
        c->parent_ = nullptr;
        c->MarkDirty();
    }
    if (!transform_.children_.empty()) {
        Transform::HierarchyChanged();
    }
    // Components go before the transform they might still read.
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LogWarning("object '", name_, "': layer ", layer, " outside 0-31, kept ", layer_);
        return;
    }
    if (layer != layer_) {
        layer_ = layer;
        ++g_layersVersion;
    }
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (!t->gameObject()->activeSelf_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // Read before the flag flips. Under an inactive parent both readings are false, so
    // SetActive(true) changes the flag and calls nothing.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    scene_->ActivityChanged();
    HierarchyChanged(wasActive);
}

void GameObject::HierarchyChanged(bool wasActive) {
    const bool now = activeInHierarchy();
    if (now == wasActive || destroyQueued_) {
        return;
    }
    if (now) {
        Activate();
    } else {
        Deactivate();
    }
}

void GameObject::Activate() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
            scene_->AwakeComponent(c);
        }
        // Inside a batch AwakeComponent only queues, awoken_ stays false, and EndBatch does the
        // enabling. Awake may also have switched the object off, hence the fresh activity test.
        if (c->awoken_ && c->enabled_ && !c->live_ && activeInHierarchy()) {
            scene_->EnableComponent(c);
        }
    }
    // Children that are themselves inactive stay as they are.
    const auto children = transform_.children();
    for (Transform* child : children) {
        if (child->gameObject()->activeSelf_) {
            child->gameObject()->Activate();
        }
    }
}

void GameObject::Deactivate() {
    scene_->sequences().StopAllOn(this);
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->live_) {
            scene_->DisableComponent(c);
        }
    }
    const auto children = transform_.children();
    for (Transform* child : children) {
        if (child->gameObject()->activeSelf_) {
            child->gameObject()->Deactivate();
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> c, uint8_t ticks) {
    c->owner_ = this;
    c->ticks_ = ticks;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Bumped before the callbacks, so that a type lookup made inside Awake already finds the new
    // component.
    scene_->StructureChanged();
    scene_->ComponentAdded(raw);
}

bool GameObject::SendMessage(std::string_view name) {
    bool any = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        // The call stands left of ||, so a component is still asked after an earlier one has
        // answered.
        any = components_[i]->ReceiveMessage(name) || any;
    }
    return any;
}

}  // namespace rv

#include "platform/ads/AdNetwork.h"

#include <algorithm>

namespace rv {
namespace {

AdNetwork* g_current = nullptr;

}  // namespace

AdNetwork::AdNetwork() : previous_(g_current) {
    g_current = this;
}

AdNetwork::~AdNetwork() {
    if (g_current == this) {
        g_current = previous_;
    }
}

AdNetwork* AdNetwork::Current() {
    return g_current;
}

int AdNetwork::Subscribe(Handler handler) {
    const int id = nextId_++;
    subscribers_.push_back({id, std::move(handler)});
    return id;
}

void AdNetwork::Unsubscribe(int id) {
    for (auto& s : subscribers_) {
        if (s.id == id) {
            s.handler = nullptr;  // compacted after the delivery that may be walking the list
        }
    }
}

void AdNetwork::Post(AdEvent event) {
    const std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(event));
}

void AdNetwork::DeliverEvents() {
    std::vector<AdEvent> due;
    {
        const std::lock_guard lock(queueMutex_);
        due.swap(queue_);
    }
    for (const AdEvent& event : due) {
        // By index: a handler may subscribe another, which joins at the end.
        for (size_t i = 0; i < subscribers_.size(); ++i) {
            if (subscribers_[i].handler) {
                const Handler call = subscribers_[i].handler;
                call(event);
            }
        }
    }
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.handler; });
}

void AdNetwork::AfterUpdate() {
    DeliverEvents();
}

}  // namespace rv

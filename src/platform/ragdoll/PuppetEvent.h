// A notification with any number of listeners (lose balance, regain
// balance). Listeners run in the order they were added, on the main thread,
// after the physics step or inside a physics tick; they may add or remove
// listeners and change the puppet.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace rv {

class PuppetEvent {
public:
    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> listener) {
        listeners_.emplace_back(++lastId_, std::move(listener));
        return lastId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }

    void Invoke() {
        // A copy, so listeners may change the list while it runs.
        const auto listeners = listeners_;
        for (const auto& l : listeners) {
            if (l.second) {
                l.second();
            }
        }
    }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int lastId_ = 0;
};

}  // namespace rv

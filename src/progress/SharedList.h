// The one shared instance of an authored list (the ball kinds, the maps):
// loaded from its asset file the first time the game asks, kept for the
// run (edits in memory survive scene loads), replaceable by tests. Before a
// successful load it holds a fallback list, and using it says so once.
// Tests that replace it put it back with Forget, so a later test that
// starts the game reads the shipped file and not the last test's list.
#pragma once

#include "platform/core/Log.h"

#include <string>
#include <utility>

namespace rv {

template <typename List>
class SharedList {
public:
    SharedList(List fallback, std::string unloadedWarning)
        : fallback_(fallback),
          list_(std::move(fallback)),
          unloadedWarning_(std::move(unloadedWarning)) {}

    bool Load(std::string& error) {
        if (loaded_) {
            return true;
        }
        if (!List::LoadAsset(List::kAssetPath, list_, error)) {
            return false;
        }
        loaded_ = true;
        return true;
    }
    List& Get() {
        if (!loaded_ && !warned_) {
            warned_ = true;
            LogError(unloadedWarning_);
        }
        return list_;
    }
    void Set(List list) {
        list_ = std::move(list);
        loaded_ = true;
    }
    // Back to the state before the first load.
    void Forget() {
        list_ = fallback_;
        loaded_ = false;
        warned_ = false;
    }

private:
    List fallback_;
    List list_;
    std::string unloadedWarning_;
    bool loaded_ = false;
    bool warned_ = false;
};

}  // namespace rv

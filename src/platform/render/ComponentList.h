// The registry lists render components join while enabled. Order is kept:
// the first enabled camera is the first one that joined.
#pragma once

#include <algorithm>
#include <vector>

namespace rv::detail {

template <typename T>
void JoinList(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

template <typename T>
void LeaveList(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

}  // namespace rv::detail

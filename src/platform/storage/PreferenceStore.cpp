/*
 * Routes callers to the installed store, or to one shared in-memory store while the pointer is
 * null.
 */
#include "platform/storage/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace rv {
namespace {

PreferenceStore* current = nullptr;

PreferenceStore& StandIn() {
    // Lives until exit, so its values survive a SetPrefs and are not copied across.
    static MemoryPreferenceStore store;
    static bool logged = false;
    if (!logged) {
        logged = true;
        LogWarning("<PREFS> No preference store installed: progress is kept in memory only");
    }
    return store;
}

}  // namespace

PreferenceStore& Prefs() {
    return current != nullptr ? *current : StandIn();
}

void SetPrefs(PreferenceStore* store) {
    current = store;
}

}  // namespace rv

/*
 * Shows reminders on the desktop through libnotify, which is loaded at run time instead of linked.
 * The first Show runs Start, which checks for a session bus, opens the library and initialises it,
 * in that order so the cheap test comes first. Until that succeeds each Show tries again and
 * returns false, but only the first failed start is logged. The opened library is kept between
 * attempts, and the destructor shuts libnotify down only if it was initialised.
 */
#include "platform/notifications/DesktopNotifier.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"

#include <dlfcn.h>
#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rv {
namespace {

// Up to 2 is low, 3 is normal, 4 and above is critical, so out-of-range values fall into the end
// bands.
NotifyUrgency UrgencyFor(int importance) {
    if (importance <= 2) {
        return NOTIFY_URGENCY_LOW;
    }
    return importance >= 4 ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL;
}

}  // namespace

// libnotify, with GLib and GIO under it, is a dozen libraries and several
// milliseconds of loading at every start: it is opened only when a reminder
// is to be shown, and then kept (GLib is never unloaded). The pointers take
// the header's own types.
struct DesktopNotifier::Library {
    void* handle = nullptr;
    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_notification_new) create = nullptr;
    decltype(&notify_notification_set_urgency) setUrgency = nullptr;
    decltype(&notify_notification_set_hint_string) setHint = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&g_clear_error) clearError = nullptr;
    decltype(&g_object_unref) unref = nullptr;

    // False, with `why`, when the library or one of its functions is missing.
    bool Open(std::string& why) {
        // RTLD_NOW makes unresolved functions fail here rather than at a later call. RTLD_LOCAL
        // keeps the symbols out of global lookup, so each one is fetched through the handle.
        handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // Read once into a variable, because calling dlerror clears the message.
            const char* error = dlerror();
            why = error != nullptr ? error : "libnotify.so.4 cannot be loaded";
            return false;
        }
        // Stops at the first missing function, which is the one `why` names.
        return Find(init, "notify_init", why) && Find(uninit, "notify_uninit", why) &&
               Find(create, "notify_notification_new", why) &&
               Find(setUrgency, "notify_notification_set_urgency", why) &&
               Find(setHint, "notify_notification_set_hint_string", why) &&
               Find(show, "notify_notification_show", why) &&
               Find(clearError, "g_clear_error", why) && Find(unref, "g_object_unref", why);
    }

    template <typename Fn>
    bool Find(Fn& out, const char* name, std::string& why) {
        // The GLib calls come from libnotify's own dependencies.
        out = reinterpret_cast<Fn>(dlsym(handle, name));
        if (out == nullptr) {
            why = std::string("libnotify has no ") + name;
        }
        return out != nullptr;
    }
};

bool DesktopNotifier::SessionBusPresent() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    // systemd's user bus, which GLib finds without the variable.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With an error code, a directory that cannot be read counts as no bus instead of throwing.
    std::error_code ec;
    return runtime != nullptr && *runtime != '\0' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Library is complete only in this file, and code that may have to destroy one must see its
// definition.
DesktopNotifier::DesktopNotifier() = default;

DesktopNotifier::~DesktopNotifier() {
    // initialised_ is set only after lib_ is filled, so the pointer needs no check of its own.
    if (initialised_) {
        lib_->uninit();
    }
}

bool DesktopNotifier::Start() {
    if (!SessionBusPresent()) {
        if (!failed_) {
            Log("<NOTIFY> No D-Bus session: reminders go to the log");
            failed_ = true;
        }
        return false;
    }
    if (!lib_) {
        auto lib = std::make_unique<Library>();
        std::string why;
        if (!lib->Open(why)) {
            if (!failed_) {
                LogWarning("<NOTIFY> Desktop notifications are not available: ", why);
                failed_ = true;
            }
            return false;
        }
        // Stored only once every function was found, so a non-null lib_ can be called without
        // checking its pointers. If init then fails, the next attempt skips the loading.
        lib_ = std::move(lib);
    }
    // The temporary string supplies the terminating null and lives until the call returns.
    if (!lib_->init(std::string(Application::kProductName).c_str())) {
        if (!failed_) {
            LogWarning("<NOTIFY> The desktop notification service cannot be reached");
            failed_ = true;
        }
        return false;
    }
    initialised_ = true;
    return true;
}

bool DesktopNotifier::Show(const ShownNotification& n) {
    if (!initialised_ && !Start()) {
        return false;
    }
    // The caller owns this object and must drop it with unref below, whether or not it was shown.
    // A null icon means none.
    NotifyNotification* shown =
        lib_->create(n.title.c_str(), n.text.c_str(),
                     n.smallIconFile.empty() ? nullptr : n.smallIconFile.c_str());
    // Urgency and hints are sent along by show, so they have to be set before it.
    lib_->setUrgency(shown, UrgencyFor(n.importance));
    if (!n.largeIconFile.empty()) {
        lib_->setHint(shown, "image-path", n.largeIconFile.c_str());
    }
    // GLib requires the error pointer to be null before the call.
    GError* error = nullptr;
    const bool ok = lib_->show(shown, &error) != FALSE;
    if (!ok) {
        LogWarning("<NOTIFY> The desktop did not show \"", n.title,
                   "\": ", error != nullptr ? error->message : "unknown error");
        // Frees the error, so it must come after the message is logged.
        lib_->clearError(&error);
    }
    // Releases only the local object; the notification stays on the desktop.
    lib_->unref(shown);
    return ok;
}

}  // namespace rv

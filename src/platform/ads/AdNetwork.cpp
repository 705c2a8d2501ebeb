/*
 * Carries ad events from whatever thread the SDK calls back on to handlers on the main thread.
 * Post only appends to a queue under a mutex; once per frame AfterUpdate takes the whole queue and
 * hands each event, in order, to the subscribers. The subscriber list has no lock, so subscribing,
 * unsubscribing and delivering belong on the main thread. The base class also keeps track of the
 * current network, which Current returns.
 */
#include "platform/ads/AdNetwork.h"

#include <algorithm>

namespace rv {
namespace {

AdNetwork* g_current = nullptr;

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind without a name here. The results are string literals: callers may keep the pointer and
// must not free it.
const char* AdEventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::InitializationCompleted:
            return "InitializationCompleted";
        case AdEventKind::RewardedOpened:
            return "RewardedOpened";
        case AdEventKind::RewardedClosed:
            return "RewardedClosed";
        case AdEventKind::RewardedStarted:
            return "RewardedStarted";
        case AdEventKind::RewardedEnded:
            return "RewardedEnded";
        case AdEventKind::RewardedAvailabilityChanged:
            return "RewardedAvailabilityChanged";
        case AdEventKind::RewardedRewarded:
            return "RewardedRewarded";
        case AdEventKind::RewardedShowFailed:
            return "RewardedShowFailed";
        case AdEventKind::RewardedClicked:
            return "RewardedClicked";
        case AdEventKind::RewardedAdAvailable:
            return "RewardedAdAvailable";
        case AdEventKind::RewardedDemandOpened:
            return "RewardedDemandOpened";
        case AdEventKind::RewardedDemandClosed:
            return "RewardedDemandClosed";
        case AdEventKind::RewardedDemandLoaded:
            return "RewardedDemandLoaded";
        case AdEventKind::RewardedDemandRewarded:
            return "RewardedDemandRewarded";
        case AdEventKind::RewardedDemandClicked:
            return "RewardedDemandClicked";
        case AdEventKind::RewardedDemandLoadFailed:
            return "RewardedDemandLoadFailed";
        case AdEventKind::RewardedDemandShowFailed:
            return "RewardedDemandShowFailed";
        case AdEventKind::InterstitialReady:
            return "InterstitialReady";
        case AdEventKind::InterstitialLoadFailed:
            return "InterstitialLoadFailed";
        case AdEventKind::InterstitialShowSucceeded:
            return "InterstitialShowSucceeded";
        case AdEventKind::InterstitialShowFailed:
            return "InterstitialShowFailed";
        case AdEventKind::InterstitialClicked:
            return "InterstitialClicked";
        case AdEventKind::InterstitialOpened:
            return "InterstitialOpened";
        case AdEventKind::InterstitialClosed:
            return "InterstitialClosed";
        case AdEventKind::InterstitialDemandReady:
            return "InterstitialDemandReady";
        case AdEventKind::InterstitialDemandClicked:
            return "InterstitialDemandClicked";
        case AdEventKind::InterstitialDemandOpened:
            return "InterstitialDemandOpened";
        case AdEventKind::InterstitialDemandClosed:
            return "InterstitialDemandClosed";
        case AdEventKind::InterstitialDemandLoadFailed:
            return "InterstitialDemandLoadFailed";
        case AdEventKind::InterstitialDemandShowFailed:
            return "InterstitialDemandShowFailed";
        case AdEventKind::BannerLoaded:
            return "BannerLoaded";
        case AdEventKind::BannerLoadFailed:
            return "BannerLoadFailed";
        case AdEventKind::BannerClicked:
            return "BannerClicked";
        case AdEventKind::BannerScreenPresented:
            return "BannerScreenPresented";
        case AdEventKind::BannerScreenDismissed:
            return "BannerScreenDismissed";
        case AdEventKind::BannerLeftApplication:
            return "BannerLeftApplication";
        case AdEventKind::OfferwallOpened:
            return "OfferwallOpened";
        case AdEventKind::OfferwallClosed:
            return "OfferwallClosed";
        case AdEventKind::OfferwallShowFailed:
            return "OfferwallShowFailed";
        case AdEventKind::OfferwallCredited:
            return "OfferwallCredited";
        case AdEventKind::OfferwallCreditsFailed:
            return "OfferwallCreditsFailed";
        case AdEventKind::OfferwallAvailabilityChanged:
            return "OfferwallAvailabilityChanged";
        case AdEventKind::ImpressionSucceeded:
            return "ImpressionSucceeded";
        case AdEventKind::ImpressionDataReady:
            return "ImpressionDataReady";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

// A new network takes over as the current one and remembers the one it replaced, so that its
// destructor can put it back. Nested networks therefore have to end in the reverse order of their
// creation.
AdNetwork::AdNetwork() : previous_(g_current) {
    g_current = this;
}

AdNetwork::~AdNetwork() {
    // A network that has since been replaced leaves the newer one in place.
    if (g_current == this) {
        g_current = previous_;
    }
}

AdNetwork* AdNetwork::Current() {
    return g_current;
}

int AdNetwork::Subscribe(Handler handler) {
    // Ids count up from 1 and are not reused, so a late Unsubscribe with an old id cannot remove
    // someone else's handler.
    const int id = nextId_++;
    subscribers_.push_back({id, std::move(handler)});
    return id;
}

void AdNetwork::Unsubscribe(int id) {
    // An unknown or already removed id matches nothing and is ignored. Erasing here would shift
    // later entries under the index loop in DeliverEvents, and one of them would miss the event.
    for (auto& s : subscribers_) {
        if (s.id == id) {
            s.handler = nullptr;  // compacted after the delivery that may be walking the list
        }
    }
}

void AdNetwork::Post(AdEvent event) {
    // The lock guards the queue alone and is held just for the append, so an SDK thread never
    // waits for a handler to finish.
    const std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(event));
}

void AdNetwork::DeliverEvents() {
    std::vector<AdEvent> due;
    {
        const std::lock_guard lock(queueMutex_);
        // Swapping empties the queue in one short step and releases the lock before any handler
        // runs. A handler can then call Post without deadlocking on the mutex. If it posts C while
        // A and B are being delivered, C lands in the fresh queue and goes out with the next
        // delivery.
        due.swap(queue_);
    }
    for (const AdEvent& event : due) {
        // By index: a handler may subscribe another, which joins at the end.
        for (size_t i = 0; i < subscribers_.size(); ++i) {
            // Checked for each event, so a handler removed during an earlier event, or by an
            // earlier subscriber during this one, is skipped.
            if (subscribers_[i].handler) {
                // Calls a copy, because the handler may change the list while it runs: a Subscribe
                // can reallocate the vector, and unsubscribing itself clears the stored function.
                // Either would destroy the callable in the middle of its own call.
                const Handler call = subscribers_[i].handler;
                call(event);
            }
        }
    }
    // With the walk over, entries can move, so the ones cleared by Unsubscribe are dropped here.
    // This also runs when no events were due.
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.handler; });
}

void AdNetwork::AfterUpdate() {
    DeliverEvents();
}

}  // namespace rv

/*
 * Forwards each level event to the analytics service as a named event with integer parameters, and
 * passes starts, completions and failures on to the publisher SDK as well. The two targets are
 * looked up at every call and either may be absent, in which case its half is left out. The log
 * line is written regardless.
 */
#include "services/AnalyticsCentral.h"

#include "match/Raravedu.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <functional>

namespace rv {
namespace {

// With no current service the event is dropped, not queued.
void Send(std::string_view name, const std::vector<AnalyticsParameter>& parameters,
          std::string_view note = {}) {
    if (AnalyticsService* service = AnalyticsService::Current()) {
        service->CustomEvent(name, parameters, note);
    }
}

// The publisher's completion callbacks do nothing; one of each kind is made
// on first use and reused.
const std::function<void()>& StartedDone() {
    // The static is built once and returned by reference, so the callback stays alive for the
    // whole run.
    static const std::function<void()> done = [] {};
    return done;
}
const std::function<void()>& CompletedDone() {
    static const std::function<void()> done = [] {};
    return done;
}
const std::function<void()>& FailedDone() {
    static const std::function<void()> done = [] {};
    return done;
}

// A completion reported while the scene's match is not won is a skip.
bool MatchWon(Scene* scene) {
    // With no scene or no match controller the completion counts as won, so it gets no "skip"
    // note.
    const Raravedu* control = scene ? scene->FindObjectOfType<Raravedu>() : nullptr;
    return !control || control->mode == Raravedu::Mode::finished;
}

}  // namespace

void AnalyticsCentral::Start() {
    if (AnalyticsService* service = AnalyticsService::Current()) {
        service->StartGameAnalytics();
    }
    // Surviving scene loads is requested only here, so changing dontDestroy after Start has no
    // effect.
    if (dontDestroy) {
        gameObject()->scene()->DontDestroyOnLoad(gameObject());
    }
}

void AnalyticsCentral::EventStartMap(int map) {
    Send("StartMap", {{"Map", map}});
    Log("<ANALY> StartMap: ", map);
    if (PublisherSdk* sdk = PublisherSdk::Api()) {
        sdk->NotifyLevelStarted(map, StartedDone());
    }
}

void AnalyticsCentral::EventCompleteMap(int map, int scoreLevel, int secondsUsed) {
    // The match mode is read at the moment of the report, so a win must already have set it to
    // finished; otherwise the event is noted "skip".
    const bool won = MatchWon(gameObject()->scene());
    Send("FinishMap", {{"Map", map}, {"Score", scoreLevel}, {"Seconds", secondsUsed}},
         won ? "" : "skip");
    Log("<ANALY> FinishMap: ", map, " Score: ", scoreLevel);
    if (PublisherSdk* sdk = PublisherSdk::Api()) {
        sdk->NotifyLevelCompleted(map, CompletedDone());
    }
}

void AnalyticsCentral::EventFailedMap(int map, int type, int secondsUsed) {
    Send("FailedMap", {{"Map", map}, {"EndType", type}, {"Seconds", secondsUsed}});
    Log("<ANALY> FailedMap: ", map, " EndType: ", type);
    if (PublisherSdk* sdk = PublisherSdk::Api()) {
        sdk->NotifyLevelFailed(map, FailedDone());
    }
}

// Goes to the analytics service alone; the publisher SDK is not told.
void AnalyticsCentral::EventSkipMap(int map, int segundos) {
    Send("SkipMap", {{"Map", map}, {"Time", segundos}});
    Log("<ANALY> SkipMap: ", map);
}

void AnalyticsCentral::EventGameEnd(int map) {
    Send("GameEnd", {{"Map", map}});
    Log("<ANALY> GameEnd: ", map);
}

}  // namespace rv

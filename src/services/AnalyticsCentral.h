// The level reporter. The match controller and the screen controller call it
// when a map starts, is completed, is failed and when the last map has been
// completed; each report goes to the engine's analytics service as a custom
// event with integer parameters (in the order below) and, for start,
// completion and failure, to the publisher SDK's level notifications.
//
//   StartMap   Map                    level started
//   FinishMap  Map, Score, Seconds    level completed
//   FailedMap  Map, EndType, Seconds  level failed (1 balls, 2 time, 3 knocked out)
//   SkipMap    Map, Time              (no caller in the game)
//   GameEnd    Map
//
// A skipped map is reported as completed with score 1000; the stored copy
// of such a report is noted "skip" (the match had not been won) so the
// analytics report can tell skips from wins. With dontDestroy the reporter
// survives scene loads.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class AnalyticsCentral : public Component {
public:
    bool dontDestroy = true;

    void Start() override;

    void EventStartMap(int map);
    void EventCompleteMap(int map, int scoreLevel, int secondsUsed);
    void EventFailedMap(int map, int type, int secondsUsed);
    void EventSkipMap(int map, int segundos);
    void EventGameEnd(int map);
};

}  // namespace rv

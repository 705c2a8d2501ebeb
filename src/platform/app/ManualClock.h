// A clock that only moves when told, in a zone with a fixed UTC offset.
// Tests and the scene harness use it in place of SystemClock.
#pragma once

#include "platform/app/Clock.h"

namespace rv {

class ManualClock final : public Clock {
public:
    explicit ManualClock(UtcDateTime start = UtcDateTime{},
                         std::chrono::seconds utcOffset = std::chrono::seconds{0})
        : now_(start), offset_(utcOffset) {}

    [[nodiscard]] UtcDateTime UtcNow() const override { return now_; }
    [[nodiscard]] std::chrono::seconds UtcOffsetAt(UtcDateTime) const override { return offset_; }

    void Set(UtcDateTime now) { now_ = now; }
    // Sets the clock so that Now() reads `local`.
    void SetLocal(LocalDateTime local) { now_ = UtcDateTime{local.time_since_epoch() - offset_}; }
    // Moves the clock; a negative span sets it back, as a user can.
    void Advance(Ticks span) { now_ += span; }
    void SetUtcOffset(std::chrono::seconds offset) { offset_ = offset; }

private:
    UtcDateTime now_;
    std::chrono::seconds offset_;
};

}  // namespace rv

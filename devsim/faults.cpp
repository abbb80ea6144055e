// Fault rules: matching and counting, gates for held calls, and the timing of delays.
#include "devsim/faults.h"

#include "platform/sync.h"
#include "platform/timeclock.h"

#include <chrono>

namespace devsim {

// Decides which fault rule applies to a call and carries out its timing. FaultSet::fire walks the
// rules in the order they were added and copies the first one that fires; applyTiming delays the
// caller and then holds it at the rule's gate. One condition variable serves a gate both ways,
// waking held calls on open and awaitHeld on an arrival.
void Gate::open() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = true;
    changed_.notify_all();
}

void Gate::pass() {
    std::unique_lock<std::mutex> hold(mutex_);
    ++held_;
    changed_.notify_all();
    changed_.wait(hold, [this] { return open_; });
    --held_;
}

bool Gate::awaitHeld(size_t n, uint32_t realTimeoutMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(realTimeoutMs), [this, n] { return held_ >= n; });
}

size_t Gate::held() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return held_;
}

bool FaultRule::fires(Op op, const FaultSite& site) {
    if (op != op_ || (object_ && *object_ != site.object) || (attribute_ && *attribute_ != site.attribute) ||
        (method_ && *method_ != site.method) || (binding_ && *binding_ != site.binding) || batch_ != site.batch) {
        return false;
    }
    ++matches_;
    // The match is counted even when the rule does not fire: with nth 2 and times 1, the second
    // match fires, and the first and third do not.
    if (matches_ < nth_ || (times_ != 0 && fired_ >= times_)) {
        return false;
    }
    ++fired_;
    return true;
}

FaultRule& FaultSet::add(Op op) { return rules_.emplace_back(op); }

std::optional<FaultRule> FaultSet::fire(Op op, const FaultSite& site) {
    for (FaultRule& rule : rules_) {
        // Rules after the one that fires do not count this call.
        if (rule.fires(op, site)) {
            return rule;
        }
    }
    return std::nullopt;
}

void FaultSet::clear() { rules_.clear(); }

void applyTiming(const FaultRule& rule) {
    if (rule.delayMs() != 0) {
        if (platform::TestClockOn()) {
            platform::TestClockAdvance(rule.delayMs());
        } else {
            platform::SleepMs(rule.delayMs());
        }
    }
    if (Gate* gate = rule.gate()) {
        gate->pass();
    }
}

}  // namespace devsim

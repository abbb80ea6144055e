// The frame of both plug-ins' idle procedures: the tick clock, its timers and the test that a poll is due,
// the atomic taking of the pending-event bits the event sinks set, the gate that lets one idle pass run on
// a context at a time, the runner of the pass's steps with its rule for failures, and the event ticket
// handed to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "krvsrvc/krvsrvc.h"

namespace plugin {

// The plug-ins' tick: the 64-bit millisecond clock divided by 16 (about 1/60 s), so no timer wraps.
uint64_t NowTicks();
// True when more than interval ticks passed since stamp (now > stamp + interval, computed without
// overflow); a stamp in the future is never due.
constexpr bool TimerDue(uint64_t now, uint64_t stamp, uint64_t interval) {
    return now > stamp && now - stamp > interval;
}

// True when a poll is due at tick now: flags hold one of its requested bits, and more than its own
// interval passed since stamp (the renewal interval instead while flags hold one of its subscribed bits:
// the device then sends the events itself). A due poll's stamp becomes now.
inline bool PollDue(uint32_t flags, uint32_t requested, uint32_t subscribed, uint64_t renewal, uint64_t interval,
                    uint64_t now, uint64_t& stamp) {
    if ((flags & requested) == 0 || !TimerDue(now, stamp, (flags & subscribed) != 0 ? renewal : interval)) {
        return false;
    }
    stamp = now;
    return true;
}

// Clears the bits in pending and answers which of them were set, in one step: a bit the sink sets
// meanwhile is either taken now or stays for the next pass, never lost.
inline uint32_t TakePending(std::atomic<uint32_t>& pending, uint32_t bits) {
    return pending.fetch_and(~bits, std::memory_order_acq_rel) & bits;
}

// A gate held by one thread at a time, entered again by the thread that holds it (the host may call
// the plug-in from inside its event callback). It lives in zero-filled blocks: zero is open.
class IdleGate {
public:
    // Waits for the gate.
    void Enter();
    // Enters when the gate is open or held by this thread; false, not entered, when another holds it.
    bool TryEnter();
    void Leave();

private:
    std::atomic<uintptr_t> owner_;
    uint32_t depth_;  // written by the owner only
};

class IdleGateHold {
public:
    // Waits for the gate (wait) or only tries it; entered() says which came of it.
    IdleGateHold(IdleGate& gate, bool wait) : gate_(gate), entered_(wait ? (gate.Enter(), true) : gate.TryEnter()) {}
    ~IdleGateHold() {
        if (entered_) {
            gate_.Leave();
        }
    }
    IdleGateHold(const IdleGateHold&) = delete;
    IdleGateHold& operator=(const IdleGateHold&) = delete;
    bool entered() const { return entered_; }

private:
    IdleGate& gate_;
    bool entered_;
};

// Device results of a busy device, which an idle pass swallows.
inline constexpr intptr_t kBusyFirst = 16000;
inline constexpr intptr_t kBusyLast = 16009;
// The detail code of a session whose device stopped answering.
inline constexpr uint32_t kDetailLost = 1003;

// The steps of one idle pass: each runs only while every step before it answered 0 (folded), and adds
// the event bits it raised.
class IdleSteps {
public:
    // step(events) answers its folded result and may OR bits into events.
    template <class Step>
    void Run(Step&& step) {
        if (error_ == 0) {
            error_ = step(events_);
        }
    }
    // Ends the steps. A busy device's result (16000-16009) is swallowed and the bits collected so far
    // stay; any other error calls markLost() and leaves exactly lostBits. The pass's result so far.
    template <class MarkLost>
    intptr_t Settle(uint32_t lostBits, MarkLost&& markLost) {
        if (error_ == 0 || (error_ >= kBusyFirst && error_ <= kBusyLast)) {
            return 0;
        }
        markLost();
        events_ = lostBits;
        return error_;
    }
    uint32_t events() const { return events_; }
    void Raise(uint32_t bits) { events_ |= bits; }

private:
    uint32_t events_ = 0;
    intptr_t error_ = 0;
};

// One event kind of the event ticket: its bit, the key of its item, and which of the caller's values the
// item carries as an SInt32 (kNoValue: a tri-state "UNKNOWN").
struct EventBitKey {
    static constexpr int kNoValue = -1;
    uint32_t bit;
    const char* key;
    int value = kNoValue;
};
// Makes the event ticket (a new job ticket with an item for each of the bits set, in the table's order:
// a tri-state "UNKNOWN", or the SInt32 values[row.value]) and, once the last item was written, hands it
// to the block's dispatch with the handle; the ticket is disposed afterwards whatever happened. The
// dispatch's result; 0 with nothing made for no bits; -50 for a null block or dispatch, or a row naming
// a value past values; the ticket engine's code (-108 among them) when the ticket or an item could not be
// made (nothing dispatched).
intptr_t DeliverEventTicket(const IdleCallBackBlock* block, KRV_HANDLE handle, uint32_t bits,
                            std::span<const EventBitKey> table, std::span<const int32_t> values = {});

}  // namespace plugin

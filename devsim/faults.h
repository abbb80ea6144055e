// Faults injected into the simulated network: a rule names an op, narrows where it applies (object,
// attribute, method, binding, the n-th match, how many times) and says what happens instead. Each op
// asks for the rule that fires on it and applies the parts it understands.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "devsim/request_log.h"

namespace devsim {

// A gate that held calls (or callbacks) wait at until the test opens it.
class Gate {
public:
    // Opens the gate: every held call goes on, and later ones pass.
    void open();
    // Blocks the calling thread until the gate is open.
    void pass();
    // Blocks the test until n calls are held at the gate; false after realTimeoutMs (a guard).
    bool awaitHeld(size_t n, uint32_t realTimeoutMs = 10000);
    size_t held() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    size_t held_ = 0;
};

// Fields whose value a fault can misstate.
enum class Field { DataLength, ItemLength, EventDataLength, Count, Announced };

// What identifies one call for the rules' narrowing; `batch` numbers the batches of records one
// AcquireRecords2 queues (from 1; 0 for the call itself and every other op). For Get2, object and
// attribute are the first of the request's.
struct FaultSite {
    uint32_t object = 0;
    uint16_t attribute = 0;
    uint16_t method = 0;
    uint64_t binding = 0;
    uint16_t batch = 0;
};

// One rule. Its setters return the rule, so a test writes it in one line:
//   dev.on(Op::Echo).nth(2).answer({'y', 'e', 's'});
class FaultRule {
public:
    explicit FaultRule(Op op) : op_(op) {}

    // Where.
    FaultRule& object(uint32_t handle) { object_ = handle; return *this; }
    FaultRule& attr(uint16_t id) { attribute_ = id; return *this; }
    FaultRule& method(uint16_t id) { method_ = id; return *this; }
    FaultRule& binding(uint64_t handle) { binding_ = handle; return *this; }
    // Only the n-th records batch of an AcquireRecords2 (a rule without it applies to the call).
    FaultRule& batch(uint16_t n) { batch_ = n; return *this; }
    FaultRule& nth(unsigned n) { nth_ = n; return *this; }        // fires from the n-th match on
    FaultRule& times(unsigned k) { times_ = k; return *this; }    // fires k times (default once)
    FaultRule& always() { times_ = 0; return *this; }

    // Then.
    FaultRule& status(uint16_t s) { status_ = s; return *this; }                  // answer s, no processing
    FaultRule& statusWithData(uint16_t s) { statusWithData_ = s; return *this; }  // process, report s
    FaultRule& answer(std::vector<uint8_t> bytes) { answer_ = std::move(bytes); return *this; }
    FaultRule& lieLength(Field field, int32_t delta) { lieField_ = field; lieDelta_ = delta; return *this; }
    FaultRule& ignoreMaxSize() { ignoreMaxSize_ = true; return *this; }
    FaultRule& alwaysMore() { alwaysMore_ = true; return *this; }
    FaultRule& noData() { noData_ = true; return *this; }
    FaultRule& delay(uint32_t ms) { delayMs_ = ms; return *this; }
    FaultRule& hold(Gate& gate) { gate_ = &gate; return *this; }
    FaultRule& dropCallback() { dropCallback_ = true; return *this; }
    FaultRule& lateCallback(uint32_t ms) { lateCallbackMs_ = ms; return *this; }
    FaultRule& duplicateCallback() { duplicateCallback_ = true; return *this; }
    FaultRule& callbackStatus(uint16_t s) { callbackStatus_ = s; return *this; }

    // Read by the ops.
    Op op() const { return op_; }
    std::optional<uint16_t> statusOverride() const { return status_; }
    std::optional<uint16_t> reportedStatus() const { return statusWithData_; }
    const std::optional<std::vector<uint8_t>>& answerBytes() const { return answer_; }
    std::optional<Field> lieField() const { return lieField_; }
    int32_t lieDelta() const { return lieDelta_; }
    bool ignoresMaxSize() const { return ignoreMaxSize_; }
    bool saysAlwaysMore() const { return alwaysMore_; }
    bool givesNoData() const { return noData_; }
    uint32_t delayMs() const { return delayMs_; }
    Gate* gate() const { return gate_; }
    bool dropsCallback() const { return dropCallback_; }
    std::optional<uint32_t> lateCallbackMs() const { return lateCallbackMs_; }
    bool duplicatesCallback() const { return duplicateCallback_; }
    std::optional<uint16_t> callbackStatusOverride() const { return callbackStatus_; }

    // True when the rule applies to this call; counts the match and the firing.
    bool fires(Op op, const FaultSite& site);
    unsigned fired() const { return fired_; }

private:
    Op op_;
    std::optional<uint32_t> object_;
    std::optional<uint16_t> attribute_;
    std::optional<uint16_t> method_;
    std::optional<uint64_t> binding_;
    uint16_t batch_ = 0;
    unsigned nth_ = 1;
    unsigned times_ = 1;
    unsigned matches_ = 0;
    unsigned fired_ = 0;

    std::optional<uint16_t> status_;
    std::optional<uint16_t> statusWithData_;
    std::optional<std::vector<uint8_t>> answer_;
    std::optional<Field> lieField_;
    int32_t lieDelta_ = 0;
    bool ignoreMaxSize_ = false;
    bool alwaysMore_ = false;
    bool noData_ = false;
    uint32_t delayMs_ = 0;
    Gate* gate_ = nullptr;
    bool dropCallback_ = false;
    std::optional<uint32_t> lateCallbackMs_;
    bool duplicateCallback_ = false;
    std::optional<uint16_t> callbackStatus_;
};

// The rules of one device (or of the network as a whole). Rules live until the network is reset, so the
// references `add` hands out stay valid while a test runs.
class FaultSet {
public:
    FaultRule& add(Op op);
    // A copy of the first rule that fires on this call, if any.
    std::optional<FaultRule> fire(Op op, const FaultSite& site);
    void clear();

private:
    std::list<FaultRule> rules_;
};

// Applies the timing parts of a fired rule outside every lock: the delay (the test clock advances;
// without it the call sleeps), then the hold.
void applyTiming(const FaultRule& rule);

}  // namespace devsim

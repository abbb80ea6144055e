// The request log: appended under its own lock by the client's calls and the callback thread.
#include "devsim/request_log.h"

#include "platform/thread.h"
#include "platform/timeclock.h"

#include <array>

namespace devsim {

namespace {

// Keeps the calls of the simulated network in memory and answers questions about them. record
// stamps a call and appends it under the mutex; the readers take the same mutex and hand back
// copies, so a result stays valid while other threads go on recording. The PrintTo overloads turn
// one line or a whole log into text through opName. This table is indexed by the op's number, so a
// new name goes at the same place as its enumerator; a forgotten one would still compile, shift
// the names after it and leave a null pointer at the end.
constexpr std::array<const char*, static_cast<size_t>(Op::Unsupported) + 1> kOpNames = {
    "Initialize", "Terminate", "Bind", "Unbind", "GetEPAddress",
    "Echo", "Get", "Set", "Set2", "ExecuteMethod",
    "List", "ListFiles", "ListJobs", "ListObjects", "ListObjects2", "ListAttributes", "ListEx", "GetListElement",
    "SetListElement", "ListHandleAttributes", "ListObjectAttributes", "Get2",
    "Reserve", "Unreserve", "AcquireRecords2",
    "DeleteFiles", "ReplaceFiles", "CancelJob", "Delete", "PauseJob", "ResumeJob", "PromoteJob", "InterruptJob",
    "Disable", "Enable", "Reset", "CheckUserPassword", "CheckFileBoxPassword", "ChangeFileBoxPassword",
    "ExecuteFile2",
    "SubscribeEvent", "SubscribeEvent2", "UnsubscribeEvent", "UnsubscribeEvent2", "DiscoverAsync",
    "Callback", "TestCallback", "Unsupported",
};

}  // namespace

const char* opName(Op op) {
    const auto index = static_cast<size_t>(op);
    return index < kOpNames.size() ? kOpNames[index] : "?";
}

std::ostream& operator<<(std::ostream& out, Op op) { return out << opName(op); }

void PrintTo(const LoggedCall& call, std::ostream* out) {
    *out << "#" << call.sequence << " @" << call.clockMs << "ms " << opName(call.op);
    if (call.op == Op::Callback) {
        *out << "(" << opName(call.callbackOf) << ")";
    }
    *out << " binding=" << call.binding << " device=" << call.device << " status=" << call.status;
    // The uint8_t fields go through unsigned because a stream would print them as characters, not
    // numbers.
    if (call.op == Op::Bind) {
        *out << " type=" << call.addressType() << " params=" << call.timeoutMs << "/" << unsigned(call.retries) << "/"
             << call.intervalMs << "/" << unsigned(call.fromPrinterAddress);
    }
    if (call.count != 0) {
        *out << " count=" << call.count;
    }
    if (!call.bytes.empty()) {
        *out << " bytes=" << call.bytes.size();
    }
}

void PrintTo(const RequestLog& log, std::ostream* out) {
    // entries returns a copy, so the mutex is free again while the lines are written.
    for (const LoggedCall& call : log.entries()) {
        PrintTo(call, out);
        *out << "\n";
    }
}

void RequestLog::record(LoggedCall call) {
    call.clockMs = platform::NowMs();
    call.thread = platform::CurrentThreadId();
    std::lock_guard<std::mutex> hold(mutex_);
    call.sequence = ++sequence_;
    try {
        if (calls_.size() >= kKeptCalls) {
            calls_.pop_front();
        }
        calls_.push_back(std::move(call));
    } catch (const std::bad_alloc&) {
        // The log is for tests; a line that cannot be kept is dropped.
    }
}

void RequestLog::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    // sequence_ runs on: after three calls and a clear, the next call is number 4.
    calls_.clear();
}

std::vector<Op> RequestLog::ops(bool withEndpoint) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Op> ops;
    for (const LoggedCall& call : calls_) {
        if (withEndpoint || call.op != Op::GetEPAddress) {
            ops.push_back(call.op);
        }
    }
    return ops;
}

size_t RequestLog::count(Op op) const {
    std::lock_guard<std::mutex> hold(mutex_);
    size_t n = 0;
    for (const LoggedCall& call : calls_) {
        n += call.op == op ? 1 : 0;
    }
    return n;
}

std::optional<LoggedCall> RequestLog::last(Op op) const {
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->op == op) {
            return *it;
        }
    }
    return std::nullopt;
}

// keep runs with the mutex held, so it must not call back into this log: std::mutex is not
// recursive.
std::vector<LoggedCall> RequestLog::filter(const std::function<bool(const LoggedCall&)>& keep) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<LoggedCall> kept;
    for (const LoggedCall& call : calls_) {
        if (keep(call)) {
            kept.push_back(call);
        }
    }
    return kept;
}

std::vector<LoggedCall> RequestLog::entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::vector<LoggedCall>(calls_.begin(), calls_.end());
}

}  // namespace devsim

// The request log of the simulated network: every client call and every callback, in order, with what
// the request carried, for tests to assert on and for gtest to print when an assertion fails.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace devsim {

// Every call of the client, and the callbacks it delivers.
enum class Op : uint16_t {
    Initialize, Terminate, Bind, Unbind, GetEPAddress,
    Echo, Get, Set, Set2, ExecuteMethod,
    List, ListFiles, ListJobs, ListObjects, ListObjects2, ListAttributes, ListEx, GetListElement,
    SetListElement, ListHandleAttributes, ListObjectAttributes, Get2,
    Reserve, Unreserve, AcquireRecords2,
    DeleteFiles, ReplaceFiles, CancelJob, Delete, PauseJob, ResumeJob, PromoteJob, InterruptJob,
    Disable, Enable, Reset, CheckUserPassword, CheckFileBoxPassword, ChangeFileBoxPassword, ExecuteFile2,
    SubscribeEvent, SubscribeEvent2, UnsubscribeEvent, UnsubscribeEvent2, DiscoverAsync,
    Callback,  // a callback run on the callback thread (the entry's `callbackOf` names its kind)
    TestCallback,
    Unsupported,  // a request of an operation the devices do not carry out
};

// The name of an op, as the log prints it.
const char* opName(Op op);

// One line of the log. Fields a call does not carry stay zero or empty.
struct LoggedCall {
    uint64_t sequence = 0;
    uint64_t clockMs = 0;
    uint64_t thread = 0;
    Op op = Op::Initialize;
    Op callbackOf = Op::Initialize;  // for Op::Callback: the call whose callback ran
    uint64_t binding = 0;
    int device = -1;                 // index of the device in the network; -1 for none
    uint16_t status = 0;
    uint32_t count = 0;              // callbacks: records or entries delivered

    // The decoded request.
    std::array<uint8_t, 32> address{};
    uint32_t timeoutMs = 0;
    uint8_t retries = 0;
    uint32_t intervalMs = 0;
    uint8_t fromPrinterAddress = 0;
    uint32_t object = 0;
    uint32_t cls = 0;
    std::vector<uint16_t> attributes;
    uint16_t method = 0;
    std::vector<uint8_t> bytes;      // Echo data, method parameters in device form
    uint16_t continuation = 0;
    uint8_t state = 0;
    uint16_t maxSize = 0;
    std::vector<uint32_t> handles;
    std::vector<uint16_t> eventIds;
    uint32_t lease = 0;

    uint16_t addressType() const { return static_cast<uint16_t>(address[0] | (address[1] << 8)); }
};

void PrintTo(const LoggedCall& call, std::ostream* out);

// The log keeps the last kKeptCalls calls: a host process that runs for long (or a test that makes many
// requests) does not grow it without end. Sequence numbers go on counting over the calls dropped.
class RequestLog {
public:
    static constexpr size_t kKeptCalls = 4096;

    // Appends a call, dropping the oldest beyond kKeptCalls; fills sequence, clock and thread.
    void record(LoggedCall call);
    void clear();

    // The ops in order; GetEPAddress (asked before every request) only when withEndpoint is set.
    std::vector<Op> ops(bool withEndpoint = false) const;
    size_t count(Op op) const;
    std::optional<LoggedCall> last(Op op) const;
    std::vector<LoggedCall> filter(const std::function<bool(const LoggedCall&)>& keep) const;
    std::vector<LoggedCall> entries() const;

private:
    mutable std::mutex mutex_;
    std::deque<LoggedCall> calls_;
    uint64_t sequence_ = 0;
};

void PrintTo(const RequestLog& log, std::ostream* out);
std::ostream& operator<<(std::ostream& out, Op op);

}  // namespace devsim

// The recording plug-in tables: one set of entries per version, writing into RecordingPlugIns.
#include "RecordingPlugIns.h"

#include <chrono>

#include "KRVSRVC/AdminExports.h"
#include "KRVSRVC/PlugInTables.h"
#include "platform/heap.h"

namespace {

// A context of the recording tables: a run-time heap block, so the failure walk and the leak checks see it.
struct RecordedContext {
    int version;
    // Drawn from NewContextId; ContextName prints it, so id 1 shows as "#1" in the recorded lines.
    int id;
};

RecordingPlugIns& R() { return RecordingPlugIns::Get(); }

// Texts are built by appending: g++ 12 warns wrongly (-Wrestrict) on a literal + std::string at -O2.
std::string Prefix(int version) {
    std::string prefix = "v";
    prefix += std::to_string(version);
    prefix += ' ';
    return prefix;
}

// The entries are plain function pointers with no object argument, so the version is compiled in:
// V picks both the "v1 " or "v2 " prefix and the row of Answers they reply from.
template <int V>
struct Entries {
    // Joins prefix, entry name, context and probe text: "v1 setEvent #1 stored" with a probe that
    // says "stored", "v1 setEvent #1" without one. The probe runs while the entry is being served,
    // so its text shows the library's state at that moment.
    static std::string Line(const char* what, void* context) {
        std::string line = Prefix(V) + what + " " + R().ContextName(context);
        const std::string probe = R().Probe();
        if (!probe.empty()) {
            line += " " + probe;
        }
        return line;
    }

    static KRV_STATUS Create(void** outContext, KRV_TICKET) {
        // Checked before anything is allocated: a set failure leaves outContext unwritten and uses
        // up no context number.
        const KRV_STATUS answer = R().Answers(V).create;
        if (answer != 0) {
            R().Record(Prefix(V) + "create fails");
            return answer;
        }
        auto* context = static_cast<RecordedContext*>(platform::HeapAllocZeroed(sizeof(RecordedContext)));
        if (!context) {
            R().Record(Prefix(V) + "create fails");
            // A failed allocation writes the same line as a set failure, but the code is fixed at
            // -108.
            return -108;
        }
        context->version = V;
        // Also raises the live count, so it has to follow the null check; otherwise a failed
        // create would count a context that doesn't exist.
        context->id = R().NewContextId();
        *outContext = context;
        R().Record(Prefix(V) + "create -> #" + std::to_string(context->id));
        return 0;
    }
    static KRV_STATUS Dispose(void* context) {
        // ContextName reads the id out of the block, so the line must be built before HeapFree.
        R().Record(Prefix(V) + "dispose " + R().ContextName(context));
        // Null is still recorded, as "dispose null", but frees nothing and leaves the live count
        // alone. A real block is freed whatever answer is set.
        if (context) {
            platform::HeapFree(context);
            R().ContextDisposed();
        }
        return R().Answers(V).dispose;
    }
    static KRV_STATUS Open(void* context, KRV_TICKET ticket, const PrinterAddress* address, intptr_t bind,
                           void* outValue) {
        R().OnOpen(address, ticket);
        // Gives for example "v1 open #1 bind 2"; " no out" is added when the caller passes no
        // place for the value.
        R().Record(Line("open", context) + " bind " + std::to_string(bind) + (outValue ? "" : " no out"));
        return R().Answers(V).open;
    }
    static KRV_STATUS Close(void* context) {
        R().Record(Line("close", context));
        return R().Answers(V).close;
    }
    static KRV_STATUS GetInfo(void* context, KRV_TICKET, KRV_TICKET) {
        R().Record(Line("get", context));
        // The line is recorded first, so a get held in the gate already shows in Calls.
        R().EnterGate();
        return R().Answers(V).get;
    }
    static KRV_STATUS SetInfo(void* context, KRV_TICKET, KRV_TICKET) {
        R().Record(Line("set", context));
        return R().Answers(V).set;
    }
    static KRV_STATUS Control(void* context, KRV_TICKET, KRV_TICKET) {
        R().Record(Line("control", context));
        return R().Answers(V).control;
    }
    static KRV_STATUS SetEvent(void* context, KRV_TICKET) {
        R().Record(Line("setEvent", context));
        return R().Answers(V).setEvent;
    }
    static KRV_STATUS ResetEvent(void* context) {
        R().Record(Line("resetEvent", context));
        return R().Answers(V).resetEvent;
    }
    static KRV_STATUS Idle(void* context, IdleCallBackBlock* block, KRV_HANDLE handle) {
        // A good block has three zero reserved words and krvAdminEventDispatch as its function;
        // anything else marks the line " bad block".
        const bool blockOk = block && block->reserved[0] == 0 && block->reserved[1] == 0 &&
                             block->reserved[2] == 0 && block->dispatch == &krvAdminEventDispatch;
        R().Record(Line("idle", context) + " handle " + std::to_string(handle) + (blockOk ? "" : " bad block"));
        // The dispatch runs inside the idle call, so the callback has finished before "dispatched"
        // is recorded. IdleEventTicket has released the lock by then, which lets the callback use
        // the recorder itself.
        if (KRV_TICKET ticket = R().IdleEventTicket(); ticket && block) {
            const KRV_STATUS dispatched = block->dispatch(handle, ticket);
            R().Record(Prefix(V) + "dispatched " + std::to_string(dispatched));
        }
        return R().Answers(V).idle;
    }
    // The three second-session entries have no field in Results and answer 0.
    static KRV_STATUS OpenSecond(void* context, KRV_TICKET, const PrinterAddress*, intptr_t) {
        R().Record(Line("openSecond", context));
        return 0;
    }
    static KRV_STATUS CheckSecond(void* context, void*, void*) {
        R().Record(Line("checkSecond", context));
        return 0;
    }
    static KRV_STATUS CloseSecond(void* context) {
        R().Record(Line("closeSecond", context));
        return 0;
    }

    // Filled by position: the version, then the 13 entries in the order of the table's fields.
    // Static storage keeps the pointers given out by Install valid.
    static constexpr ProtocolPlugInTable kTable = {V,      Create,  Dispose,  Open,       Close,
                                                   GetInfo, SetInfo, Control,  SetEvent,   ResetEvent,
                                                   Idle,    OpenSecond, CheckSecond, CloseSecond};
};

}  // namespace

RecordingPlugIns& RecordingPlugIns::Get() {
    // One shared instance, because the entries have no argument through which a recorder could
    // reach them.
    static RecordingPlugIns plugIns;
    return plugIns;
}

void RecordingPlugIns::Install() { krvPlugInTablesSetForTest(&Entries<1>::kTable, &Entries<2>::kTable); }

void RecordingPlugIns::Uninstall() { krvPlugInTablesSetForTest(nullptr, nullptr); }

// Leaves liveContexts_ as it is: contexts opened before a Reset are still disposed after it, and a
// zeroed count would then fall to -1.
void RecordingPlugIns::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
    results_[1] = Results{};
    results_[2] = Results{};
    probe_ = nullptr;
    idleEventTicket_ = nullptr;
    lastOpenPointer_ = nullptr;
    lastOpen_ = PrinterAddress{};
    lastOpenTicket_ = nullptr;
    // Numbering starts again at #1, so a context still open from before can share its number with
    // a new one.
    nextContextId_ = 1;
    gateClosed_ = false;
    inGate_ = 0;
}

std::vector<std::string> RecordingPlugIns::Calls() {
    std::lock_guard<std::mutex> guard(lock_);
    // A copy, so the caller can go through it while other threads go on recording.
    return calls_;
}

int RecordingPlugIns::LiveContexts() {
    std::lock_guard<std::mutex> guard(lock_);
    return liveContexts_;
}

void RecordingPlugIns::SetProbe(std::function<std::string()> probe) {
    std::lock_guard<std::mutex> guard(lock_);
    probe_ = std::move(probe);
}

void RecordingPlugIns::SetIdleEventTicket(KRV_TICKET ticket) {
    std::lock_guard<std::mutex> guard(lock_);
    idleEventTicket_ = ticket;
}

// Meant for comparing addresses; nothing here keeps the block alive. The bytes are in lastOpen_.
const PrinterAddress* RecordingPlugIns::LastOpenAddressPointer() {
    std::lock_guard<std::mutex> guard(lock_);
    return lastOpenPointer_;
}

PrinterAddress RecordingPlugIns::LastOpenAddress() {
    std::lock_guard<std::mutex> guard(lock_);
    return lastOpen_;
}

KRV_TICKET RecordingPlugIns::LastOpenTicket() {
    std::lock_guard<std::mutex> guard(lock_);
    return lastOpenTicket_;
}

void RecordingPlugIns::CloseGate() {
    std::lock_guard<std::mutex> guard(lock_);
    gateClosed_ = true;
}

bool RecordingPlugIns::WaitInGate() {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is tested before the first wait, so a get that reached the gate earlier is
    // seen too. Waiting releases the lock, which EnterGate needs to get in.
    return gateChanged_.wait_for(guard, std::chrono::seconds(30), [&] { return inGate_ > 0; });
}

void RecordingPlugIns::OpenGate() {
    std::lock_guard<std::mutex> guard(lock_);
    gateClosed_ = false;
    gateChanged_.notify_all();
}

std::string RecordingPlugIns::Probe() {
    // Copied under the lock and called outside it: a probe that used the recorder would otherwise
    // deadlock on the same non-recursive mutex.
    std::function<std::string()> probe;
    {
        std::lock_guard<std::mutex> guard(lock_);
        probe = probe_;
    }
    return probe ? probe() : std::string();
}

void RecordingPlugIns::Record(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(line);
}

// Takes no lock and casts blindly, so a non-null context must be a live block made by Create.
std::string RecordingPlugIns::ContextName(const void* context) {
    if (!context) {
        return "null";
    }
    std::string name = "#";
    name += std::to_string(static_cast<const RecordedContext*>(context)->id);
    return name;
}

int RecordingPlugIns::NewContextId() {
    std::lock_guard<std::mutex> guard(lock_);
    ++liveContexts_;
    return nextContextId_++;
}

void RecordingPlugIns::ContextDisposed() {
    std::lock_guard<std::mutex> guard(lock_);
    --liveContexts_;
}

void RecordingPlugIns::OnOpen(const PrinterAddress* address, KRV_TICKET ticket) {
    std::lock_guard<std::mutex> guard(lock_);
    lastOpenPointer_ = address;
    // The bytes are copied during the open, so a test can look at them after the caller's block is
    // gone.
    lastOpen_ = address ? *address : PrinterAddress{};
    lastOpenTicket_ = ticket;
}

void RecordingPlugIns::EnterGate() {
    std::unique_lock<std::mutex> guard(lock_);
    // An open gate lets the get through uncounted, so inGate_ counts waiting calls and WaitInGate
    // isn't woken by one that just passes.
    if (!gateClosed_) {
        return;
    }
    ++inGate_;
    // Wakes WaitInGate. Both directions share one condition variable, hence notify_all with a
    // condition on each side.
    gateChanged_.notify_all();
    // The lock is released while waiting, so other threads can still record, read Calls and open
    // the gate.
    gateChanged_.wait(guard, [&] { return !gateClosed_; });
    --inGate_;
}

KRV_TICKET RecordingPlugIns::IdleEventTicket() {
    std::lock_guard<std::mutex> guard(lock_);
    return idleEventTicket_;
}

// The idle frame: ticks, the gate and the event ticket.
#include "plugin_common/IdleFrame.h"

#include <thread>

#include "plist/ObjRuntime.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "platform/timeclock.h"

namespace plugin {
namespace {

constexpr unsigned kTickShift = 4;
constexpr intptr_t kBadParameter = -50;
constexpr intptr_t kOutOfMemory = -108;

// A token of the calling thread that is never 0: the address of a variable of its own.
uintptr_t ThisThread() {
    static thread_local const char token = 0;
    return reinterpret_cast<uintptr_t>(&token);
}

}  // namespace

uint64_t NowTicks() { return platform::NowMs() >> kTickShift; }

void IdleGate::Enter() {
    while (!TryEnter()) {
        std::this_thread::yield();
    }
}

bool IdleGate::TryEnter() {
    const uintptr_t me = ThisThread();
    if (owner_.load(std::memory_order_acquire) == me) {
        ++depth_;
        return true;
    }
    uintptr_t open = 0;
    if (!owner_.compare_exchange_strong(open, me, std::memory_order_acquire, std::memory_order_relaxed)) {
        return false;
    }
    depth_ = 1;
    return true;
}

void IdleGate::Leave() {
    if (--depth_ == 0) {
        owner_.store(0, std::memory_order_release);
    }
}

intptr_t DeliverEventTicket(const IdleCallBackBlock* block, KRV_HANDLE handle, uint32_t bits,
                            std::span<const EventBitKey> table, std::span<const int32_t> values) {
    if (bits == 0) {
        return 0;
    }
    if (!block || !block->dispatch) {
        return kBadParameter;
    }
    ObjHeader* type = ObjConstString(kTicketJobTicketType);
    if (!type) {
        return kOutOfMemory;
    }
    ObjHeader* ticket = nullptr;
    intptr_t result = TicketCreate(ObjDefaultAllocator(), type, &ticket);
    for (const EventBitKey& row : table) {
        if (result != 0) {
            break;
        }
        if ((bits & row.bit) == 0) {
            continue;
        }
        ObjHeader* key = ObjConstString(row.key);
        if (!key) {
            result = kOutOfMemory;
        } else if (row.value == EventBitKey::kNoValue) {
            result = TicketSetUnknown(ticket, key, kUnknownCodeTriState);
        } else if (row.value < 0 || static_cast<size_t>(row.value) >= values.size()) {
            result = kBadParameter;
        } else {
            result = TicketSetSInt32(ticket, key, values[static_cast<size_t>(row.value)]);
        }
    }
    if (result == 0) {
        result = block->dispatch(handle, ticket);
    }
    if (ticket) {
        TicketDispose(ticket);
    }
    return result;
}

}  // namespace plugin

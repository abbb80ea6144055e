// Stand-in for the sibling port library. Start and stop keep a count of their own; the enumerations
// answer from the platform spooler. A test can make the start or the enumerations fail.
#include "siblings/krvsys6/krvsys6.h"

#include <atomic>
#include <climits>

namespace {
std::atomic<int> gStarted{0};
std::atomic<bool> gFailInitialize{false};
std::atomic<uint32_t> gFailEnumerations{0};

constexpr uint32_t kErrorBits = 0xFFF;

// A failure result: negative, with the error in the low 12 bits.
intptr_t Failure(uint32_t error) {
    return static_cast<intptr_t>(INT32_MIN | static_cast<int32_t>(error & kErrorBits));
}

template <typename Enumerate>
intptr_t Run(Enumerate&& enumerate) {
    if (const uint32_t error = gFailEnumerations.load()) {
        return Failure(error);
    }
    uint32_t error = 0;
    return enumerate(error) == platform::SpoolerStatus::kFailed ? Failure(error) : 0;
}
}  // namespace

intptr_t SysInitialize() {
    if (gFailInitialize.load()) {
        return -1;
    }
    gStarted.fetch_add(1);
    return 0;
}

void SysTerminate() {
    if (gStarted.load() > 0) {
        gStarted.fetch_sub(1);
    }
}

void SysSetFailInitialize(bool fail) { gFailInitialize.store(fail); }

int SysStartCount() { return gStarted.load(); }

intptr_t SysEnumPrinters(uint32_t flags, std::vector<platform::SpoolerPrinter>& out) {
    return Run([&](uint32_t& error) { return platform::SpoolerEnumPrinters(flags, out, &error); });
}

intptr_t SysEnumPorts(std::vector<platform::SpoolerPort>& out) {
    return Run([&](uint32_t& error) { return platform::SpoolerEnumPorts(out, &error); });
}

void SysSetFailEnumerations(uint32_t error) { gFailEnumerations.store(error); }

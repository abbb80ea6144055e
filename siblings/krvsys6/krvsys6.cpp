// Stand-in for the sibling port library. Start and stop keep a count of their own; a test can make
// the start fail.
#include "siblings/krvsys6/krvsys6.h"

#include <atomic>

namespace {
std::atomic<int> gStarted{0};
std::atomic<bool> gFailInitialize{false};
}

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

// Transport families of the transport stand-in: a family starts unless the setting KRV_TRANSPORTS_OFF
// (or a test) turns it off; starts and stops are recorded for tests.
#include "siblings/krvtrn6/krvtrn6.h"

#include "platform/ascii.h"
#include "platform/sync.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

// Decides whether a transport family may start and records the start and stop calls. A start is
// logged first, then checked against the families a test forced off and against the words of the
// environment setting; only if neither names the family is the entry marked active. The forced-off
// list and the call record are shared by the whole process and are read and changed under one
// lock.
struct FamilyName {
    std::string_view name;
    uint32_t family;
};

constexpr std::array<FamilyName, 4> kFamilyNames = {{
    {"ip", 2},
    {"ipx", 6},
    {"local", 0x9707},
    {"1394", 0x9777},
}};

// The families tests turned off and the call record; fixed sizes, so recording never allocates.
struct Families {
    platform::RecursiveMutex lock;
    std::array<uint32_t, 8> forcedOff{};
    size_t forcedOffCount = 0;
    std::array<uint32_t, 64> calls{};
    size_t callCount = 0;
};

Families& State() {
    static Families families;
    return families;
}

// The family a word names: a number (decimal, or hexadecimal after 0x) or one of the names.
bool WordFamily(std::string_view word, uint32_t& family) {
    // Names go before numbers because "1394" is also a valid decimal: as a word it gives 0x9777,
    // not 1394.
    for (const FamilyName& entry : kFamilyNames) {
        if (platform::AsciiSameNoCase(word, entry.name)) {
            family = entry.family;
            return true;
        }
    }
    int base = 10;
    // from_chars takes no 0x prefix, so it is cut off first: "0x9707" is read as "9707" in base
    // 16. A bare "0x" stays decimal and fails at the x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), family, base);
    // The whole word must be used up, so "2x" names no family, and a number too large for 32 bits
    // is refused.
    return error == std::errc() && end == word.data() + word.size();
}

bool ForcedOff(uint32_t family) {
    Families& state = State();
    state.lock.Lock();
    bool off = false;
    for (size_t i = 0; i < state.forcedOffCount; ++i) {
        off = off || state.forcedOff[i] == family;
    }
    state.lock.Unlock();
    return off;
}

void Record(uint32_t call) {
    Families& state = State();
    state.lock.Lock();
    // Once 64 calls are held, later ones are dropped and the count stays at 64.
    if (state.callCount < state.calls.size()) {
        state.calls[state.callCount++] = call;
    }
    state.lock.Unlock();
}

}  // namespace

bool AuTransFamilyListed(const char* text, uint32_t family) {
    if (!text) {
        return false;
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        // Separators in a row give empty words, which are skipped: "ip, ipx" splits into "ip", ""
        // and "ipx".
        const size_t end = rest.find_first_of(",; \t");
        const std::string_view word = rest.substr(0, end);
        uint32_t listed = 0;
        if (!word.empty() && WordFamily(word, listed) && listed == family) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

int32_t AuTransInitialize(uint32_t mode, TransportEntry* entry) {
    if (mode != 1 || !entry) {
        return -1;
    }
    // Recorded before the checks, so a refused start shows up in the record too.
    Record(entry->family);
    if (ForcedOff(entry->family) || AuTransFamilyListed(std::getenv("KRV_TRANSPORTS_OFF"), entry->family)) {
        return -1;
    }
    entry->active = 1;
    return 0;
}

int32_t AuTransShutdown(uint32_t mode, TransportEntry* entry) {
    if (mode != 1 || !entry) {
        return -1;
    }
    Record(entry->family | kAuTransStopMark);
    return 0;
}

void AuTransTestSetOff(uint32_t family, bool off) {
    Families& state = State();
    state.lock.Lock();
    size_t kept = 0;
    // Taking the family out first keeps it from being listed twice: with 2 and 6 listed, turning 6
    // off again keeps 2, then appends 6. When eight other families fill the list, the new one is
    // not added.
    for (size_t i = 0; i < state.forcedOffCount; ++i) {
        if (state.forcedOff[i] != family) {
            state.forcedOff[kept++] = state.forcedOff[i];
        }
    }
    state.forcedOffCount = kept;
    if (off && kept < state.forcedOff.size()) {
        state.forcedOff[state.forcedOffCount++] = family;
    }
    state.lock.Unlock();
}

void AuTransTestReset() {
    Families& state = State();
    state.lock.Lock();
    state.forcedOffCount = 0;
    state.callCount = 0;
    state.lock.Unlock();
}

size_t AuTransTestCalls(uint32_t* calls, size_t capacity) {
    Families& state = State();
    state.lock.Lock();
    // The full count is returned even when capacity is smaller, and a null array just asks for the
    // count.
    const size_t count = state.callCount;
    for (size_t i = 0; calls && i < count && i < capacity; ++i) {
        calls[i] = state.calls[i];
    }
    state.lock.Unlock();
    return count;
}

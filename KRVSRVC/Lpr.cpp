// LPR job submission: the preamble's four texts, the job numbers, and the exchanges that send each
// text as one packet and wait for the printer's acknowledgement.
#include "KRVSRVC/Lpr.h"

#include "KRVSRVC/JobConnection.h"
#include "platform/format.h"
#include "platform/names.h"
#include "platform/sync.h"
#include "platform/timeclock.h"

#include <atomic>
#include <string>

namespace {

constexpr char kQueue[] = "lp";
constexpr char kSourceName[] = "DUDEDU";
constexpr char kUnknownName[] = "DudEDU";
constexpr uint32_t kJobNumbers = 1000;
constexpr uint32_t kAckTimeoutDefaultMs = 30000;
constexpr uint32_t kPollMs = 10;
constexpr size_t kAckArea = 10;

// Shared by every connection in the process; kept between 0 and 999 because both writers reduce it
// modulo 1000.
std::atomic<uint32_t> gNextJobNumber{1};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Lead bytes of two-byte characters. The gap from 0xA0 to 0xDF holds the half-width katakana,
// which are single bytes.
bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsSjisTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

}  // namespace

std::array<char, 16> lprHostText(std::string_view host) {
    std::array<char, 16> text{};
    // At most 15 characters are copied, so the zeroed array keeps its terminator.
    const size_t n = host.size() < text.size() - 1 ? host.size() : text.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        text[i] = (IsControl(c) || c == ' ' || c == '/') ? '_' : host[i];
    }
    return text;
}

std::array<char, kLprUserMax + 1> lprUserText(std::string_view user) {
    std::array<char, kLprUserMax + 1> text{};
    size_t out = 0;
    for (size_t i = 0; i < user.size();) {
        const auto c = static_cast<unsigned char>(user[i]);
        const bool paired = IsSjisLead(c) && i + 1 < user.size() && IsSjisTrail(static_cast<unsigned char>(user[i + 1]));
        if (paired) {
            if (out + 2 > kLprUserMax) {
                break;
            }
            text[out++] = user[i];
            text[out++] = user[i + 1];
            i += 2;
            continue;
        }
        if (out + 1 > kLprUserMax) {
            break;
        }
        // A lead byte without its trail byte (a byte outside the trail range, or the end of the text) is
        // no character: it becomes '_' and the byte after it is judged on its own.
        text[out++] = (IsControl(c) || IsSjisLead(c)) ? '_' : user[i];
        ++i;
    }
    return text;
}

void lprBuildCommands(uint32_t jobNumber, LprCommands& out) {
    std::string name;
    // The host text is copied into its own array before the user name overwrites the shared
    // string.
    const std::array<char, 16> host = lprHostText(platform::ComputerName(name) ? name : kUnknownName);
    const std::array<char, kLprUserMax + 1> user = lprUserText(platform::UserName(name) ? name : kUnknownName);
    const int job = static_cast<int>(jobNumber % kJobNumbers);
    out.receiveJobLength = platform::FormatText(out.receiveJob.data(), out.receiveJob.size(), "%c%s\n", 2, kQueue);
    // At worst the lines take 17 + 33 + 8 + 23 + 23 = 104 bytes, with a 15-character host and a
    // 31-byte user, so the text and its NUL fit in 127.
    out.controlFileLength =
        platform::FormatText(out.controlFile.data(), out.controlFile.size(), "H%s\nP%s\nN%s\nldfA%03d%s\nUdfA%03d%s\n",
                             host.data(), user.data(), kSourceName, job, host.data(), job, host.data());
    // Built after the control file because it announces that file's length, which leaves out the
    // NUL sent behind it.
    out.controlFileCommandLength =
        platform::FormatText(out.controlFileCommand.data(), out.controlFileCommand.size(), "%c%d cfA%03d%s\n", 2,
                             static_cast<int>(out.controlFileLength), job, host.data());
    // The announced length stays as it is: the job's real length is not known in advance.
    out.dataFileCommandLength = platform::FormatText(out.dataFileCommand.data(), out.dataFileCommand.size(),
                                                     "%c140735340871679 dfA%03d%s\n", 3, job, host.data());
}

uint32_t lprTakeJobNumber() {
    uint32_t number = gNextJobNumber.load(std::memory_order_relaxed);
    // A failed exchange reloads number, so the successor is worked out again from the current
    // value; 999 gives 1000 % 1000 = 0. Relaxed order is enough because no other data is published
    // through the counter.
    while (!gNextJobNumber.compare_exchange_weak(number, (number + 1) % kJobNumbers, std::memory_order_relaxed)) {
    }
    return number;
}

void lprSetNextJobNumberForTest(uint32_t number) { gNextJobNumber.store(number % kJobNumbers); }

uint32_t lprAckTimeoutMs() { return jobSettingMs("KRV_LPR_ACK_TIMEOUT_MS", kAckTimeoutDefaultMs); }

bool lprWaitAck(JobConnection* connection, uint64_t deadlineMs) {
    uint8_t area[kAckArea];
    while (jobConnOpened(connection)) {
        // The end is read before the queue, so that bytes that came before it are still seen.
        const bool ended = jobConnPeerEnded(connection);
        // Only the first byte decides; anything that came with it is consumed too. The queue is
        // looked at before the deadline, so an acknowledgement already queued counts even when
        // time has run out.
        if (jobConnQueueTake(connection, area, sizeof area) > 0) {
            return area[0] == 0;
        }
        if (ended || platform::TickMs() >= deadlineMs) {
            return false;
        }
        // Looked at every 10 ms, and at once when a packet or the peer's end comes in between.
        jobConnWaitReceived(connection, kPollMs);
    }
    return false;
}

namespace {

// Sends one text as one packet. A send that the transport's flow control takes with 0 bytes is sent
// again once it may, until the deadline.
bool SendText(JobConnection* connection, const char* text, size_t length, uint64_t deadlineMs) {
    for (;;) {
        uint32_t accepted = 0;
        // Every failure status has its top bit set and is therefore negative as int32_t.
        if (jobConnSend(connection, text, static_cast<uint32_t>(length), &accepted) < 0) {
            return false;
        }
        if (accepted == length) {
            return true;
        }
        if (platform::TickMs() >= deadlineMs) {
            return false;
        }
        platform::SleepMs(kPollMs);
    }
}

bool Exchange(JobConnection* connection, const char* text, size_t length) {
    // Sending and waiting share one deadline, and each of the four exchanges starts a new one.
    const uint64_t deadline = platform::TickMs() + lprAckTimeoutMs();
    // Cleared before sending, so a leftover byte can't pass for this text's acknowledgement;
    // clearing afterwards could discard the real one.
    jobConnQueueClear(connection);
    return SendText(connection, text, length, deadline) && lprWaitAck(connection, deadline);
}

}  // namespace

intptr_t lprSendPreamble(JobConnection* connection) {
    LprCommands commands{};
    lprBuildCommands(lprTakeJobNumber(), commands);
    // The && chain stops at the first exchange that fails, so no later text goes out. The job
    // number stays used up either way. The control file is sent with one byte more than its
    // length, which is the terminating NUL.
    const bool sent =
        Exchange(connection, commands.receiveJob.data(), commands.receiveJobLength) &&
        Exchange(connection, commands.controlFileCommand.data(), commands.controlFileCommandLength) &&
        Exchange(connection, commands.controlFile.data(), commands.controlFileLength + 1) &&
        Exchange(connection, commands.dataFileCommand.data(), commands.dataFileCommandLength);
    return sent ? 0 : -23;
}

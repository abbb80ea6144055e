// LPR job submission: the receive-job preamble a job connection sends to a network printer before the
// job's data, and the wait for each one-byte acknowledgement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct JobConnection;

// The four texts of a preamble, each in a buffer of its own, with their lengths without terminator.
struct LprCommands {
    std::array<char, 128> receiveJob;
    size_t receiveJobLength;
    std::array<char, 127> controlFile;
    size_t controlFileLength;
    std::array<char, 128> controlFileCommand;
    size_t controlFileCommandLength;
    std::array<char, 128> dataFileCommand;
    size_t dataFileCommandLength;
};

// The host and user texts as the control file carries them: control bytes, spaces and '/' in the host
// and control bytes in the user become '_', as does a Shift-JIS lead byte not followed by a trail byte
// (0x40-0x7E, 0x80-0xFC), and the user is cut to 31 bytes without splitting a Shift-JIS character, so
// that the control file always fits its buffer with its terminator.
constexpr size_t kLprUserMax = 31;
std::array<char, 16> lprHostText(std::string_view host);
std::array<char, kLprUserMax + 1> lprUserText(std::string_view user);

// Builds the four texts for the job number (0 to 999) from this machine's computer and user names
// ("DudEDU" for a name that cannot be read).
void lprBuildCommands(uint32_t jobNumber, LprCommands& out);

// Takes the next job number: 1 after load, advanced by one for every preamble built, from 999 to 0.
// Jobs opened at once never get the same number.
uint32_t lprTakeJobNumber();
// Test seam: the number the next preamble takes.
void lprSetNextJobNumberForTest(uint32_t number);

// The acknowledgement bound in ms: the setting KRV_LPR_ACK_TIMEOUT_MS, 30000 when unset or not a number.
uint32_t lprAckTimeoutMs();

// Waits for an acknowledgement until deadlineMs (a TickMs value): true when at least one byte came and
// the first is 0; false for another byte, a connection that is not opened, the peer's end or the bound.
bool lprWaitAck(JobConnection* connection, uint64_t deadlineMs);

// Sends the preamble on an open connection: the receive-job command for queue "lp", the control-file
// subcommand, the control file with its NUL and the data-file subcommand, each acknowledged. 0, or -23.
intptr_t lprSendPreamble(JobConnection* connection);

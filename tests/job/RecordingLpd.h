// A recording LPD server on an ephemeral loopback port for the job tests: it answers the four
// exchanges of the receive-job preamble as scripted, records every byte each connection brings, and
// accepts one connection after another until it is destroyed. Or a listener that never accepts, its
// accept queue full, so that a connect to it is never answered.
#pragma once

#include "Settings.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp.h"

class RecordingLpd {
public:
    // What the server does after an exchange has arrived: send `reply`, then go on, fall silent (keep
    // recording without answering), end the connection in order, reset it, or stop reading (and
    // answering) until it is destroyed. With `flood` it also writes back to the sender without end from
    // then on.
    enum class After : uint8_t { kGoOn, kSilent, kClose, kReset, kStopReading };
    struct Answer {
        std::string reply;
        After after = After::kGoOn;
        bool flood = false;
    };

    // The answers to the four exchanges; missing ones are a single 0 byte.
    explicit RecordingLpd(std::vector<Answer> script = {});
    // A listener that never accepts: its accept queue (backlog 0) is filled by connections of its own,
    // so the system leaves further connects unanswered. QueueFull tells whether the system held one back.
    struct NeverAccepting {};
    explicit RecordingLpd(NeverAccepting);
    bool QueueFull() const { return queueFull_; }
    ~RecordingLpd();
    RecordingLpd(const RecordingLpd&) = delete;
    RecordingLpd& operator=(const RecordingLpd&) = delete;

    uint16_t Port() const { return port_; }
    // The bytes of connection i once it has ended (empty when it did not come within 20 s).
    std::string Received(size_t i = 0);
    // Connections accepted so far.
    size_t Connections();
    // While paused the server reads nothing after the preamble, so the sender's buffers fill.
    void PauseReading(bool paused);
    // The number of bytes connection i has brought so far.
    size_t BytesSoFar(size_t i = 0);
    // The bytes a flood has written back so far.
    size_t BytesFlooded();

    // An all-acknowledging script, and one that answers `reply` at exchange `at` (0 to 3).
    static std::vector<Answer> AnswerAt(size_t at, Answer answer);

private:
    void Serve();
    void ServeConnection(platform::Socket socket, size_t index);
    void CloseCurrent();
    bool ReadByte(platform::Socket socket, size_t index, uint8_t* byte);
    void Flood(platform::Socket socket);

    std::vector<Answer> script_;
    platform::Socket listener_ = platform::kNoSocket;
    uint16_t port_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
    std::vector<bool> ended_;
    platform::Socket current_ = platform::kNoSocket;
    bool stopping_ = false;
    bool paused_ = false;
    size_t flooded_ = 0;
    bool queueFull_ = false;
    std::vector<platform::Socket> fillers_;
    std::thread thread_;
};


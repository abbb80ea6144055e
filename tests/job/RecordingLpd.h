// A recording LPD server on an ephemeral loopback port for the job tests: it answers the four
// exchanges of the receive-job preamble as scripted, records every byte each connection brings, and
// accepts one connection after another until it is destroyed.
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
    // recording without answering), end the connection in order, or reset it.
    enum class After : uint8_t { kGoOn, kSilent, kClose, kReset };
    struct Answer {
        std::string reply;
        After after = After::kGoOn;
    };

    // The answers to the four exchanges; missing ones are a single 0 byte.
    explicit RecordingLpd(std::vector<Answer> script = {});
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

    // An all-acknowledging script, and one that answers `reply` at exchange `at` (0 to 3).
    static std::vector<Answer> AnswerAt(size_t at, Answer answer);

private:
    void Serve();
    void ServeConnection(platform::Socket socket, size_t index);
    void CloseCurrent();
    bool ReadByte(platform::Socket socket, size_t index, uint8_t* byte);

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
    std::thread thread_;
};


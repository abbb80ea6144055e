// The recording LPD server: one thread accepts and serves connections in turn.
#include "RecordingLpd.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

// Plays the printer end of an LPR connection: one thread loops in Serve, accepts a connection,
// lets ServeConnection run the scripted exchanges and record the data, then closes it and marks it
// ended. The tests read the record from their own thread, so what changes while the server runs is
// guarded by lock_, and changed_ announces ended connections, pausing and stopping. The script is
// fixed before the thread starts and is read without the lock. The lock is not held during an
// accept, receive or send, so the destructor can shut the current socket down and join.
RecordingLpd::RecordingLpd(std::vector<Answer> script) : script_(std::move(script)) {
    // ServeConnection indexes four answers unchecked, so a shorter script is padded and a longer
    // one cut. The reply needs its explicit count: a plain "\0" literal would make an empty
    // string, and an empty reply is not sent.
    script_.resize(4, Answer{std::string(1, '\0'), After::kGoOn});
    if (platform::TcpListenLoopback(&listener_, &port_)) {
        thread_ = std::thread([this] { Serve(); });
    }
}

// No thread runs in this form. Up to eight connects are tried; only one that times out sets
// queueFull_, any other failure leaves it false. The connected ones stay open until the
// destructor, so that they keep their places in the queue.
RecordingLpd::RecordingLpd(NeverAccepting) {
    if (!platform::TcpListenLoopback(&listener_, &port_, 0)) {
        return;
    }
    // Connections of its own fill the queue until the system leaves one unanswered.
    for (int i = 0; i < 8 && !queueFull_; ++i) {
        platform::Socket filler = platform::kNoSocket;
        switch (platform::TcpConnect({127, 0, 0, 1}, port_, 300, &filler)) {
        case platform::TcpConnectResult::kConnected:
            fillers_.push_back(filler);
            break;
        case platform::TcpConnectResult::kTimedOut:
            queueFull_ = true;
            break;
        default:
            return;
        }
    }
}

RecordingLpd::~RecordingLpd() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        paused_ = false;
        if (current_ != platform::kNoSocket) {
            // Ends a blocked receive or send but leaves the closing to the server thread, which
            // still uses the socket number.
            platform::TcpShutdown(current_);
        }
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const platform::Socket filler : fillers_) {
        platform::TcpClose(filler);
    }
    // Closed after the join, as Serve accepts on it until it sees stopping_.
    platform::TcpClose(listener_);
}

std::vector<RecordingLpd::Answer> RecordingLpd::AnswerAt(size_t at, Answer answer) {
    std::vector<Answer> script(4, Answer{std::string(1, '\0'), After::kGoOn});
    script[at] = std::move(answer);
    return script;
}

std::string RecordingLpd::Received(size_t i) {
    std::unique_lock<std::mutex> hold(lock_);
    // After the 20 s a connection that is still open yields the bytes recorded so far, and one
    // that never came an empty string.
    changed_.wait_for(hold, std::chrono::seconds(20), [&] { return i < ended_.size() && ended_[i]; });
    return i < received_.size() ? received_[i] : std::string();
}

size_t RecordingLpd::Connections() {
    std::lock_guard<std::mutex> hold(lock_);
    return received_.size();
}

size_t RecordingLpd::BytesSoFar(size_t i) {
    std::lock_guard<std::mutex> hold(lock_);
    return i < received_.size() ? received_[i].size() : 0;
}

size_t RecordingLpd::BytesFlooded() {
    std::lock_guard<std::mutex> hold(lock_);
    return flooded_;
}

// Writes to the sender until a write fails (the sender has gone, or the server shut the socket down).
void RecordingLpd::Flood(platform::Socket socket) {
    const std::string chunk(65536, 'F');
    while (platform::TcpSendAll(socket, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size())) {
        // Taken only after the send, which can block on a sender that does not read: the
        // destructor needs the lock to end that.
        std::lock_guard<std::mutex> hold(lock_);
        flooded_ += chunk.size();
        if (stopping_) {
            return;
        }
    }
}

void RecordingLpd::PauseReading(bool paused) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A receive already under way still completes and is recorded; the flag is looked at
        // before the next one.
        paused_ = paused;
    }
    changed_.notify_all();
}

void RecordingLpd::Serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) {
                return;
            }
        }
        // The destructor does not wake the accept, so its wait has to be finite for the loop to
        // see stopping_.
        const platform::Socket socket = platform::TcpAccept(listener_, 50);
        if (socket == platform::kNoSocket) {
            continue;
        }
        size_t index = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            index = received_.size();
            received_.emplace_back();
            ended_.push_back(false);
            current_ = socket;
            // A stop set after the check at the head of the loop found no current_ to shut down,
            // so that is made up for here.
            if (stopping_) {
                platform::TcpShutdown(socket);
            }
        }
        ServeConnection(socket, index);
        CloseCurrent();
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Set after the close, so that Received returns a record that no longer grows.
            ended_[index] = true;
        }
        changed_.notify_all();
    }
}

// Takes single bytes, so that nothing beyond the current exchange is consumed before its answer is
// sent.
bool RecordingLpd::ReadByte(platform::Socket socket, size_t index, uint8_t* byte) {
    if (platform::TcpReceive(socket, byte, 1) != 1) {
        return false;
    }
    std::lock_guard<std::mutex> hold(lock_);
    received_[index].push_back(static_cast<char>(*byte));
    return true;
}

void RecordingLpd::ServeConnection(platform::Socket socket, size_t index) {
    // A flood ends, once the socket is shut down, before the connection is closed.
    struct FloodEnd {
        std::thread flood;
        platform::Socket socket;
        void End() {
            if (flood.joinable()) {
                // Flood may be blocked in a send, and without the shutdown the join might not
                // return.
                platform::TcpShutdown(socket);
                flood.join();
            }
        }
        ~FloodEnd() { End(); }
    } flood{std::thread(), socket};
    bool answering = true;
    for (size_t exchange = 0; exchange < 4 && answering; ++exchange) {
        // Exchanges 0, 1 and 3 are one line; exchange 2 is the control file announced by exchange 1,
        // followed by its NUL.
        uint8_t byte = 0;
        bool ok = true;
        if (exchange == 2) {
            size_t announced = 0;
            {
                std::lock_guard<std::mutex> hold(lock_);
                const std::string& bytes = received_[index];
                // The last \x02 starts the line of exchange 1. In "\x02lp\n\x02" "45 cfA007PC01\n"
                // it is at offset 4; strtoul stops at the space with 45, so 46 bytes are read.
                const size_t lineStart = bytes.rfind('\x02');
                if (lineStart != std::string::npos) {
                    announced = std::strtoul(bytes.c_str() + lineStart + 1, nullptr, 10);
                }
            }
            for (size_t i = 0; i < announced + 1 && ok; ++i) {
                ok = ReadByte(socket, index, &byte);
            }
        } else {
            do {
                ok = ReadByte(socket, index, &byte);
            } while (ok && byte != '\n');
        }
        if (!ok) {
            return;
        }
        const Answer& answer = script_[exchange];
        if (!answer.reply.empty()) {
            platform::TcpSendAll(socket, reinterpret_cast<const uint8_t*>(answer.reply.data()), answer.reply.size());
        }
        if (answer.flood && !flood.flood.joinable()) {
            flood.flood = std::thread([this, socket] { Flood(socket); });
        }
        switch (answer.after) {
        case After::kGoOn:
            break;
        case After::kSilent:
            // Leaves the loop but not the connection: what still arrives is recorded below.
            answering = false;
            break;
        case After::kClose:
            // The flood must be over before the close, or it could write to a socket number that
            // was handed out again.
            flood.End();
            CloseCurrent();
            return;
        case After::kReset:
            flood.End();
            platform::TcpResetOnClose(socket);
            CloseCurrent();
            return;
        case After::kStopReading: {
            platform::TcpLimitReceiveBuffer(socket, 4096);
            std::unique_lock<std::mutex> hold(lock_);
            // Only the destructor ends this wait, so Received on such a connection uses up its 20
            // s. The lock is released before the flood is joined, as Flood takes it too.
            changed_.wait(hold, [&] { return stopping_; });
            return;
        }
        }
    }
    // The data file, recorded until the sender ends the connection.
    uint8_t buffer[65536];
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [&] { return !paused_ || stopping_; });
        }
        const long n = platform::TcpReceive(socket, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        std::lock_guard<std::mutex> hold(lock_);
        received_[index].append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
}

// Closes the connection being served, under the lock, so that the destructor never shuts down a
// socket number that was closed and handed out again.
void RecordingLpd::CloseCurrent() {
    std::lock_guard<std::mutex> hold(lock_);
    platform::TcpClose(current_);
    current_ = platform::kNoSocket;
}


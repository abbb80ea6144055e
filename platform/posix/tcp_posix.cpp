// TCP on Linux: BSD sockets; sends never raise SIGPIPE.
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// Moves bytes over IPv4 stream sockets in two styles. A connected client socket is non-blocking,
// so its transfers return at once and a caller alternates them with the readiness waits, which
// share one poll loop. The loopback side listens, waits for a peer and hands out a blocking socket
// for the looping send and the plain receive. Nothing is remembered between calls, so each socket
// handed out is the caller's to close.
sockaddr_in MakeAddress(const std::array<uint8_t, 4>& ipv4, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl((static_cast<uint32_t>(ipv4[0]) << 24) | (static_cast<uint32_t>(ipv4[1]) << 16) |
                                    (static_cast<uint32_t>(ipv4[2]) << 8) | ipv4[3]);
    return address;
}

bool WaitFor(Socket socket, short events, uint32_t timeoutMs) {
    pollfd entry{static_cast<int>(socket), events, 0};
    for (;;) {
        const int n = poll(&entry, 1, static_cast<int>(timeoutMs));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // poll also reports POLLERR and POLLHUP unasked, so a broken socket ends the wait as true
        // and the next transfer finds the failure.
        return n > 0;
    }
}

}  // namespace

TcpConnectResult TcpConnect(const std::array<uint8_t, 4>& ipv4, uint16_t port, uint32_t timeoutMs, Socket* out) {
    *out = kNoSocket;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return TcpConnectResult::kFailed;
    }
    const sockaddr_in address = MakeAddress(ipv4, port);
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
    }
    if (error == EINPROGRESS || error == EINTR) {
        // The answer is awaited on real time: poll's own timeout, restarted with what is left.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd entry{fd, POLLOUT, 0};
        int n = 0;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            n = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (n >= 0 || errno != EINTR) {
                break;
            }
        }
        if (n == 0) {
            close(fd);
            return TcpConnectResult::kTimedOut;
        }
        socklen_t length = sizeof error;
        if (n < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = n < 0 ? errno : EIO;
        }
    }
    if (error != 0) {
        close(fd);
        return error == ECONNREFUSED ? TcpConnectResult::kRefused : TcpConnectResult::kFailed;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    *out = fd;
    return TcpConnectResult::kConnected;
}

long TcpSendSome(Socket socket, const uint8_t* data, size_t size) {
    for (;;) {
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a signal, and
        // MSG_DONTWAIT keeps this call from blocking even on an accepted socket.
        const ssize_t n = send(static_cast<int>(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTcpWouldBlock : kTcpFailed;
    }
}

long TcpReceiveSome(Socket socket, uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = recv(static_cast<int>(socket), data, size, MSG_DONTWAIT);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n == 0) {
            // The end of the stream needs its own value, because recv's 0 would read as
            // kTcpWouldBlock, which is also 0.
            return kTcpPeerClosed;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTcpWouldBlock : kTcpFailed;
    }
}

bool TcpWaitWritable(Socket socket, uint32_t timeoutMs) { return WaitFor(socket, POLLOUT, timeoutMs); }

bool TcpWaitReadable(Socket socket, uint32_t timeoutMs) { return WaitFor(socket, POLLIN, timeoutMs); }

void TcpShutdown(Socket socket) { shutdown(static_cast<int>(socket), SHUT_RDWR); }

void TcpClose(Socket socket) {
    if (socket != kNoSocket) {
        close(static_cast<int>(socket));
    }
}

bool TcpListenLoopback(Socket* listener, uint16_t* port, int backlog) {
    *listener = kNoSocket;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address = MakeAddress({127, 0, 0, 1}, 0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return false;
    }
    *port = ntohs(address.sin_port);
    *listener = fd;
    return true;
}

Socket TcpAccept(Socket listener, uint32_t timeoutMs) {
    if (!WaitFor(listener, POLLIN, timeoutMs)) {
        return kNoSocket;
    }
    // Only SOCK_CLOEXEC is passed, so the new socket blocks, as the blocking transfers below
    // expect.
    const int fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : fd;
}

bool TcpSendAll(Socket socket, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // A send may take only part of the data: if 600 of 1000 bytes go, the next round sends 400
        // from offset 600.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long TcpReceive(Socket socket, uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = recv(static_cast<int>(socket), data, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<long>(n);
    }
}

void TcpResetOnClose(Socket socket) {
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset.
    const linger reset{1, 0};
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

void TcpLimitReceiveBuffer(Socket socket, int bytes) {
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

}  // namespace platform

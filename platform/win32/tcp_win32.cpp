// TCP on Windows: Winsock 2, started once for the process on first use.
#include "platform/tcp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {
namespace {

// Carries TCP over Winsock in two styles that share the address builder and the select wait.
// TcpConnect gives a non-blocking socket for TcpSendSome and TcpReceiveSome, whose callers wait
// with TcpWaitWritable or TcpWaitReadable after kTcpWouldBlock. TcpListenLoopback and TcpAccept
// give blocking sockets, which suit TcpSendAll and TcpReceive. Both ways of making a first socket
// go through this start-up check; its static result is set once, so a failed start is not tried
// again.
bool WinsockStarted() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET AsSocket(Socket socket) { return static_cast<SOCKET>(socket); }

sockaddr_in MakeAddress(const std::array<uint8_t, 4>& ipv4, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl((static_cast<u_long>(ipv4[0]) << 24) | (static_cast<u_long>(ipv4[1]) << 16) |
                                    (static_cast<u_long>(ipv4[2]) << 8) | ipv4[3]);
    return address;
}

// select on one socket for reading or writing; a failed socket counts as ready.
bool WaitFor(Socket socket, bool write, uint32_t timeoutMs) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(AsSocket(socket), &ready);
    FD_SET(AsSocket(socket), &failed);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
    // Winsock ignores the first argument. A timeout gives 0 and an error a negative value, so both
    // come back as false.
    const int n = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
    return n > 0;
}

}  // namespace

TcpConnectResult TcpConnect(const std::array<uint8_t, 4>& ipv4, uint16_t port, uint32_t timeoutMs, Socket* out) {
    *out = kNoSocket;
    if (!WinsockStarted()) {
        return TcpConnectResult::kFailed;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return TcpConnectResult::kFailed;
    }
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    const sockaddr_in address = MakeAddress(ipv4, port);
    int error = 0;
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = WSAGetLastError();
    }
    if (error == WSAEWOULDBLOCK) {
        // Writable once connected; in the failure set once the connect has failed.
        fd_set connected;
        fd_set failed;
        FD_ZERO(&connected);
        FD_ZERO(&failed);
        FD_SET(s, &connected);
        FD_SET(s, &failed);
        timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
        const int n = select(0, nullptr, &connected, &failed, &limit);
        if (n == 0) {
            closesocket(s);
            return TcpConnectResult::kTimedOut;
        }
        error = 0;
        int length = sizeof error;
        if (n < 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
            error = WSAGetLastError();
        } else if (error == 0 && FD_ISSET(s, &failed)) {
            error = WSAECONNREFUSED;
        }
    }
    if (error != 0) {
        closesocket(s);
        return error == WSAECONNREFUSED ? TcpConnectResult::kRefused : TcpConnectResult::kFailed;
    }
    const BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    *out = static_cast<Socket>(s);
    return TcpConnectResult::kConnected;
}

long TcpSendSome(Socket socket, const uint8_t* data, size_t size) {
    // Winsock takes an int length, so a larger size is cut to 1 GiB; the caller sends the rest in
    // later calls.
    const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    const int n = send(AsSocket(socket), reinterpret_cast<const char*>(data), chunk, 0);
    if (n >= 0) {
        return n;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? kTcpWouldBlock : kTcpFailed;
}

long TcpReceiveSome(Socket socket, uint8_t* data, size_t size) {
    const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    const int n = recv(AsSocket(socket), reinterpret_cast<char*>(data), chunk, 0);
    if (n > 0) {
        return n;
    }
    if (n == 0) {
        // Zero bytes mean the peer has ended its sending side in good order, which is kept apart
        // from an error.
        return kTcpPeerClosed;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? kTcpWouldBlock : kTcpFailed;
}

bool TcpWaitWritable(Socket socket, uint32_t timeoutMs) { return WaitFor(socket, true, timeoutMs); }

bool TcpWaitReadable(Socket socket, uint32_t timeoutMs) { return WaitFor(socket, false, timeoutMs); }

void TcpShutdown(Socket socket) { shutdown(AsSocket(socket), SD_BOTH); }

void TcpClose(Socket socket) {
    if (socket != kNoSocket) {
        closesocket(AsSocket(socket));
    }
}

bool TcpListenLoopback(Socket* listener, uint16_t* port, int backlog) {
    *listener = kNoSocket;
    if (!WinsockStarted()) {
        return false;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return false;
    }
    sockaddr_in address = MakeAddress({127, 0, 0, 1}, 0);
    int length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, backlog) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        return false;
    }
    *port = ntohs(address.sin_port);
    *listener = static_cast<Socket>(s);
    return true;
}

// Returns kNoSocket both when no connection arrives in time and when accept fails.
Socket TcpAccept(Socket listener, uint32_t timeoutMs) {
    if (!WaitFor(listener, false, timeoutMs)) {
        return kNoSocket;
    }
    const SOCKET s = accept(AsSocket(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        return kNoSocket;
    }
    // An accepted socket inherits the listener's mode; these transfers block.
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
    return static_cast<Socket>(s);
}

// Repeats until everything is handed over, since send may take only part. It expects a blocking
// socket: a would-block result ends it like any error. After false, some of the data may already
// have gone out.
bool TcpSendAll(Socket socket, const uint8_t* data, size_t size) {
    while (size > 0) {
        const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
        const int n = send(AsSocket(socket), reinterpret_cast<const char*>(data), chunk, 0);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long TcpReceive(Socket socket, uint8_t* data, size_t size) {
    const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    const int n = recv(AsSocket(socket), reinterpret_cast<char*>(data), chunk, 0);
    return n < 0 ? -1 : n;
}

void TcpResetOnClose(Socket socket) {
    // Linger on with a time of 0 makes the later closesocket drop unsent data and reset the
    // connection, so this must be called before TcpClose.
    const linger reset{1, 0};
    setsockopt(AsSocket(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
}

void TcpLimitReceiveBuffer(Socket socket, int bytes) {
    setsockopt(AsSocket(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

}  // namespace platform

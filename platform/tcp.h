// TCP over IPv4: the client connection a print path opens to a network printer (connect, non-blocking
// sends and receives, waits for readiness, shut-down), and a loopback listener for the programs that
// stand in for a printer (tests, the demo's receiver, the benchmark). Winsock on Windows, sockets on Linux.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// A socket of this layer; kNoSocket names none.
using Socket = intptr_t;
inline constexpr Socket kNoSocket = -1;

enum class TcpConnectResult : uint8_t {
    kConnected,
    kRefused,   // nothing listens at that address and port
    kFailed,    // any other failure (no route, no resources)
    kTimedOut,  // no answer within the bound
};

// Connects to ipv4:port (both in host order as the bytes are written, ipv4 most significant first),
// waiting at most timeoutMs for the peer's answer: the connect itself never blocks, so a peer that
// never answers (its SYNs dropped) costs the bound, not the system's retries. On kConnected *out is a
// non-blocking socket the caller closes with TcpClose; otherwise kNoSocket.
TcpConnectResult TcpConnect(const std::array<uint8_t, 4>& ipv4, uint16_t port, uint32_t timeoutMs, Socket* out);

// Results of the non-blocking transfers below: bytes moved (> 0), or one of these.
inline constexpr long kTcpWouldBlock = 0;
inline constexpr long kTcpFailed = -1;   // reset, closed, or any other failure; never a signal
inline constexpr long kTcpPeerClosed = -2;  // receive only: the peer ended its side

// Sends what the socket takes now of data[0..size).
long TcpSendSome(Socket socket, const uint8_t* data, size_t size);
// Receives what has arrived, at most size bytes.
long TcpReceiveSome(Socket socket, uint8_t* data, size_t size);
// True once the socket can be written (or has failed, which the next send reports), false on timeout.
bool TcpWaitWritable(Socket socket, uint32_t timeoutMs);
// True once data, an end or a failure can be received, false on timeout.
bool TcpWaitReadable(Socket socket, uint32_t timeoutMs);
// Ends both directions, so that a peer sees the end and waits on the socket return.
void TcpShutdown(Socket socket);
// Closes the socket; kNoSocket does nothing.
void TcpClose(Socket socket);

// ---- Loopback listener ----

// Listens on 127.0.0.1 at an ephemeral port with the given accept backlog; *port receives it. False
// (nothing made) on failure.
bool TcpListenLoopback(Socket* listener, uint16_t* port, int backlog = 16);
// Waits up to timeoutMs for a connection; a blocking socket for it, or kNoSocket on timeout or failure.
Socket TcpAccept(Socket listener, uint32_t timeoutMs);
// Blocking transfers on an accepted socket: true once all size bytes are sent; bytes received (0 at the
// peer's end, -1 on failure).
bool TcpSendAll(Socket socket, const uint8_t* data, size_t size);
long TcpReceive(Socket socket, uint8_t* data, size_t size);
// Makes the next TcpClose reset the connection instead of ending it in order.
void TcpResetOnClose(Socket socket);
// Fixes the socket's receive buffer at about `bytes` (the system no longer grows it), so that once the
// receiver stops reading, its peer's sends stop for good instead of trickling into a growing window.
void TcpLimitReceiveBuffer(Socket socket, int bytes);

}  // namespace platform

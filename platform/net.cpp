// Network names: inet_addr and getaddrinfo, the same calls on both targets (or the test seam's answers in
// getaddrinfo's place); the back end of each target only makes the socket library ready.
#include "platform/net.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <atomic>
#include <cstring>

#include "platform/ascii.h"
#include "platform/net_backend.h"

namespace platform {
namespace {

std::atomic<const NetTestAnswers*> gTestAnswers{nullptr};

bool TestAnswer(const NetTestAnswers& answers, const char* name, Ipv4Bytes& out) {
    for (const auto& [host, address] : answers.hosts) {
        if (AsciiSameNoCase(host, name)) {
            out = address;
            return true;
        }
    }
    return false;
}

}  // namespace

void NetSetTestAnswers(const NetTestAnswers* answers) { gTestAnswers.store(answers); }

Ipv4Bytes Ipv4BytesOf(uint32_t networkOrderValue) {
    Ipv4Bytes bytes{};
    std::memcpy(bytes.data(), &networkOrderValue, bytes.size());
    return bytes;
}

uint32_t Ipv4FromText(const char* text) {
    if (!text || !backend::SocketsReady()) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(inet_addr(text));
}

bool ResolveHostIpv4(const char* name, Ipv4Bytes& out) {
    if (!name || !*name) {
        return false;
    }
    if (const NetTestAnswers* answers = gTestAnswers.load()) {
        return TestAnswer(*answers, name, out);
    }
    if (!backend::SocketsReady()) {
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answers = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &answers) != 0 || !answers) {
        return false;
    }
    bool found = false;
    for (const addrinfo* answer = answers; answer; answer = answer->ai_next) {
        if (answer->ai_family == AF_INET && answer->ai_addr && answer->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in address{};
            std::memcpy(&address, answer->ai_addr, sizeof(address));
            // Exactly the four bytes of the IPv4 address.
            std::memcpy(out.data(), &address.sin_addr, out.size());
            found = true;
            break;
        }
    }
    freeaddrinfo(answers);
    return found;
}

}  // namespace platform

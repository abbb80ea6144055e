// Network names on Windows: inet_addr and getaddrinfo of Winsock, started once for the process.
#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace platform {
namespace {

// Winsock is started at the first use and stays started for the life of the process.
bool WinsockStarted() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

uint32_t Ipv4FromText(const char* text) {
    if (!text) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(inet_addr(text));
}

bool ResolveHostIpv4(const char* name, Ipv4Bytes& out) {
    if (!name || !*name || !WinsockStarted()) {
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
            std::memcpy(out.data(), &address.sin_addr, out.size());
            found = true;
            break;
        }
    }
    freeaddrinfo(answers);
    return found;
}

}  // namespace platform

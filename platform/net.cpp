// Network names: inet_addr and getaddrinfo, the same calls on both targets; the back end of each target
// only makes the socket library ready.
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

#include <cstring>

#include "platform/net_backend.h"

namespace platform {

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
    if (!name || !*name || !backend::SocketsReady()) {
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

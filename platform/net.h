// Network names: IPv4 addresses from dotted text and from host names. Only name and address work; no
// connection is made here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using Ipv4Bytes = std::array<uint8_t, 4>;

// The IPv4 address that inet_addr makes of text ("a.b.c.d", and its shorter and octal or hex forms), in
// network byte order as it lies in memory; 0xFFFFFFFF when the text is not such an address (as inet_addr,
// this is also the answer for "255.255.255.255"). Null gives 0xFFFFFFFF.
uint32_t Ipv4FromText(const char* text);
// The four bytes of an address value of Ipv4FromText, in order.
Ipv4Bytes Ipv4BytesOf(uint32_t networkOrderValue);

// Resolves a host name to its first IPv4 address (getaddrinfo, family AF_INET: safe on any thread).
// False when the name is null or empty or has no IPv4 address.
bool ResolveHostIpv4(const char* name, Ipv4Bytes& out);

// Test seam: while answers are set, ResolveHostIpv4 answers from them instead of the system's resolver,
// so nothing is asked of a name server: a listed name (without regard to ASCII case, as host names
// compare; the first entry counts) gets its address, any other name none. Null goes back to the system.
// The caller keeps the answers alive and unchanged while they are set.
struct NetTestAnswers {
    std::vector<std::pair<std::string, Ipv4Bytes>> hosts;
};
void NetSetTestAnswers(const NetTestAnswers* answers);

}  // namespace platform

// Network names on Windows: Winsock is started at the first lookup and stays started for the life of
// the process.
#include "platform/net_backend.h"

#include <winsock2.h>

namespace platform::backend {

bool SocketsReady() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace platform::backend

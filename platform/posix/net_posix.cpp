// Network names on Linux: the socket library needs no start.
#include "platform/net_backend.h"

namespace platform::backend {

bool SocketsReady() { return true; }

}  // namespace platform::backend

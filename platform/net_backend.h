// What each target does before its first name lookup; one implementation per target.
#pragma once

namespace platform::backend {

// True once the system's socket library can be used (Winsock started on Windows; always on Linux).
bool SocketsReady();

}  // namespace platform::backend

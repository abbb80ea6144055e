// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#pragma once

#include <cstdint>

// Starts the protocol stack; 0 on success, else the failure code.
intptr_t xdmrLibInitialize();
// Unbinds every device, stops the client and shuts the transports down; the session object stays.
void xdmrLibTerminate();

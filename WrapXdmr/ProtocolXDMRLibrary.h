// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#pragma once

#include <cstdint>

// Starts the protocol stack: reads the log switch, makes (or reuses) the session object and starts the
// transports and the client. 0, or -1 when the object cannot be had or the client does not start (the
// object is then destroyed, and the next start makes a new one).
intptr_t xdmrLibInitialize();
// Unbinds every device, stops the client and shuts the transports down; the session object stays for a
// later start. 0, or -1 when no object was ever made.
intptr_t xdmrLibTerminate();

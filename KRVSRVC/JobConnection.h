// Print-job connections: a transport path driven by a message thread of its own.
#pragma once

// Closes a connection (with abort when asked) and frees it.
void jobConnectionCloseAndDestroy(void* connection, bool abort);

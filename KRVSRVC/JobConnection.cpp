// Print-job connections. No connection can be opened yet, so there is nothing to close.
#include "KRVSRVC/JobConnection.h"

void jobConnectionCloseAndDestroy(void*, bool) {}

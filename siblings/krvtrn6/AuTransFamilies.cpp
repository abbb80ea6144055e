// Transport families of the transport stand-in. Every family starts; nothing is held per family yet.
#include "siblings/krvtrn6/krvtrn6.h"

int32_t AuTransInitialize(uint32_t mode, TransportEntry* entry) {
    if (mode != 1 || !entry) {
        return -1;
    }
    entry->active = 1;
    return 0;
}

int32_t AuTransShutdown(uint32_t mode, TransportEntry* entry) {
    if (mode != 1 || !entry) {
        return -1;
    }
    return 0;
}

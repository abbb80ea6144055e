// The interface tables of the two protocol plug-ins. No plug-in is linked in yet, so no version has a
// table and no administration session can be opened.
#include "KRVSRVC/PlugInTables.h"

const ProtocolPlugInTable* krvPlugInTable(uint32_t) { return nullptr; }

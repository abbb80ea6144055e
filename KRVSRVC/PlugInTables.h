// The interface tables of the two protocol plug-ins.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"

// The table of plug-in version 1 or 2; null for any other version.
const ProtocolPlugInTable* krvPlugInTable(uint32_t version);

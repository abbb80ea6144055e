// The interface tables of the two protocol plug-ins.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"

// The table of plug-in version 1 or 2; null for any other version.
const ProtocolPlugInTable* krvPlugInTable(uint32_t version);

// Test seam: krvPlugInTable answers these tables for versions 1 and 2 from now on; two nulls go back to
// the plug-ins' own tables. The tables must outlive every call that may use them.
void krvPlugInTablesSetForTest(const ProtocolPlugInTable* version1, const ProtocolPlugInTable* version2);

// Utilities over value objects that the ticket code and the plug-ins share: the order of two data objects
// and, for the arrays and dictionaries built from tickets, their deep release and value copy.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// Orders two data objects: the longer is greater; equal lengths compare byte by byte as unsigned bytes.
// -1, 0 or 1; 0 when either is not a data object.
int32_t DataCompare(const ObjHeader* a, const ObjHeader* b);

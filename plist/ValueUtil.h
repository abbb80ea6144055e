// Utilities over value objects that the ticket code and the plug-ins share: the order of two data objects
// and, for the arrays and dictionaries built from tickets, their deep release and value copy.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// Orders two data objects: the longer is greater; equal lengths compare byte by byte as unsigned bytes.
// -1, 0 or 1; 0 when either is not a data object.
int32_t DataCompare(const ObjHeader* a, const ObjHeader* b);

// Deep release of an array built from a ticket, whose elements each carry one reference of their own
// besides the array's: every element is released once (an array deeply, a dictionary by DictReleaseDeep
// with release keys 0, booleans not at all), then the array itself. It needs no memory, so it always
// finishes (true). Null and other kinds are ignored (true).
bool ArrayReleaseDeep(ObjHeader* array);
// The same for a dictionary: each value is released once (arrays deeply, dictionaries deeply with the same
// release keys, booleans not at all) and, when releaseKeys is set, each key once; then the dictionary.
bool DictReleaseDeep(ObjHeader* dict, uint8_t releaseKeys);
// Releases each key of such a dictionary once, and of every dictionary held in it as a value, at every
// depth, leaving pairs and the dictionaries' own references as they are (a dictionary released with release
// keys 1 becomes one released with release keys 0). It needs no memory.
// Null and other kinds are ignored.
void DictReleaseKeys(ObjHeader* dict);
// Drops the builder's reference of one value of such a container (an element or a pair's value): an array
// as ArrayReleaseDeep, a dictionary as DictReleaseDeep with the release keys given, a boolean not at all,
// anything else once. Null is ignored.
void ValueReleaseDeep(ObjHeader* value, uint8_t releaseKeys);
// A new retaining array with a copy of each number, string and data element, in order; booleans, nested
// containers and null elements are not carried over. Each copy keeps its creation reference besides the
// array's, so the caller frees the result with ArrayReleaseDeep. Null for a null or non-array argument, or
// when any copy cannot be made (what was made is then released).
ObjHeader* ArrayCopyValues(ObjHeader* array);

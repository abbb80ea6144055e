// Exclusive access to IEEE 1394 printers through the optional exclusive-access library.
#pragma once

#include <cstdint>

// Loads the library and its four entries; false (and nothing kept) when it or an entry is missing.
bool exclusiveLibLoad();
void exclusiveLibUnload();

// The version-1 plug-in's bounded copy of device texts into its fixed-size Pascal fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_common/ProtocolReads.h"

// Copies the Pascal source into destination, cut to at most maximum bytes of text without splitting a
// Shift-JIS double-byte character (one that no longer fits becomes a space). A null source gives an
// empty destination; a null destination does nothing. The destination holds maximum + 1 bytes.
inline void xdmr1PStrCopyMax(const uint8_t* source, uint8_t* destination, size_t maximum) {
    plugin::PStrCopyMax(source, destination, maximum);
}

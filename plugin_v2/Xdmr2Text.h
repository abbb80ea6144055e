// The version-2 plug-in's bounded copy of device texts into its fixed-size Pascal fields, and the
// detail-code conversion of the status keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_common/ProtocolReads.h"

struct Xdmr2Session;

// Copies the Pascal source into destination, cut to at most maximum bytes of text without splitting a
// Shift-JIS double-byte character (one that no longer fits becomes a space); the source is left as it
// is. A null source gives an empty destination; a null destination does nothing. The destination holds
// maximum + 1 bytes.
inline void xdmr2PStrCopyMax(const uint8_t* source, uint8_t* destination, uint8_t maximum) {
    plugin::PStrCopyMax(source, destination, maximum);
}

// The printer detail code as the status keys answer it: the device's code unchanged.
inline uint32_t xdmr2ConvertDetailCode(const Xdmr2Session*, uint32_t detailCode) { return detailCode; }

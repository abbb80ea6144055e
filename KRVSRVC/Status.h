// The one mapping of internal result codes to API result codes.
#pragma once

#include <cstdint>

// Maps the few internal codes that have API meanings (communication failures, -9781, -50); every other
// value is returned unchanged. Negative 32-bit codes widened without their sign are narrowed first.
intptr_t krvMapStatus(intptr_t status);

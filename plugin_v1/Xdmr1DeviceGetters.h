// The version-1 plug-in's device getters.
#pragma once

#include <cstdint>

// Not read yet: answers kXdmr1NotRead and leaves the model as it is.
inline constexpr int32_t kXdmr1NotRead = -1;

// Reads the device's model name into a Pascal string (a length byte and at most 255 characters); 0 when
// it was read, -50 for a null argument.
int32_t xdmr1GetComponentModel(void* session, uint8_t* pascalModel);

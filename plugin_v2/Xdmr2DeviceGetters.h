// The version-2 plug-in's device attribute getters.
#pragma once

#include <cstdint>

// Not read yet: answers kXdmr2NotRead and leaves the model as it is.
inline constexpr int32_t kXdmr2NotRead = -1;

// Reads the device's model name (at most 32 characters) into a Pascal string; 0 when it was read, -50
// for a null argument.
int32_t xdmr2GetComponentModel(void* session, uint8_t* pascalModel);

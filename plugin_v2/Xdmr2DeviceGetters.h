// The version-2 plug-in's device getters.
#pragma once

#include <cstdint>

// The device answered without a readable model name: no attribute 1056, or a value of another shape.
inline constexpr int32_t kXdmr2NotRead = 9;

// Reads the device's model name (attribute 1056 of the device class 101: a u16 character-set code, then a
// Pascal string, cut to 32 characters) into a Pascal string. 0 when it was read, -50 for a null
// argument, the wrapper's status when the read failed, 9 when the answer holds no model name. The
// session is the plug-in's session record, whose first two fields are its bound-address record and the
// binding handle.
int32_t xdmr2GetComponentModel(void* session, uint8_t* pascalModel);

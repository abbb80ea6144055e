// The version-1 plug-in's device getters. The printer-state read holds its least body (the defaults, no
// request) until the plug-in's request layer exists.
#pragma once

#include <cstdint>

// The device answered without a readable model name: no attribute 1056, or a value of another shape.
inline constexpr int32_t kXdmr1NotRead = 9;

// Reads the device's model name (attribute 1056 of the device class 101: a u16 character-set code, then a
// Pascal string, cut to 255 characters) into a Pascal string. 0 when it was read, -50 for a null
// argument, the wrapper's status when the read failed, 9 when the answer holds no model name. The
// session is the plug-in's session record, whose first two fields are its bound-address record and the
// binding handle.
int32_t xdmr1GetComponentModel(void* session, uint8_t* pascalModel);

// Reads the component state. Until the state attributes are read it answers the defaults without a
// request: state byte 1 = 1, state byte 2 = 0, online = 1, state word 1 = 2, status code 0, state word
// 2 = 2, detail code 0, both panel messages empty; 0, or -50 for a null argument.
int32_t xdmr1GetPrinterState(void* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                             uint32_t* stateWord1, uint32_t* statusCode, uint32_t* stateWord2, uint32_t* detailCode,
                             uint8_t* panelMessage, uint8_t* panelMessage2);

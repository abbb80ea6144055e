// The plug-ins' entries the wrapper calls back into: each plug-in's event sink, model-name reader and
// packet-size query, and the size of its session record. The plug-ins register them; the wrapper never
// includes a plug-in header.
#pragma once

#include <cstddef>
#include <cstdint>

struct EventPacket;

struct XdmrPluginHooks {
    // Hands one event packet to the plug-in's session; the answer is not read.
    uint16_t (*eventSink)(void* session, const EventPacket* packet) = nullptr;
    // Reads the device's model name into a Pascal string (a length byte and at most 255 characters);
    // 0 when it was read, anything else when it was not.
    int32_t (*readComponentModel)(void* session, uint8_t* pascalModel) = nullptr;
    // The plug-in's packet size for a binding: the bound of list answers.
    uint32_t (*packetSize)(uint64_t binding) = nullptr;
    // Bytes of the plug-in's session record.
    size_t sessionRecordSize = 0;
};

// Plug-in versions, as the hook table is indexed.
inline constexpr int kXdmrPluginV1 = 1;
inline constexpr int kXdmrPluginV2 = 2;

// Installs the hooks of plug-in version 1 or 2 (another version does nothing). Tests install recording
// hooks this way before the start and put the saved ones back afterwards.
void xdmrWrapSetPluginHooks(int version, const XdmrPluginHooks& hooks);
// Registers a plug-in's entries and the size of its session record (0: not given); returns true, so that
// a plug-in can register from the initialiser of a constant at load.
bool xdmrWrapRegisterPlugin(int version, uint16_t (*eventSink)(void*, const EventPacket*),
                            int32_t (*readComponentModel)(void*, uint8_t*), uint32_t (*packetSize)(uint64_t),
                            size_t sessionRecordSize = 0);
// A copy of the hooks of a version; empty ones for another version or before any registration.
XdmrPluginHooks xdmrWrapPluginHooks(int version);

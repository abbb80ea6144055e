// The hook table: two entries, read on the client's callback thread and the discovery worker while
// the plug-ins or tests may install them, so every access is under the table's lock.
#include "WrapXdmr/XdmrWrapHooks.h"

#include "platform/sync.h"

namespace {

struct HookTable {
    platform::RecursiveMutex lock;
    XdmrPluginHooks versions[2];
};

HookTable& Table() {
    static HookTable table;
    return table;
}

bool KnownVersion(int version) { return version == kXdmrPluginV1 || version == kXdmrPluginV2; }

}  // namespace

void xdmrWrapSetPluginHooks(int version, const XdmrPluginHooks& hooks) {
    if (!KnownVersion(version)) {
        return;
    }
    HookTable& table = Table();
    table.lock.Lock();
    table.versions[version - 1] = hooks;
    table.lock.Unlock();
}

bool xdmrWrapRegisterPlugin(int version, uint16_t (*eventSink)(void*, const EventPacket*),
                            int32_t (*readComponentModel)(void*, uint8_t*), uint32_t (*packetSize)(uint64_t),
                            size_t sessionRecordSize) {
    XdmrPluginHooks hooks;
    hooks.eventSink = eventSink;
    hooks.readComponentModel = readComponentModel;
    hooks.packetSize = packetSize;
    hooks.sessionRecordSize = sessionRecordSize;
    xdmrWrapSetPluginHooks(version, hooks);
    return true;
}

XdmrPluginHooks xdmrWrapPluginHooks(int version) {
    if (!KnownVersion(version)) {
        return XdmrPluginHooks{};
    }
    HookTable& table = Table();
    table.lock.Lock();
    const XdmrPluginHooks hooks = table.versions[version - 1];
    table.lock.Unlock();
    return hooks;
}

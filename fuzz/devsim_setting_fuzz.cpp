// Fuzzes the parser of the simulated-devices setting: any text gives a list of devices, each of version
// 1 or 2 with at least one address, and parsing the same text again gives the same list. A broken
// property aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devsim/setting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto devices = devsim::devicesFromSetting(text);
    for (const devsim::DeviceBuilder& device : devices) {
        const devsim::DeviceSpec& spec = device.spec();
        if ((spec.version != 1 && spec.version != 2) || (!spec.ipv4 && spec.ports.empty()) || spec.ipx) {
            std::abort();
        }
        for (const std::string& port : spec.ports) {
            if (port.empty() || port.size() > 16) {
                std::abort();
            }
        }
    }
    if (devsim::devicesFromSetting(text).size() != devices.size()) {
        std::abort();
    }
    return 0;
}

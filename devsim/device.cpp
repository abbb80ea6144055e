// A simulated device: the address match and the Echo answers by version.
#include "devsim/device.h"

#include "devsim/events.h"

#include "platform/ascii.h"
#include "platform/bytes.h"

#include <charconv>
#include <cstring>

namespace devsim {

namespace {

// Offsets into the 32-byte protocol address. The little-endian 16-bit type at 0 decides which of
// the others apply, since the layouts overlap: bytes 8 to 11 hold an IPv4 address or the start of
// an IPX node, and a port name starts at 9.
constexpr size_t kTypeOffset = 0;
constexpr size_t kIpv4Offset = 8;
constexpr size_t kIpPortOffset = 12;
constexpr size_t kIpxNodeOffset = 8;
constexpr size_t kIpxNetworkOffset = 14;
constexpr size_t kIpxSocketOffset = 18;
constexpr size_t kPortNameOffset = 9;
constexpr size_t kOtherIdOffset = 16;
constexpr size_t kUsbNameMax = 16;   // byte 25 holds the type-15 end mark
constexpr size_t kPortNameMax = 23;  // up to the end of the 32 bytes
constexpr uint8_t kEmptyEchoVersion = 16;
constexpr uint8_t kEmptyEchoNotProtocol = 15;

// The port name at 9, up to the first NUL, at most `max` bytes.
std::string_view PortName(const uint8_t* address, size_t max) {
    // The returned view points into the address itself, so it is valid only as long as the
    // caller's buffer.
    const char* name = reinterpret_cast<const char*>(address + kPortNameOffset);
    size_t length = 0;
    while (length < max && name[length] != '\0') {
        ++length;
    }
    return std::string_view(name, length);
}

}  // namespace

std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view dotted) {
    std::array<uint8_t, 4> bytes{};
    for (size_t part = 0; part < bytes.size(); ++part) {
        const size_t end = part + 1 < bytes.size() ? dotted.find('.') : dotted.size();
        // Rejects a missing dot, an empty part as in "1..2.3", and a part longer than three
        // characters.
        if (end == std::string_view::npos || end == 0 || end > 3) {
            return std::nullopt;
        }
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(dotted.data(), dotted.data() + end, value);
        // The number must use up the whole part. In "1.2.3.4.5" the last part is "4.5", where
        // parsing stops at the dot, so the text is refused.
        if (error != std::errc() || stop != dotted.data() + end || value > 255) {
            return std::nullopt;
        }
        bytes[part] = static_cast<uint8_t>(value);
        // The dot is removed along with its part, except after the last part, where no dot follows
        // and removing one more character would run past the end.
        dotted.remove_prefix(part + 1 < bytes.size() ? end + 1 : end);
    }
    return bytes;
}

DeviceBuilder& DeviceBuilder::ip(std::string_view dotted) {
    // The result replaces the earlier address even when it is empty, so a malformed text also
    // clears an address set before.
    spec_.ipv4 = parseIpv4(dotted);
    return *this;
}

DeviceBuilder& DeviceBuilder::log(uint32_t logObject, uint32_t capacity) {
    // Removing the old entry first keeps one LogSpec per log object, with the capacity given last.
    std::erase_if(spec_.logs, [logObject](const LogSpec& log) { return log.object == logObject; });
    spec_.logs.push_back({logObject, capacity});
    return attr(logObject, kAttrLogHeld, V::u32(0)).attr(logObject, kAttrLogWritePointer, V::u32(0));
}

DeviceBuilder& DeviceBuilder::noAddresses() {
    spec_.ipv4.reset();
    spec_.ipx.reset();
    spec_.ports.clear();
    spec_.otherId.reset();
    return *this;
}

// Compares the address with the log channel and the spec according to its type. A transport the
// spec has no address for gives false, as does an unknown type.
bool Device::answersAt(const uint8_t* address) const {
    switch (platform::LoadU16LE(address, kTypeOffset)) {
    case 1:
    case 4:
        // Types 1 and 4 can also name the log channel, so that is asked first. If it does not
        // match, they are compared as ordinary addresses below.
        if (state_.isChannel(address)) {
            return true;
        }
        [[fallthrough]];
    case 2:
    case 3:
        // Types 3 and 4 are compared as IPX, 1 and 2 as IPv4. The port or socket must match too,
        // so the right host at another port is not this device.
        if (platform::LoadU16LE(address, kTypeOffset) == 3 || platform::LoadU16LE(address, kTypeOffset) == 4) {
            return spec_.ipx && platform::LoadU32LE(address, kIpxNetworkOffset) == spec_.ipx->network &&
                   std::memcmp(address + kIpxNodeOffset, spec_.ipx->node.data(), 6) == 0 &&
                   platform::LoadU16LE(address, kIpxSocketOffset) == kProtocolPort;
        }
        return spec_.ipv4 && std::memcmp(address + kIpv4Offset, spec_.ipv4->data(), 4) == 0 &&
               platform::LoadU16LE(address, kIpPortOffset) == kProtocolPort;
    case 6:
    case 15:
    case 16:
    case 17: {
        const bool usb = platform::LoadU16LE(address, kTypeOffset) == 15;
        const std::string_view name = PortName(address, usb ? kUsbNameMax : kPortNameMax);
        for (const std::string& port : spec_.ports) {
            // An empty name matches nothing, even if the spec holds an empty port name.
            if (!name.empty() && platform::AsciiSameNoCase(name, port)) {
                return true;
            }
        }
        return false;
    }
    case 11:
        return spec_.otherId && platform::LoadU64LE(address, kOtherIdOffset) == *spec_.otherId;
    default:
        return false;
    }
}

// The order of the checks matters: empty input gets a single status byte, the version-2 question
// its answer, and anything else comes back unchanged. A version-1 device therefore returns the
// question itself.
std::vector<uint8_t> Device::echo(const uint8_t* data, size_t length) const {
    if (length == 0) {
        return {spec_.notProtocol ? kEmptyEchoNotProtocol : kEmptyEchoVersion};
    }
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    // The text must match in full, so the question with a trailing NUL is simply echoed.
    if (spec_.version == 2 && !spec_.notProtocol && text == kVersion2Question) {
        return std::vector<uint8_t>(kVersion2Answer.begin(), kVersion2Answer.end());
    }
    return std::vector<uint8_t>(data, data + length);
}

uint32_t Device::appendLogRecord(uint32_t log, std::vector<IdAttribute> attributes) {
    const uint32_t number = logs_.append(log, std::move(attributes));
    if (number != 0) {
        // Both attributes are updated before the event goes out, so a subscriber that reads them
        // on receiving it finds the new values.
        state_.put(log, kAttrLogHeld, V::u32(logs_.held(log)));
        state_.put(log, kAttrLogWritePointer, V::u32(number));
        notify(kClassLogs, {ev::log94(log, number)});
    }
    return number;
}

uint16_t Device::reserve(uint8_t kind, const uint8_t* bindingAddress, uint8_t* channelAddress, uint32_t& reservation) {
    constexpr uint16_t kBadArgument = 11;
    // Starts as zeros, so the bytes that an IPv4 or IPX channel address does not use are 0.
    std::array<uint8_t, 32> address{};
    switch (kind) {
    case 1:
        if (!spec_.ipv4) {
            return kBadArgument;
        }
        platform::StoreU16LE(address.data(), kTypeOffset, 1);
        std::memcpy(address.data() + kIpv4Offset, spec_.ipv4->data(), 4);
        platform::StoreU16LE(address.data(), kIpPortOffset, kLogChannelPort);
        break;
    case 4:
        if (!spec_.ipx) {
            return kBadArgument;
        }
        platform::StoreU16LE(address.data(), kTypeOffset, 4);
        std::memcpy(address.data() + kIpxNodeOffset, spec_.ipx->node.data(), 6);
        platform::StoreU32LE(address.data(), kIpxNetworkOffset, spec_.ipx->network);
        platform::StoreU16LE(address.data(), kIpxSocketOffset, kLogChannelPort);
        break;
    case 6:
    case 15:
    case 16:
    case 17:
        // The binding's address is taken whole, including its type field; kinds 1 and 4 instead
        // build the address from the spec and ignore the binding's.
        std::memcpy(address.data(), bindingAddress, address.size());
        break;
    default:
        return kBadArgument;
    }
    const uint16_t status = state_.reserve(address, reservation);
    // The caller's buffer is written only when the reservation succeeds and stays untouched for
    // every other status.
    if (status == 1) {
        std::memcpy(channelAddress, address.data(), address.size());
    }
    return status;
}

}  // namespace devsim

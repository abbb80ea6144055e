// The parser of the setting KRV_DEVSIM: bounded by the text's length, no entry read past its separator.
#include "devsim/setting.h"

#include "devsim/profiles.h"
#include "platform/ascii.h"

#include <cctype>
#include <optional>

namespace devsim {

namespace {

// Turns the setting's text into device builders. devicesFromSetting cuts the text at ';' and trims
// each piece; ParseEntry splits a piece at its first '@', picks the profile and adds the addresses
// one by one. A piece that fails yields nothing and is skipped, so the order of the good entries
// is kept.
constexpr size_t kPortNameMax = 16;

std::string_view Trim(std::string_view text) {
    // The cast is needed because isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsPortName(std::string_view name) {
    if (name.empty() || name.size() > kPortNameMax || !std::isalpha(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// One entry as a device, or nothing when any part of it is malformed.
std::optional<DeviceBuilder> ParseEntry(std::string_view entry) {
    const size_t at = entry.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view profile = Trim(entry.substr(0, at));
    DeviceBuilder builder;
    if (platform::AsciiSameNoCase(profile, "v1")) {
        builder = profileV1();
    } else if (platform::AsciiSameNoCase(profile, "v2")) {
        builder = profileV2();
    } else {
        return std::nullopt;
    }
    // The profile brings its own addresses, so they are dropped before the entry's are added.
    builder.noAddresses();
    std::string_view rest = entry.substr(at + 1);
    bool any = false;
    for (;;) {
        const size_t comma = rest.find(',');
        const std::string_view address = Trim(rest.substr(0, comma));
        if (const auto ipv4 = parseIpv4(address)) {
            builder.ip(address);
        } else if (IsPortName(address)) {
            builder.port(address);
        } else {
            // One bad address rejects the whole entry, including the addresses already added to
            // the builder.
            return std::nullopt;
        }
        any = true;
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    if (!any) {
        return std::nullopt;
    }
    return builder;
}

}  // namespace

std::vector<DeviceBuilder> devicesFromSetting(std::string_view text) {
    std::vector<DeviceBuilder> devices;
    for (;;) {
        const size_t semicolon = text.find(';');
        // Without a further ';' the position is npos and substr takes the rest. Empty pieces, as
        // in "v1@USB001;;", are passed over.
        const std::string_view entry = Trim(text.substr(0, semicolon));
        if (!entry.empty()) {
            if (std::optional<DeviceBuilder> device = ParseEntry(entry)) {
                devices.push_back(std::move(*device));
            }
        }
        if (semicolon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(semicolon + 1);
    }
    return devices;
}

}  // namespace devsim

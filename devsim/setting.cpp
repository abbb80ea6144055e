// The parser of the setting KRV_DEVSIM: bounded by the text's length, no entry read past its separator; an
// address named by two entries belongs to the later one.
#include "devsim/setting.h"

#include "devsim/profiles.h"
#include "platform/ascii.h"

#include <cctype>
#include <optional>
#include <set>
#include <string>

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

// One entry of the text: its profile and its addresses, each with the key that says which addresses are
// the same (an IPv4 address by its bytes, a port name without regard to case).
struct Entry {
    int version = 1;
    std::vector<std::string_view> addresses;
    std::vector<std::string> keys;
};

std::string AddressKey(std::string_view address) {
    if (const auto ipv4 = parseIpv4(address)) {
        return std::string("ip ") + std::string(ipv4->begin(), ipv4->end());
    }
    std::string key = "port ";
    for (const char c : address) {
        key.push_back(platform::AsciiLower(c));
    }
    return key;
}

// One entry, or nothing when any part of it is malformed.
std::optional<Entry> ParseEntry(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view profile = Trim(text.substr(0, at));
    Entry entry;
    if (platform::AsciiSameNoCase(profile, "v1")) {
        entry.version = 1;
    } else if (platform::AsciiSameNoCase(profile, "v2")) {
        entry.version = 2;
    } else {
        return std::nullopt;
    }
    std::string_view rest = text.substr(at + 1);
    for (;;) {
        const size_t comma = rest.find(',');
        const std::string_view address = Trim(rest.substr(0, comma));
        if (!parseIpv4(address) && !IsPortName(address)) {
            return std::nullopt;
        }
        entry.addresses.push_back(address);
        entry.keys.push_back(AddressKey(address));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return entry;
}

DeviceBuilder Build(const Entry& entry) {
    DeviceBuilder builder = entry.version == 2 ? profileV2() : profileV1();
    builder.noAddresses();
    for (const std::string_view address : entry.addresses) {
        if (parseIpv4(address)) {
            builder.ip(address);
        } else {
            builder.port(address);
        }
    }
    return builder;
}

// Two devices at one address would both answer there (a discovery would list the address twice): an
// address belongs to the last entry that names it, and an earlier entry left with none is left out.
void LaterEntriesWin(std::vector<Entry>* entries) {
    std::set<std::string> taken;
    for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
        Entry kept;
        kept.version = it->version;
        for (size_t i = 0; i < it->addresses.size(); ++i) {
            if (taken.count(it->keys[i]) == 0) {
                kept.addresses.push_back(it->addresses[i]);
                kept.keys.push_back(it->keys[i]);
            }
        }
        taken.insert(it->keys.begin(), it->keys.end());
        *it = std::move(kept);
    }
    std::erase_if(*entries, [](const Entry& entry) { return entry.addresses.empty(); });
}

}  // namespace

std::vector<DeviceBuilder> devicesFromSetting(std::string_view text) {
    std::vector<Entry> entries;
    for (;;) {
        const size_t semicolon = text.find(';');
        const std::string_view entry = Trim(text.substr(0, semicolon));
        if (!entry.empty()) {
            if (std::optional<Entry> parsed = ParseEntry(entry)) {
                entries.push_back(std::move(*parsed));
            }
        }
        if (semicolon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(semicolon + 1);
    }
    LaterEntriesWin(&entries);
    std::vector<DeviceBuilder> devices;
    for (const Entry& entry : entries) {
        devices.push_back(Build(entry));
    }
    return devices;
}

}  // namespace devsim

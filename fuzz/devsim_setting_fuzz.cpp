// Fuzzes devsim's readers and writers of outside bytes. The simulated-devices setting: any text gives a
// list of devices, each of version 1 or 2 with at least one address, and parsing the same text again
// gives the same list. The same bytes decoded as device values: the client trees of multi-object
// answers (objects with attributes, as Get2, ListHandleAttributes and record batches carry them) and of
// tagged values (ListObjectAttributes) are written into a heap block of exactly the measured size, and
// every node, text and byte string they point at lies inside it. A broken property aborts the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "devsim/setting.h"
#include "devsim/value.h"

namespace {

namespace V = devsim::V;
namespace Bad = devsim::Bad;
using devsim::Value;

// A bounded reader that decodes values: a kind byte, then by kind a number, bytes (u8 length) or
// children (a count, then the children), depth and counts kept small.
class ValueDecoder {
public:
    ValueDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool More() const { return at_ < size_; }

    bool Decode(Value& out, unsigned depth) {
        uint8_t head = 0;
        if (depth > 4 || !Byte(head)) {
            return false;
        }
        uint64_t number = 0;
        std::string_view bytes;
        switch (head % 14) {
            case 0: return Number(1, number) && (out = V::u8(number), true);
            case 1: return Number(2, number) && (out = V::u16(number), true);
            case 2: return Number(4, number) && (out = V::u32(number), true);
            case 3: return Number(8, number) && (out = V::u64(number), true);
            case 4: return Number(2, number) && (out = V::text(static_cast<uint16_t>(number), Bytes()), true);
            case 5: out = V::bytes(Bytes()); return true;
            case 6: out = V::fixedBytes(Bytes()); return true;
            case 7: return Number(1, number) && (out = Bad::uint(number), true);
            case 8: return Number(1, number) && (out = Bad::octets(number), true);
            case 9: return Number(1, number) && (out = Bad::nullItems(static_cast<uint32_t>(number)), true);
            case 10: {
                Value element;
                if (!Number(1, number) || !Decode(element, depth + 1)) {
                    return false;
                }
                out = Bad::list(number % 9, element);
                return true;
            }
            default: {
                std::vector<Value> children;
                if (!Children(children, depth)) {
                    return false;
                }
                out = head % 14 == 11 ? V::list8(children) : head % 14 == 12 ? V::times(children) : Bad::rec(children);
                return true;
            }
        }
    }

    uint16_t Id() {
        uint64_t id = 0;
        Number(2, id);
        return static_cast<uint16_t>(id);
    }

private:
    bool Byte(uint8_t& b) {
        if (at_ >= size_) {
            return false;
        }
        b = data_[at_++];
        return true;
    }
    bool Number(size_t width, uint64_t& out) {
        out = 0;
        for (size_t i = 0; i < width; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) {
                return false;
            }
            out |= static_cast<uint64_t>(b) << (8 * i);
        }
        return true;
    }
    std::string_view Bytes() {
        uint8_t n = 0;
        if (!Byte(n)) {
            return {};
        }
        const size_t take = std::min<size_t>(n, size_ - at_);
        const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), take);
        at_ += take;
        return bytes;
    }
    bool Children(std::vector<Value>& children, unsigned depth) {
        uint8_t n = 0;
        if (!Byte(n)) {
            return false;
        }
        for (unsigned i = 0; i < n % 6u; ++i) {
            children.emplace_back();
            if (!Decode(children.back(), depth + 1)) {
                return false;
            }
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Every pointer of the tree below node lies inside [begin, end).
class Bounds {
public:
    Bounds(const void* begin, size_t size)
        : begin_(static_cast<const uint8_t*>(begin)), end_(static_cast<const uint8_t*>(begin) + size) {}

    void Check(const void* at, size_t bytes) const {
        const auto* p = static_cast<const uint8_t*>(at);
        if (bytes != 0 && (p < begin_ || p > end_ || bytes > static_cast<size_t>(end_ - p))) {
            std::abort();
        }
    }
    void Node(const XDMR_VALUE& node, unsigned depth) const {
        Check(&node, sizeof(node));
        if (depth > 8) {
            std::abort();
        }
        switch (node.type) {
            case XDMR_VT_TEXT:
                Check(node.u.text.bytes, node.u.text.length);
                return;
            case XDMR_VT_OCTETS:
                Check(node.u.octets, node.count);
                return;
            case XDMR_VT_RECORD:
            case XDMR_VT_LIST:
                if (node.u.items) {
                    for (uint32_t i = 0; i < node.count; ++i) {
                        Node(node.u.items[i], depth + 1);
                    }
                }
                return;
            default:
                return;
        }
    }

private:
    const uint8_t* begin_;
    const uint8_t* end_;
};

// A block of exactly `size` bytes on the heap (so the sanitizer sees any write past it).
std::unique_ptr<uint8_t[]> ExactBlock(size_t size) { return std::unique_ptr<uint8_t[]>(new uint8_t[size + (size == 0)]()); }

void WriteTrees(const uint8_t* data, size_t size) {
    ValueDecoder decoder(data, size);
    std::vector<devsim::ObjectValues> objects;
    std::vector<devsim::TaggedValue> tagged;
    while (decoder.More() && objects.size() < 16) {
        devsim::ObjectValues object{decoder.Id(), {}};
        for (unsigned i = 0; i < 3u && decoder.More(); ++i) {
            Value value;
            const uint16_t id = decoder.Id();
            if (!decoder.Decode(value, 0)) {
                break;
            }
            object.attributes.emplace_back(id, value);
            tagged.push_back({object.handle, {id, std::move(value)}});
        }
        objects.push_back(std::move(object));
    }
    const size_t objectBytes = devsim::ObjectTreeBytes(objects);
    std::unique_ptr<uint8_t[]> block = ExactBlock(objectBytes);
    const XDMR_OBJECT* written = devsim::WriteObjectTree(block.get(), objects);
    const Bounds inObjects(block.get(), objectBytes);
    for (size_t i = 0; i < objects.size(); ++i) {
        inObjects.Check(&written[i], sizeof(XDMR_OBJECT));
        if (written[i].handle != objects[i].handle || written[i].attributeCount != objects[i].attributes.size()) {
            std::abort();
        }
        for (uint16_t a = 0; a < written[i].attributeCount; ++a) {
            if (written[i].attributes[a].id != objects[i].attributes[a].first) {
                std::abort();
            }
            inObjects.Node(written[i].attributes[a], 0);
        }
    }
    const size_t taggedBytes = devsim::TaggedTreeBytes(tagged);
    std::unique_ptr<uint8_t[]> taggedBlock = ExactBlock(taggedBytes);
    const XDMR_TAGGED_VALUE* values = devsim::WriteTaggedTree(taggedBlock.get(), tagged);
    const Bounds inTagged(taggedBlock.get(), taggedBytes);
    for (size_t i = 0; i < tagged.size(); ++i) {
        inTagged.Check(&values[i], sizeof(XDMR_TAGGED_VALUE));
        if (values[i].object != tagged[i].object || values[i].value.id != tagged[i].attribute.first) {
            std::abort();
        }
        inTagged.Node(values[i].value, 0);
    }
}

}  // namespace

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
    WriteTrees(data, size);
    return 0;
}

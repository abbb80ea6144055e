// devsim's attribute values: width-annotated values (V::) as devices hold them, malformed client trees
// (Bad::) for tests, the client tree (XDMR_VALUE nodes, widths dropped) built in one arena block, and
// devsim's own wire image of a value, the bytes the wrapper's conversion must produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "siblings/krvxdm6/xdmr_values.h"

namespace devsim {

class Value {
public:
    enum class Kind : uint8_t {
        kU8, kU16, kU32, kU64,  // numbers of a wire width
        kTime,                  // packed date and time: the two words
        kText,                  // code and bytes
        kBytes,                 // u8 length, then the bytes
        kFixed,                 // k bytes, no length
        kRecord,                // fields in order
        kList8, kList16,        // elements under a u8 or u16 count
        kTimes,                 // a fixed repetition: elements without a count
        kAttrs,                 // an attribute list: elements with ids
        kBadUint,               // Bad:: nodes: a client shape with no wire width
        kBadText,
        kBadOctets,
        kBadList,               // count copies of one element
        kBadRecord,
        kBadNullItems,          // a LIST with a count and no elements
    };

    Kind kind = Kind::kU8;
    uint64_t number = 0;           // numbers; kTime: the date word
    uint32_t time = 0;             // kTime: the time word
    uint16_t code = 0;             // texts
    std::string bytes;             // texts, bytes, fixed groups
    std::vector<Value> items;      // fields, elements; kBadList: the one element
    std::vector<uint16_t> ids;     // kAttrs: the id of each element
    uint32_t count = 0;            // kBadOctets, kBadList, kBadNullItems: the node's count
};

namespace V {
Value u8(uint64_t v);
Value u16(uint64_t v);
Value u32(uint64_t v);
Value u64(uint64_t v);
// Packed date and time: date word year << 20 | month << 16 | day << 11 | day-of-week << 8, time word
// hour << 24 | minute << 16 | second * 1000 + milliseconds.
Value time(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms);
Value text(uint16_t code, std::string_view bytes);
Value bytes(std::string_view bytes);
Value fixed(std::initializer_list<uint8_t> bytes);
Value fixedBytes(std::string_view bytes);
Value rec(std::initializer_list<Value> fields);
Value list8(std::vector<Value> elements);
Value list16(std::vector<Value> elements);
Value times(std::vector<Value> elements);
Value attrs(std::vector<std::pair<uint16_t, Value>> attributes);
Value flagged(std::initializer_list<std::pair<uint16_t, uint8_t>> codes);     // u16 n x {u16, u8}
Value byteFlags(std::initializer_list<std::pair<uint8_t, uint8_t>> codes);    // u8 n x {u8, u8}
}  // namespace V

namespace Bad {
Value uint(uint64_t v);
Value text(uint16_t code, std::string_view bytes);
Value octets(size_t n);
Value list(size_t count, Value element);
Value rec(std::vector<Value> fields);
Value nullItems(uint32_t count);
}  // namespace Bad

// devsim's serialisation of its own value; empty for a value with no wire form (a Bad:: node, a number
// over its width, a count over its field, more than 255 bytes under a length byte).
std::optional<std::vector<uint8_t>> WireImage(const Value& value);
// The wire image of an attribute: u16 id, u16 length, the value.
std::optional<std::vector<uint8_t>> WireImage(uint16_t id, const Value& value);

// Where client trees get their one block: the client's arena accounting plugs in here.
class ArenaAllocator {
public:
    virtual ~ArenaAllocator() = default;
    // A zero-filled block of at least bytes bytes, aligned for XDMR_VALUE; null when none can be had.
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Release(void* block) = 0;
};
// Blocks of the platform heap, so leak checks and failure injection see them.
ArenaAllocator& HeapArena();

// One top-level value of a client tree and the id its node carries (0 for a bare value).
struct IdValue {
    uint16_t id;
    const Value* value;
};

// The bytes a client tree of these values takes: every node, then every text and byte string.
size_t ClientTreeBytes(std::span<const IdValue> values);
// Lays the tree into block (ClientTreeBytes bytes, aligned for XDMR_VALUE): the top nodes as one
// XDMR_VALUE array at the start, each with its id, their children and bytes after. Returns the array.
XDMR_VALUE* WriteClientTree(void* block, std::span<const IdValue> values);

// An attribute as a multi-object answer carries it, and an object with the attributes it answers.
using IdAttribute = std::pair<uint16_t, Value>;
struct ObjectValues {
    uint32_t handle = 0;
    std::vector<IdAttribute> attributes;
};
// A value with the object it belongs to.
struct TaggedValue {
    uint32_t object = 0;
    IdAttribute attribute;
};

// Wire sizes behind the answers' dataLength: an attribute is u16 id, u16 length and the value (4 for a
// value with no wire form); an object 6 bytes more than its attributes; a tagged value 4 more than its
// attribute.
size_t AttributeWireSize(uint16_t id, const Value& value);
size_t ObjectWireSize(const ObjectValues& object);
size_t ObjectsWireSize(std::span<const ObjectValues> objects);
size_t TaggedWireSize(const TaggedValue& value);

// The bytes an object array takes in one block: the XDMR_OBJECT entries, then the client tree of every
// attribute; and its writer (block aligned for XDMR_VALUE). Objects without attributes point at nothing.
size_t ObjectTreeBytes(std::span<const ObjectValues> objects);
XDMR_OBJECT* WriteObjectTree(void* block, std::span<const ObjectValues> objects);
// The same for tagged values: the XDMR_TAGGED_VALUE entries, then the tree their nodes point into.
size_t TaggedTreeBytes(std::span<const TaggedValue> values);
XDMR_TAGGED_VALUE* WriteTaggedTree(void* block, std::span<const TaggedValue> values);

// A client tree in one arena block, released with the object.
class ClientTree {
public:
    ClientTree() = default;
    ClientTree(ArenaAllocator& arena, std::span<const IdValue> values);
    explicit ClientTree(const Value& value, uint16_t id = 0);  // one value on the heap arena
    ~ClientTree();
    ClientTree(ClientTree&& other) noexcept;
    ClientTree& operator=(ClientTree&& other) noexcept;
    ClientTree(const ClientTree&) = delete;
    ClientTree& operator=(const ClientTree&) = delete;

    bool ok() const { return block_ != nullptr || count_ == 0; }
    const XDMR_VALUE* values() const { return values_; }
    const XDMR_VALUE* root() const { return values_; }
    size_t count() const { return count_; }
    size_t bytes() const { return bytes_; }

private:
    ArenaAllocator* arena_ = nullptr;
    void* block_ = nullptr;
    XDMR_VALUE* values_ = nullptr;
    size_t count_ = 0;
    size_t bytes_ = 0;
};

}  // namespace devsim

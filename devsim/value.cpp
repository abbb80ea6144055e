// devsim's values: the builders, the wire image and the client tree in one arena block.
#include "devsim/value.h"

#include <cstring>

#include "platform/heap.h"

namespace devsim {

namespace {

// Builds value trees and turns them into two forms: the little-endian wire bytes and the
// XDMR_VALUE nodes a client reads. The builders in V and Bad only fill in a Value; PutWire then
// walks it recursively and gives up on the first part that does not fit. The client form takes two
// walks, Measure for the size and Fill for the writing, which must agree on every node and byte
// because both share one block. Object and tagged trees put their own array in front of the same
// layout, and ClientTree owns such a block and returns it to its allocator.
Value Number(Value::Kind kind, uint64_t v) {
    Value value;
    value.kind = kind;
    value.number = v;
    return value;
}

Value WithBytes(Value::Kind kind, std::string bytes) {
    Value value;
    value.kind = kind;
    value.bytes = std::move(bytes);
    return value;
}

Value WithItems(Value::Kind kind, std::vector<Value> items) {
    Value value;
    value.kind = kind;
    value.items = std::move(items);
    return value;
}

}  // namespace

namespace V {
Value u8(uint64_t v) { return Number(Value::Kind::kU8, v); }
Value u16(uint64_t v) { return Number(Value::Kind::kU16, v); }
Value u32(uint64_t v) { return Number(Value::Kind::kU32, v); }
Value u64(uint64_t v) { return Number(Value::Kind::kU64, v); }

// Packs the date as year from bit 20, month from 16, day from 11 and day of week from 8, and the
// time as hour from 24, minute from 16 and milliseconds within the minute below. 2024-03-05 with
// day of week 2 gives 0x7E832A00, and 14:30:15.250 gives 0x0E1E3B92, as 15 * 1000 + 250 is 0x3B92.
// Nothing is masked, so a part out of range spills into its neighbour.
Value time(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms) {
    Value value = Number(Value::Kind::kTime, static_cast<uint32_t>(year) << 20 | static_cast<uint32_t>(month) << 16 |
                                                 static_cast<uint32_t>(day) << 11 |
                                                 static_cast<uint32_t>(dayOfWeek) << 8);
    value.time = static_cast<uint32_t>(hour) << 24 | static_cast<uint32_t>(minute) << 16 |
                 static_cast<uint32_t>(second * 1000 + ms);
    return value;
}

Value text(uint16_t code, std::string_view bytes) {
    Value value = WithBytes(Value::Kind::kText, std::string(bytes));
    value.code = code;
    return value;
}

Value bytes(std::string_view bytes) { return WithBytes(Value::Kind::kBytes, std::string(bytes)); }
// Fixed bytes go on the wire without a length, unlike those of bytes, which get one length byte in
// front.
Value fixed(std::initializer_list<uint8_t> bytes) {
    return WithBytes(Value::Kind::kFixed, std::string(bytes.begin(), bytes.end()));
}
Value fixedBytes(std::string_view bytes) { return WithBytes(Value::Kind::kFixed, std::string(bytes)); }

// Records and times are written as bare items one after the other; list8 and list16 put the number
// of elements in front, in one or two bytes.
Value rec(std::initializer_list<Value> fields) { return WithItems(Value::Kind::kRecord, fields); }
Value list8(std::vector<Value> elements) { return WithItems(Value::Kind::kList8, std::move(elements)); }
Value list16(std::vector<Value> elements) { return WithItems(Value::Kind::kList16, std::move(elements)); }
Value times(std::vector<Value> elements) { return WithItems(Value::Kind::kTimes, std::move(elements)); }

// ids and items run in parallel: the id at an index belongs to the item at the same index, and
// both walks rely on it.
Value attrs(std::vector<std::pair<uint16_t, Value>> attributes) {
    Value value;
    value.kind = Value::Kind::kAttrs;
    for (auto& [id, v] : attributes) {
        value.ids.push_back(id);
        value.items.push_back(std::move(v));
    }
    return value;
}

// A 16-bit counted list of records of a 16-bit code and an 8-bit flag: {{82, 1}, {7, 1}} goes on
// the wire as 02 00 52 00 01 07 00 01.
Value flagged(std::initializer_list<std::pair<uint16_t, uint8_t>> codes) {
    std::vector<Value> entries;
    for (const auto& [code, flag] : codes) {
        entries.push_back(rec({u16(code), u8(flag)}));
    }
    return list16(std::move(entries));
}

// The narrow form, with an 8-bit count and 8-bit codes: {{1, 1}, {2, 1}} becomes 02 01 01 02 01.
Value byteFlags(std::initializer_list<std::pair<uint8_t, uint8_t>> codes) {
    std::vector<Value> entries;
    for (const auto& [code, flag] : codes) {
        entries.push_back(rec({u8(code), u8(flag)}));
    }
    return list8(std::move(entries));
}
}  // namespace V

namespace Bad {
Value uint(uint64_t v) { return Number(Value::Kind::kBadUint, v); }

Value text(uint16_t code, std::string_view bytes) {
    Value value = V::text(code, bytes);
    value.kind = Value::Kind::kBadText;
    return value;
}

Value octets(size_t n) {
    Value value = WithBytes(Value::Kind::kBadOctets, std::string(n, '\xAB'));
    value.count = static_cast<uint32_t>(n);
    return value;
}

// Stores the element once and keeps the wanted length in count; Child then hands out the same
// element for every index, so a very long list costs little until the tree is written.
Value list(size_t count, Value element) {
    Value value = WithItems(Value::Kind::kBadList, {std::move(element)});
    value.count = static_cast<uint32_t>(count);
    return value;
}

Value rec(std::vector<Value> fields) { return WithItems(Value::Kind::kBadRecord, std::move(fields)); }

// Becomes a list node that claims count items but gets no children; Fill leaves its item pointer
// as the block had it.
Value nullItems(uint32_t count) {
    Value value;
    value.kind = Value::Kind::kBadNullItems;
    value.count = count;
    return value;
}
}  // namespace Bad

// ---- Wire image: devsim's own serialiser, independent of the wrapper's layout tables ----

namespace {

using Bytes = std::vector<uint8_t>;

bool PutNumber(Bytes& out, uint64_t v, unsigned width) {
    // A number that needs more than width bytes fails instead of being cut: 256 in one byte
    // returns false. Width 8 skips the test, as shifting a 64-bit number by 64 is undefined.
    if (width < 8 && v >> (8 * width) != 0) {
        return false;
    }
    for (unsigned i = 0; i < width; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return true;
}

// Declared ahead because PutWire, PutAll and PutAttribute call each other for nested values.
bool PutWire(Bytes& out, const Value& v);

bool PutAll(Bytes& out, const std::vector<Value>& items) {
    for (const Value& item : items) {
        if (!PutWire(out, item)) {
            return false;
        }
    }
    return true;
}

// Writes the id, a length of 0 as placeholder and the value, then patches the length once it is
// known. The length leaves out the four head bytes and must fit 16 bits: id 115 with u8(4) becomes
// 73 00 01 00 04. On failure the bytes written so far stay in out, so the caller must discard it.
bool PutAttribute(Bytes& out, uint16_t id, const Value& v) {
    const size_t start = out.size();
    if (!PutNumber(out, id, 2) || !PutNumber(out, 0, 2) || !PutWire(out, v) || out.size() - start - 4 > 0xFFFF) {
        return false;
    }
    out[start + 2] = static_cast<uint8_t>(out.size() - start - 4);
    out[start + 3] = static_cast<uint8_t>((out.size() - start - 4) >> 8);
    return true;
}

bool PutWire(Bytes& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::kU8: return PutNumber(out, v.number, 1);
        case Value::Kind::kU16: return PutNumber(out, v.number, 2);
        case Value::Kind::kU32: return PutNumber(out, v.number, 4);
        case Value::Kind::kU64: return PutNumber(out, v.number, 8);
        case Value::Kind::kTime: return PutNumber(out, v.number, 4) && PutNumber(out, v.time, 4);
        case Value::Kind::kText:
            // The length has one byte, so a text over 255 bytes fails here; text(3, "FW") becomes
            // 03 00 02 46 57.
            if (!PutNumber(out, v.code, 2) || !PutNumber(out, v.bytes.size(), 1)) {
                return false;
            }
            out.insert(out.end(), v.bytes.begin(), v.bytes.end());
            return true;
        case Value::Kind::kBytes:
            if (!PutNumber(out, v.bytes.size(), 1)) {
                return false;
            }
            [[fallthrough]];
        case Value::Kind::kFixed:
            out.insert(out.end(), v.bytes.begin(), v.bytes.end());
            return true;
        case Value::Kind::kRecord:
        // No count is written, so a reader has to know the number of items beforehand.
        case Value::Kind::kTimes: return PutAll(out, v.items);
        case Value::Kind::kList8: return PutNumber(out, v.items.size(), 1) && PutAll(out, v.items);
        case Value::Kind::kList16: return PutNumber(out, v.items.size(), 2) && PutAll(out, v.items);
        case Value::Kind::kAttrs:
            if (!PutNumber(out, v.items.size(), 2)) {
                return false;
            }
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (!PutAttribute(out, v.ids[i], v.items[i])) {
                    return false;
                }
            }
            return true;
        default: return false;  // Bad:: nodes have no wire form
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> WireImage(const Value& value) {
    Bytes out;
    if (!PutWire(out, value)) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<uint8_t>> WireImage(uint16_t id, const Value& value) {
    Bytes out;
    if (!PutAttribute(out, id, value)) {
        return std::nullopt;
    }
    return out;
}

// ---- Client trees ----

namespace {

// Several kinds share a node type: the width of a number and of a list's count matters only on the
// wire. Times, attribute sets and the remaining kinds come out as lists.
uint16_t NodeType(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::kU8:
        case Value::Kind::kU16:
        case Value::Kind::kU32:
        case Value::Kind::kU64:
        case Value::Kind::kBadUint: return XDMR_VT_UINT;
        case Value::Kind::kTime: return XDMR_VT_DATETIME;
        case Value::Kind::kText:
        case Value::Kind::kBadText: return XDMR_VT_TEXT;
        case Value::Kind::kBytes:
        case Value::Kind::kFixed:
        case Value::Kind::kBadOctets: return XDMR_VT_OCTETS;
        case Value::Kind::kRecord:
        case Value::Kind::kBadRecord: return XDMR_VT_RECORD;
        default: return XDMR_VT_LIST;
    }
}

// The node's children: count of them, each a copy of element(i).
size_t ChildCount(const Value& v) {
    switch (v.kind) {
        case Value::Kind::kBadList: return v.count;
        case Value::Kind::kBadNullItems: return 0;
        // The comparison needs the types with children to be numbered from XDMR_VT_RECORD upwards
        // and the plain ones below it.
        default: return NodeType(v.kind) >= XDMR_VT_RECORD ? v.items.size() : 0;
    }
}

const Value& Child(const Value& v, size_t i) { return v.kind == Value::Kind::kBadList ? v.items[0] : v.items[i]; }

struct Size {
    size_t nodes = 0;
    size_t bytes = 0;
};

// Nodes and bytes below v (its children and their bytes), v's own bytes included.
void Measure(const Value& v, Size& size) {
    const uint16_t type = NodeType(v.kind);
    if (type == XDMR_VT_TEXT || type == XDMR_VT_OCTETS) {
        size.bytes += v.bytes.size();
    }
    const size_t children = ChildCount(v);
    if (children == 0) {
        return;
    }
    Size one;
    size.nodes += children;
    // The repeated element is measured once and multiplied. Three times a record of a number and
    // the text "AB" adds 3 + 3 * 2 = 9 nodes and 3 * 2 = 6 bytes. A count of 0 has already
    // returned above.
    if (v.kind == Value::Kind::kBadList) {
        Measure(v.items[0], one);
        size.nodes += children * one.nodes;
        size.bytes += children * one.bytes;
        return;
    }
    for (const Value& item : v.items) {
        Measure(item, size);
    }
}

// The next free node and the next free byte of the block. It is passed by reference through the
// whole recursion, so each part is handed out once.
struct Cursor {
    XDMR_VALUE* nodes;
    uint8_t* bytes;
};

const uint8_t* CopyBytes(const std::string& from, Cursor& at) {
    // Empty content takes no space and is given as a null pointer; no terminator is ever added, so
    // the length is needed to read the bytes.
    if (from.empty()) {
        return nullptr;
    }
    uint8_t* start = at.bytes;
    std::memcpy(start, from.data(), from.size());
    at.bytes += from.size();
    return start;
}

// Writes one node and, below it, its children. Only the members its type uses are set, so the rest
// keep what the block held before.
void Fill(XDMR_VALUE* node, uint16_t id, const Value& v, Cursor& at) {
    node->type = NodeType(v.kind);
    node->id = id;
    switch (node->type) {
        case XDMR_VT_UINT:
            node->u.uint = v.number;
            return;
        case XDMR_VT_DATETIME:
            node->u.datetime.date = static_cast<uint32_t>(v.number);
            node->u.datetime.time = v.time;
            return;
        case XDMR_VT_TEXT:
            node->u.text.charset = v.code;
            node->u.text.length = static_cast<uint8_t>(v.bytes.size());
            node->u.text.bytes = CopyBytes(v.bytes, at);
            return;
        case XDMR_VT_OCTETS:
            node->count = static_cast<uint32_t>(v.bytes.size());
            node->u.octets = CopyBytes(v.bytes, at);
            return;
        default:
            break;
    }
    const size_t children = ChildCount(v);
    node->count = v.kind == Value::Kind::kBadNullItems ? v.count : static_cast<uint32_t>(children);
    if (children == 0) {
        return;
    }
    // The whole run of children is reserved before the first is filled. Grandchildren then land
    // behind the run, and the children stay adjacent, as a reader indexing items expects.
    XDMR_VALUE* items = at.nodes;
    at.nodes += children;
    node->u.items = items;
    for (size_t i = 0; i < children; ++i) {
        // Only attribute sets name their children; fields and list elements get id 0.
        const uint16_t childId = v.kind == Value::Kind::kAttrs ? v.ids[i] : 0;
        Fill(&items[i], childId, Child(v, i), at);
    }
}

class HeapArenaAllocator final : public ArenaAllocator {
public:
    void* Allocate(size_t bytes) override { return platform::HeapAllocZeroed(bytes); }
    void Release(void* block) override { platform::HeapFree(block); }
};

}  // namespace

ArenaAllocator& HeapArena() {
    // One allocator serves all callers and lives until the program ends, since trees keep a
    // pointer to it for their release.
    static HeapArenaAllocator arena;
    return arena;
}

size_t ClientTreeBytes(std::span<const IdValue> values) {
    Size size;
    // Measure counts only what lies below a value, so the top nodes are added here.
    size.nodes = values.size();
    for (const IdValue& v : values) {
        Measure(*v.value, size);
    }
    return size.nodes * sizeof(XDMR_VALUE) + size.bytes;
}

// Lays out the top nodes, then all nodes below them, then the bytes, which need no alignment and
// so come last. For one record of a number and the text "READY" that is 1 + 2 nodes followed by 5
// bytes. The block must be aligned for XDMR_VALUE and hold at least ClientTreeBytes of the same
// values, unchanged since they were measured.
XDMR_VALUE* WriteClientTree(void* block, std::span<const IdValue> values) {
    Size size;
    size.nodes = values.size();
    for (const IdValue& v : values) {
        Measure(*v.value, size);
    }
    auto* nodes = static_cast<XDMR_VALUE*>(block);
    Cursor at{nodes + values.size(), reinterpret_cast<uint8_t*>(nodes + size.nodes)};
    for (size_t i = 0; i < values.size(); ++i) {
        Fill(&nodes[i], values[i].id, *values[i].value, at);
    }
    return nodes;
}

// Counts the four head bytes and the value, so id 115 with u8(4) is 5. A value without a wire
// form, such as a Bad one, counts as its head alone.
size_t AttributeWireSize(uint16_t id, const Value& value) {
    constexpr size_t kHeadOnly = 4;
    const std::optional<std::vector<uint8_t>> image = WireImage(id, value);
    return image ? image->size() : kHeadOnly;
}

// Six bytes of head plus the attributes: an object with just the 5-byte attribute above measures
// 11.
size_t ObjectWireSize(const ObjectValues& object) {
    constexpr size_t kObjectHead = 6;
    size_t size = kObjectHead;
    for (const IdAttribute& attribute : object.attributes) {
        size += AttributeWireSize(attribute.first, attribute.second);
    }
    return size;
}

size_t ObjectsWireSize(std::span<const ObjectValues> objects) {
    size_t size = 0;
    for (const ObjectValues& object : objects) {
        size += ObjectWireSize(object);
    }
    return size;
}

size_t TaggedWireSize(const TaggedValue& value) {
    constexpr size_t kTag = 4;
    return kTag + AttributeWireSize(value.attribute.first, value.attribute.second);
}

namespace {

// The attributes of every object, or of every tagged value, as one run of top nodes.
std::vector<IdValue> ObjectAttributes(std::span<const ObjectValues> objects) {
    std::vector<IdValue> flat;
    for (const ObjectValues& object : objects) {
        for (const IdAttribute& attribute : object.attributes) {
            // Only the address is kept, so the objects must outlive the returned run.
            flat.push_back({attribute.first, &attribute.second});
        }
    }
    return flat;
}

std::vector<IdValue> TaggedAttributes(std::span<const TaggedValue> values) {
    std::vector<IdValue> flat;
    for (const TaggedValue& value : values) {
        flat.push_back({value.attribute.first, &value.attribute.second});
    }
    return flat;
}

}  // namespace

size_t ObjectTreeBytes(std::span<const ObjectValues> objects) {
    return objects.size() * sizeof(XDMR_OBJECT) + ClientTreeBytes(ObjectAttributes(objects));
}

XDMR_OBJECT* WriteObjectTree(void* block, std::span<const ObjectValues> objects) {
    static_assert(sizeof(XDMR_OBJECT) % alignof(XDMR_VALUE) == 0, "the tree after the objects stays aligned");
    auto* out = static_cast<XDMR_OBJECT*>(block);
    // The tree begins right behind the object array, with the attributes of all objects in one run
    // of top nodes.
    const XDMR_VALUE* nodes = WriteClientTree(out + objects.size(), ObjectAttributes(objects));
    for (const ObjectValues& object : objects) {
        out->handle = object.handle;
        out->attributeCount = static_cast<uint16_t>(object.attributes.size());
        // Each object points at its own stretch of the run: with 2, 0 and 1 attributes they get
        // the first node, null and the third. This holds because ObjectAttributes flattens in the
        // same order.
        out->attributes = object.attributes.empty() ? nullptr : nodes;
        nodes += object.attributes.size();
        ++out;
    }
    return static_cast<XDMR_OBJECT*>(block);
}

size_t TaggedTreeBytes(std::span<const TaggedValue> values) {
    return values.size() * sizeof(XDMR_TAGGED_VALUE) + ClientTreeBytes(TaggedAttributes(values));
}

XDMR_TAGGED_VALUE* WriteTaggedTree(void* block, std::span<const TaggedValue> values) {
    static_assert(sizeof(XDMR_TAGGED_VALUE) % alignof(XDMR_VALUE) == 0, "the tree after the values stays aligned");
    auto* out = static_cast<XDMR_TAGGED_VALUE*>(block);
    // The top nodes are copied into the entries; their children and bytes stay in the tree behind.
    const XDMR_VALUE* nodes = WriteClientTree(out + values.size(), TaggedAttributes(values));
    for (size_t i = 0; i < values.size(); ++i) {
        out[i].object = values[i].object;
        // The copy is shallow, so an entry is valid only as long as the whole block.
        out[i].value = nodes[i];
    }
    return out;
}

// No values means no allocation. If the allocator returns null, count_ and bytes_ still tell what
// was asked for but no block is owned; arena_ is set only together with a block.
ClientTree::ClientTree(ArenaAllocator& arena, std::span<const IdValue> values) : count_(values.size()) {
    bytes_ = ClientTreeBytes(values);
    if (count_ == 0) {
        return;
    }
    block_ = arena.Allocate(bytes_);
    if (!block_) {
        return;
    }
    arena_ = &arena;
    values_ = WriteClientTree(block_, values);
}

ClientTree::ClientTree(const Value& value, uint16_t id) {
    // The local pair may go out of scope afterwards, as the tree holds copies of the numbers and
    // bytes.
    const IdValue one{id, &value};
    *this = ClientTree(HeapArena(), std::span<const IdValue>(&one, 1));
}

ClientTree::~ClientTree() {
    // The block goes back to the allocator that gave it, which therefore has to outlive the tree.
    if (block_) {
        arena_->Release(block_);
    }
}

ClientTree::ClientTree(ClientTree&& other) noexcept
    : arena_(other.arena_), block_(other.block_), values_(other.values_), count_(other.count_), bytes_(other.bytes_) {
    // Clearing the source's block keeps its destructor from releasing what this tree now owns.
    other.block_ = nullptr;
    other.values_ = nullptr;
    other.count_ = 0;
}

ClientTree& ClientTree::operator=(ClientTree&& other) noexcept {
    // Without this test, assigning a tree to itself would release its block and then lose the
    // pointer.
    if (this != &other) {
        if (block_) {
            arena_->Release(block_);
        }
        arena_ = other.arena_;
        block_ = other.block_;
        values_ = other.values_;
        count_ = other.count_;
        bytes_ = other.bytes_;
        other.block_ = nullptr;
        other.values_ = nullptr;
        other.count_ = 0;
    }
    return *this;
}

}  // namespace devsim

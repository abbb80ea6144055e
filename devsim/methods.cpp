// The ready-made device methods and the big-endian reader and writer they use.
#include "devsim/methods.h"

namespace devsim {

// Supplies ready-made device methods as callables, with helpers that convert numbers to and from
// bytes. A method checks the size of its parameters first and answers 11 if it is wrong; data that
// must outlast a call goes into the call's store, which the caller must supply. BeReader moves
// forward only on success, and after one failed read all later ones give 0 too.
uint64_t BeReader::read(unsigned width) {
    if (!ok_ || left() < width) {
        ok_ = false;
        return 0;
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value = value << 8 | bytes_[position_ + i];
    }
    position_ += width;
    return value;
}

// Writes the low width bytes, highest first, and drops anything above them: 0x12345 with width 2
// gives 23 45. The width must not exceed 8.
BeWriter& BeWriter::write(uint64_t value, unsigned width) {
    for (unsigned i = width; i > 0; --i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * (i - 1))));
    }
    return *this;
}

namespace methods {

namespace {

constexpr size_t kPaperAmountBytes = 9;
constexpr size_t kPreInfoMinimum = 23;
constexpr size_t kNumberedItemParamBytes = 32;
constexpr uint32_t kNumberedItemTag = 700;
constexpr uint16_t kBadArgument = 11;
constexpr uint32_t kNoSuchItem = 8;

// The caller must make sure that at + 3 is inside the vector. The casts come before the shifts so
// that a high top byte does not overflow a signed int.
uint32_t LoadLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void AppendLE32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

Method recorded() {
    return [](const MethodCall&) { return MethodResult{}; };
}

Method paperAmount() {
    return [](const MethodCall& call) {
        if (!call.params.empty()) {
            if (call.params.size() != kPaperAmountBytes) {
                return MethodResult{kBadArgument, {}, 0};
            }
            // Read and written back through the big-endian helpers, so the record is the device's own.
            BeReader in(call.params);
            BeWriter out;
            // Chained calls run left to right, so the fields are read in record order. The size
            // check guarantees the 4 + 2 + 2 + 1 = 9 bytes.
            out.u32(in.u32()).u16(in.u16()).u16(in.u16()).u8(in.u8());
            *call.store = out.take();
        }
        MethodResult result;
        result.bytes = call.store->empty() ? std::vector<uint8_t>(kPaperAmountBytes, 0) : *call.store;
        return result;
    };
}

Method preInfo() {
    return [](const MethodCall& call) {
        if (call.params.size() < kPreInfoMinimum) {
            return MethodResult{kBadArgument, {}, 0};
        }
        *call.store = call.params;
        return MethodResult{};
    };
}

Method numberedItems(std::map<std::pair<uint32_t, uint32_t>, NumberedItem> table) {
    return [table = std::move(table)](const MethodCall& call) {
        // The size is tested first, which makes the word reads here and below stay in bounds.
        if (call.params.size() != kNumberedItemParamBytes || LoadLE32(call.params, 0) != kNumberedItemTag) {
            return MethodResult{kBadArgument, {}, 0};
        }
        // The key is the fifth and sixth words, item and row; the remaining words after the tag
        // are not checked.
        const auto found = table.find({LoadLE32(call.params, 16), LoadLE32(call.params, 20)});
        // A missing item is reported inside the result words, while the method's own status stays
        // 1.
        const NumberedItem item = found == table.end() ? NumberedItem{kNoSuchItem, 0, 0, {}} : found->second;
        MethodResult result;
        for (uint32_t word : {kNumberedItemTag, 0u, item.status, item.a, item.b,
                              static_cast<uint32_t>(item.data.size())}) {
            AppendLE32(result.bytes, word);
        }
        result.bytes.insert(result.bytes.end(), item.data.begin(), item.data.end());
        return result;
    };
}

}  // namespace methods

}  // namespace devsim

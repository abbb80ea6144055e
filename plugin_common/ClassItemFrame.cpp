// The list keys' class-item frame over the ticket's class items and the dictionary accessors.
#include "plugin_common/ClassItemFrame.h"

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/ValueUtil.h"

namespace plugin {

namespace {

constexpr intptr_t kBadColumn = -50;
constexpr intptr_t kNoRoom = -108;
constexpr intptr_t kAbsent = -9589;
constexpr char kUnknownText[] = "UNKNOWN";

// Whether the column's reader finds the key in the dictionary: 1 found, 0 not (absent, or of another
// kind), -108 when the reader's copy cannot be made: out of memory never reads as a column not asked for.
intptr_t ReadColumn(ObjHeader* dict, ObjHeader* key, ColumnType type) {
    const auto found = [](TicketStatus status, bool made) -> intptr_t {
        return status == kNoRoom ? kNoRoom : (status == 0 && made ? 1 : 0);
    };
    switch (type) {
        case ColumnType::kSInt32: {
            int32_t value = 0;
            return found(DictGetSInt32(dict, key, &value), true);
        }
        case ColumnType::kSInt32Array:
        case ColumnType::kTriStateArray: {
            Handle values = nullptr;
            uint32_t count = 0;
            const TicketStatus status = type == ColumnType::kSInt32Array
                                            ? DictGetSInt32Array(dict, key, &values, &count)
                                            : DictGetTriBoolArray(dict, key, &values, &count);
            HandleDispose(values);
            return found(status, true);
        }
        case ColumnType::kTextArray:
        case ColumnType::kArray: {
            ObjHeader* array = nullptr;
            const TicketStatus status = DictGetArrayCopy(dict, key, &array);
            if (array) {
                ArrayReleaseDeep(array);
            }
            return found(status, array != nullptr);
        }
        case ColumnType::kText: {
            ObjHeader* text = nullptr;
            const TicketStatus status = DictGetStringCopy(dict, key, &text);
            if (text) {
                ObjRelease(text);
            }
            return found(status, text != nullptr);
        }
    }
    return 0;
}

// An array built as the ticket builders build theirs: each element keeps its creation reference
// besides the array's, and the array goes with ArrayReleaseDeep.
class ArrayBuilder {
public:
    ArrayBuilder() : array_(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks)) {}
    ~ArrayBuilder() {
        if (array_) {
            ArrayReleaseDeep(array_);
        }
    }
    ArrayBuilder(const ArrayBuilder&) = delete;
    ArrayBuilder& operator=(const ArrayBuilder&) = delete;
    bool Add(ObjHeader* value) {
        if (!value) {
            ok_ = false;
            return false;
        }
        const bool stored = array_ && ArrayAppend(array_, value);
        if (!stored) {
            ObjRelease(value);
        }
        ok_ = ok_ && stored;
        return stored;
    }
    ObjHeader* get() const { return ok_ ? array_ : nullptr; }

private:
    ObjHeader* array_;
    bool ok_ = true;
};

}  // namespace

ClassItemFrame::~ClassItemFrame() {
    if (dict_) {
        DictReleaseDeep(dict_, 1);
    }
    for (size_t i = 0; i < keyCount_; ++i) {
        if (keys_[i]) {
            ObjRelease(keys_[i]);
        }
    }
    if (classKey_) {
        ObjRelease(classKey_);
    }
}

intptr_t ClassItemFrame::Read(ObjHeader* request, const char* classKey, std::span<const Column> columns) {
    if (!request || !classKey || columns.size() > 64 || classKey_) {
        return kBadColumn;
    }
    classKey_ = StrCreateWithCString(ObjDefaultAllocator(), classKey, StrSystemEncoding());
    if (!classKey_) {
        return kNoRoom;
    }
    for (const Column& column : columns) {
        keys_[keyCount_] = StrCreateWithCString(ObjDefaultAllocator(), column.key, StrSystemEncoding());
        if (!keys_[keyCount_++]) {
            return kNoRoom;
        }
    }
    const TicketStatus status = TicketGetClass(request, classKey_, &dict_);
    if (status == kAbsent) {
        return 0;
    }
    if (status != 0 || !dict_) {
        return status != 0 ? status : kClassOfAnotherKind;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const intptr_t found = ReadColumn(dict_, keys_[i], columns[i].type);
        if (found < 0) {
            present_ = 0;
            return found;
        }
        if (found > 0) {
            present_ |= uint64_t{1} << i;
        }
    }
    return 0;
}

ObjHeader* ClassItemFrame::KeyOf(size_t column) const { return column < keyCount_ ? keys_[column] : nullptr; }

int32_t ClassItemFrame::FirstElement(size_t column) const {
    if (!Has(column)) {
        return 0;
    }
    Handle values = nullptr;
    uint32_t count = 0;
    int32_t first = 0;
    if (DictGetSInt32Array(dict_, KeyOf(column), &values, &count) == 0 && values && count > 0) {
        first = static_cast<int32_t>(reinterpret_cast<const uint32_t*>(*values)[0]);
    }
    HandleDispose(values);
    return first;
}

int32_t ClassItemFrame::SInt32(size_t column) const {
    int32_t value = 0;
    if (Has(column)) {
        DictGetSInt32(dict_, KeyOf(column), &value);
    }
    return value;
}

// The dictionary read from a ticket holds one reference of each key besides its own and is released
// with its keys: a key it did not hold yet gets that reference when its value is stored.
template <class Set>
intptr_t SetKeyed(ObjHeader* dict, ObjHeader* key, Set&& set) {
    const bool added = !DictContainsKey(dict, key);
    const intptr_t result = set();
    if (result == 0 && added && DictContainsKey(dict, key)) {
        ObjRetain(key);
    }
    return result;
}

intptr_t ClassItemFrame::SetSInt32(size_t column, int32_t value) {
    ObjHeader* key = KeyOf(column);
    if (!key || !dict_) {
        return kBadColumn;
    }
    return SetKeyed(dict_, key, [&] { return DictSetSInt32(dict_, key, value); });
}

intptr_t ClassItemFrame::SetArray(size_t column, ObjHeader* array) {
    ObjHeader* key = KeyOf(column);
    if (!key || !dict_) {
        return kBadColumn;
    }
    return array ? SetKeyed(dict_, key, [&] { return DictSetArray(dict_, key, array); }) : kNoRoom;
}

intptr_t ClassItemFrame::SetSInt32Array(size_t column, std::span<const int32_t> values) {
    ArrayBuilder array;
    for (const int32_t value : values) {
        if (!array.Add(NumCreate(ObjDefaultAllocator(), kNumSInt32, &value))) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::SetPascalTextArray(size_t column, std::span<const uint8_t* const> texts, bool unknownEmpty) {
    ArrayBuilder array;
    for (const uint8_t* text : texts) {
        ObjHeader* value = unknownEmpty && text[0] == 0
                               ? StrCreateWithCString(ObjDefaultAllocator(), kUnknownText, StrSystemEncoding())
                               : StrCreateWithPString(ObjDefaultAllocator(), text, StrSystemEncoding());
        if (!array.Add(value)) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::SetBytesTextArray(size_t column, std::span<const platform::LocalTime> values) {
    ArrayBuilder array;
    for (const platform::LocalTime& value : values) {
        if (!array.Add(StrCreateWithBytes(ObjDefaultAllocator(), &value, sizeof value, StrSystemEncoding(), false))) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::SetBytesDataArray(size_t column, std::span<const platform::LocalTime> values) {
    ArrayBuilder array;
    for (const platform::LocalTime& value : values) {
        if (!array.Add(DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(&value), sizeof value))) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::SetDataArray(size_t column, std::span<const std::span<const uint8_t>> values) {
    ArrayBuilder array;
    for (const std::span<const uint8_t> value : values) {
        if (!array.Add(DataCreate(ObjDefaultAllocator(), value.data(), static_cast<uint32_t>(value.size())))) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::SetElements(size_t column, size_t count, const std::function<ObjHeader*(size_t)>& make) {
    ArrayBuilder array;
    for (size_t i = 0; i < count; ++i) {
        if (!array.Add(make(i))) {
            break;
        }
    }
    return SetArray(column, array.get());
}

intptr_t ClassItemFrame::Write(ObjHeader* answer) {
    if (!answer || !dict_ || !classKey_) {
        return kBadColumn;
    }
    return TicketSetClass(answer, dict_, classKey_);
}

}  // namespace plugin

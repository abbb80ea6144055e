// The frame of the list keys: the request's class item of a key read into a dictionary, the columns
// it names noted by the reader of each column's type, the answer's columns set into that dictionary,
// and the dictionary written back whole as the answer's class item, so that the request's other
// entries come back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "plist/ObjRuntime.h"
#include "platform/timeclock.h"

namespace plugin {

enum class ColumnType : uint8_t { kSInt32, kSInt32Array, kTextArray, kTriStateArray, kText, kArray };
struct Column {
    const char* key;
    ColumnType type;
};

inline constexpr intptr_t kClassOfAnotherKind = -9591;

class ClassItemFrame {
public:
    ClassItemFrame() = default;
    ~ClassItemFrame();
    ClassItemFrame(const ClassItemFrame&) = delete;
    ClassItemFrame& operator=(const ClassItemFrame&) = delete;

    // Reads the request's class item of the key and notes which of the columns (at most 64) it holds,
    // each read by its type's reader. 0 (also for an absent class item: no column then); -9591 for a
    // class item of another kind; -108 when a key cannot be made; another ticket error as it is.
    intptr_t Read(ObjHeader* request, const char* classKey, std::span<const Column> columns);
    bool Has(size_t column) const { return column < 64 && (present_ & (uint64_t{1} << column)) != 0; }
    bool Any() const { return present_ != 0; }
    // The first element of an SInt32-array column; 0 when it is absent or empty.
    int32_t FirstElement(size_t column) const;
    // An SInt32 column's value; 0 when absent.
    int32_t SInt32(size_t column) const;

    // Setters of answer columns: 0; -108 when a value cannot be made or stored; -50 for a bad column.
    intptr_t SetSInt32(size_t column, int32_t value);
    intptr_t SetSInt32Array(size_t column, std::span<const int32_t> values);
    // Texts from Pascal strings in the system code page; an empty one becomes "UNKNOWN" with unknownEmpty.
    intptr_t SetPascalTextArray(size_t column, std::span<const uint8_t* const> texts, bool unknownEmpty);
    // Each element the given bytes as a text of that many bytes, or as data.
    intptr_t SetBytesTextArray(size_t column, std::span<const platform::LocalTime> values);
    intptr_t SetBytesDataArray(size_t column, std::span<const platform::LocalTime> values);
    // Each element a data object of the bytes given (an empty span: empty data).
    intptr_t SetDataArray(size_t column, std::span<const std::span<const uint8_t>> values);
    // Each element made by make(i), for i from 0 to count - 1, handing its one reference to the array.
    // A null element fails the whole column (-108, nothing set), so that later rows never move up.
    intptr_t SetElements(size_t column, size_t count, const std::function<ObjHeader*(size_t)>& make);

    // The dictionary written whole as the answer's class item of the key read.
    intptr_t Write(ObjHeader* answer);

private:
    intptr_t SetArray(size_t column, ObjHeader* array);
    ObjHeader* KeyOf(size_t column) const;

    ObjHeader* classKey_ = nullptr;
    ObjHeader* dict_ = nullptr;
    ObjHeader* keys_[64] = {};
    size_t keyCount_ = 0;
    uint64_t present_ = 0;
};

}  // namespace plugin

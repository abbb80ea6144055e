// The version-2 list frame over the shared class-item frame.
#include "plugin_v2/Xdmr2ListFrame.h"

#include <array>


namespace {

constexpr intptr_t kBadArgument = -50;
// Also what IndexOf answers for a column it cannot find: table indexes run from 0 to 63, so 64
// never names one.
constexpr size_t kColumnsMax = 64;

}  // namespace

// All arguments are checked before anything changes, so a call refused by these checks leaves the
// masks and the stored table as they were.
intptr_t Xdmr2ListFrame::Read(ObjHeader* request, const char* listKey, std::span<const Xdmr2ListColumn> columns,
                              std::span<uint32_t> masks) {
    if (!request || !listKey || columns.size() > kColumnsMax || !columns_.empty()) {
        return kBadArgument;
    }
    // With two masks given, a column of mask 2 is refused here, which lets the last loop index
    // masks without a check. The parameter value 0xFF passes because it is never used as an index.
    for (const Xdmr2ListColumn& column : columns) {
        if (column.mask != kXdmr2ListParameter && column.mask >= masks.size()) {
            return kBadArgument;
        }
    }
    for (uint32_t& mask : masks) {
        mask = 0;
    }
    // The shared frame takes only key and kind. The order is kept, so index i means the same
    // column in both tables.
    std::array<plugin::Column, kColumnsMax> plain{};
    for (size_t i = 0; i < columns.size(); ++i) {
        plain[i] = {columns[i].key, columns[i].type};
    }
    // Only the span is kept, so the caller's table must outlive this object. It is set before the
    // read, so a failed read of a non-empty table also rules out a second one.
    columns_ = columns;
    const intptr_t read = frame_.Read(request, listKey, std::span<const plugin::Column>(plain.data(), columns.size()));
    if (read != 0) {
        return read;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        // Bits accumulate: columns with bits 1 and 4 of mask 0 both present give masks[0] = 5.
        if (frame_.Has(i) && columns[i].mask != kXdmr2ListParameter) {
            masks[columns[i].mask] |= columns[i].bit;
        }
    }
    return 0;
}

// A linear search in table order, so the first of two equal pairs wins. Parameters are found too,
// under mask 0xFF and their own bit.
size_t Xdmr2ListFrame::IndexOf(uint8_t mask, uint32_t bit) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].mask == mask && columns_[i].bit == bit) {
            return i;
        }
    }
    return kColumnsMax;
}

int32_t Xdmr2ListFrame::FirstElement(uint8_t mask, uint32_t bit) const {
    return frame_.FirstElement(IndexOf(mask, bit));
}

int32_t Xdmr2ListFrame::Number(uint8_t mask, uint32_t bit) const { return frame_.SInt32(IndexOf(mask, bit)); }

intptr_t Xdmr2ListFrame::SetNumber(uint8_t mask, uint32_t bit, int32_t value) {
    return frame_.SetSInt32(IndexOf(mask, bit), value);
}

intptr_t Xdmr2ListFrame::SetNumbers(uint8_t mask, uint32_t bit, std::span<const int32_t> values) {
    return frame_.SetSInt32Array(IndexOf(mask, bit), values);
}

intptr_t Xdmr2ListFrame::SetTexts(uint8_t mask, uint32_t bit, std::span<const uint8_t* const> pascals,
                                  bool unknownEmpty) {
    return frame_.SetPascalTextArray(IndexOf(mask, bit), pascals, unknownEmpty);
}

intptr_t Xdmr2ListFrame::SetData(uint8_t mask, uint32_t bit, std::span<const Xdmr2Bytes> values) {
    return frame_.SetDataArray(IndexOf(mask, bit), values);
}

intptr_t Xdmr2ListFrame::SetTimeTexts(uint8_t mask, uint32_t bit, std::span<const platform::LocalTime> times) {
    return frame_.SetBytesTextArray(IndexOf(mask, bit), times);
}

intptr_t Xdmr2ListFrame::SetTimeData(uint8_t mask, uint32_t bit, std::span<const platform::LocalTime> times) {
    return frame_.SetBytesDataArray(IndexOf(mask, bit), times);
}

intptr_t Xdmr2ListFrame::SetElements(uint8_t mask, uint32_t bit, size_t count,
                                     const std::function<ObjHeader*(size_t)>& make) {
    return frame_.SetElements(IndexOf(mask, bit), count, make);
}

intptr_t Xdmr2ListFrame::Write(ObjHeader* answer) { return frame_.Write(answer); }

// The frame of the version-2 list keys. The parser frame reads the request's class item of a list key
// and sets one bit of a column mask for each column it names, its presence tested by the reader of the
// column's kind; the answer frame sets the requested columns into the dictionary read and writes it
// back whole as the answer's class item, so the request's other entries come back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "plist/ObjRuntime.h"
#include "plugin_common/ClassItemFrame.h"
#include "platform/timeclock.h"

// One column of a list: its key (without the list's prefix), the reader its presence is tested with,
// which of the request's masks it belongs to (0 the first: job, tray, box, file, ...; 1 and 2 the
// others, in the order the parser hands them out) and its bit there. A parameter of the request read
// inside its class item (a number, not a column of the answer) has the mask kXdmr2ListParameter and a
// bit of its own to name it. A list's columns are constexpr tables of these, at most 64.
struct Xdmr2ListColumn {
    const char* key;
    plugin::ColumnType type;
    uint8_t mask;
    uint32_t bit;
};
inline constexpr size_t kXdmr2ListMasksMax = 3;
inline constexpr uint8_t kXdmr2ListParameter = 0xFF;

// A data element's bytes.
using Xdmr2Bytes = std::span<const uint8_t>;

class Xdmr2ListFrame {
public:
    // Parser frame: reads the request's class item of the list key (TicketGetClass) and, for every
    // column its kind's reader finds, sets the column's bit in masks[column.mask]; the masks are
    // cleared first. 0, also for a request without the class item (every mask 0); -9591 for a class item
    // of another kind; -108 when a key cannot be made; -50 for a null argument, a table of more than 64
    // columns, a column of a mask past the ones given, or a second read.
    intptr_t Read(ObjHeader* request, const char* listKey, std::span<const Xdmr2ListColumn> columns,
                  std::span<uint32_t> masks);

    // The first element of the request's number-array column, 0 when it is absent or empty; the value
    // of a number column, 0 when absent.
    int32_t FirstElement(uint8_t mask, uint32_t bit) const;
    int32_t Number(uint8_t mask, uint32_t bit) const;

    // Answer frame: the column of (mask, bit) set into the dictionary, replacing what the request held
    // under its key. 0; -108 when an element, the array or the entry cannot be made (nothing set for the
    // column: a column is always whole, so rows never shift); -50 for a column not in the table, or a
    // frame that read no class item.
    intptr_t SetNumber(uint8_t mask, uint32_t bit, int32_t value);
    intptr_t SetNumbers(uint8_t mask, uint32_t bit, std::span<const int32_t> values);
    // Texts from Pascal strings in the system code page; an empty one becomes "UNKNOWN" with unknownEmpty.
    intptr_t SetTexts(uint8_t mask, uint32_t bit, std::span<const uint8_t* const> pascals, bool unknownEmpty);
    intptr_t SetData(uint8_t mask, uint32_t bit, std::span<const Xdmr2Bytes> values);
    // The 16 bytes of each time as a text of 16 bytes, or as data.
    intptr_t SetTimeTexts(uint8_t mask, uint32_t bit, std::span<const platform::LocalTime> times);
    intptr_t SetTimeData(uint8_t mask, uint32_t bit, std::span<const platform::LocalTime> times);
    // Elements of any other kind, made by make(i) as ClassItemFrame::SetElements takes them.
    intptr_t SetElements(uint8_t mask, uint32_t bit, size_t count, const std::function<ObjHeader*(size_t)>& make);

    // The dictionary written whole as the answer's class item of the list key. 0, or the ticket's
    // error; -50 for a frame that read no class item.
    intptr_t Write(ObjHeader* answer);

private:
    // The column's place in the table, or the table's size when absent.
    size_t IndexOf(uint8_t mask, uint32_t bit) const;

    plugin::ClassItemFrame frame_;
    std::span<const Xdmr2ListColumn> columns_;
};

// The version-2 method-answer decoders.
#include "plugin_v2/Xdmr2MethodDecoders.h"

#include "platform/bytes.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"

namespace {

// Decodes method answers that are already in memory into plain values, arrays or rows, without
// calling the device. Most decoders first have the count checked against the bytes left and, where
// one is given, the caller's capacity; only then do they write entries. The font page has names of
// varying length, so it is walked once to check it and once to hand them out. The decoders keep no
// state between calls.
constexpr int32_t kShort = static_cast<int32_t>(plugin::kShortAnswer);

// Colour codes in the colour order of Xdmr2ColourValues.
constexpr uint8_t kColourCodes[kXdmr2Colours] = {1, 7, 8, 9, 12, 13, 21, 2, 3, 22};

// Gives the place in the colour order, not the device's code: code 8 gives 2, the place of
// magenta. An unknown code gives -1, which must be tested before indexing.
int ColourIndex(uint8_t code) {
    for (int i = 0; i < kXdmr2Colours; ++i) {
        if (kColourCodes[i] == code) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int32_t xdmr2DecodeColourAnswer(const uint8_t* bytes, uint32_t size, const uint32_t (&bits)[kXdmr2Colours],
                                Xdmr2ColourValues* values) {
    *values = Xdmr2ColourValues{};
    platform::ByteReader reader(bytes, size);
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 1, 3, &count)) {
        return kShort;
    }
    Xdmr2ColourValues found;
    for (uint32_t i = 0; i < count; ++i) {
        // Both parts of an entry are read even if the colour is then passed over; otherwise the
        // next entry would start in the wrong place.
        const int index = ColourIndex(reader.U8());
        const uint16_t value = reader.U16();
        // A bit of 0 in the table means that the caller has no use for the colour. Code 8 sets bit
        // 4 with the rank bits and bit 2 with the calibration bits. If a colour comes twice, the
        // later value stays.
        if (index >= 0 && bits[index] != 0) {
            found.value[index] = value;
            found.present |= bits[index];
        }
    }
    *values = found;
    return 0;
}

int32_t xdmr2DecodeAdjustmentAnswer(const uint8_t* bytes, uint32_t size, uint32_t capacity, uint32_t* values,
                                    uint32_t* count) {
    *count = 0;
    platform::ByteReader reader(bytes, size);
    uint32_t n = 0;
    if (!plugin::ReadCount(reader, 1, 2, &n)) {
        return kShort;
    }
    // Too little room is not an error: the values are left alone and the count still tells how
    // many there are, so a caller can ask for the count first.
    if (values && capacity >= n) {
        for (uint32_t i = 0; i < n; ++i) {
            values[i] = reader.U16();
        }
    }
    *count = n;
    return 0;
}

int32_t xdmr2DecodeTankAnswer(const uint8_t* bytes, uint32_t size, uint32_t* pairs, uint32_t capacity,
                              uint32_t* count) {
    platform::ByteReader reader(bytes, size);
    uint32_t n = 0;
    // Each entry becomes two values, so the capacity counts u32 values, not pairs: n = 3 needs 10
    // answer bytes and room for 6.
    if (!plugin::ReadCount(reader, 1, 3, &n) || uint64_t{n} * 2u > capacity) {
        return kShort;
    }
    for (uint32_t i = 0; i < n; ++i) {
        pairs[2 * i] = reader.U8();
        pairs[2 * i + 1] = reader.U16();
    }
    *count += 2 * n;
    return 0;
}

int32_t xdmr2DecodeWordAnswer(const uint8_t* bytes, uint32_t size, uint16_t* words, uint32_t capacity,
                              uint16_t* count) {
    *count = 0;
    platform::ByteReader reader(bytes, size);
    uint32_t n = 0;
    // The count is a u16 here, so n fits the 16-bit output without loss.
    if (!plugin::ReadCount(reader, 2, 2, &n) || n > capacity) {
        return kShort;
    }
    for (uint32_t i = 0; i < n; ++i) {
        words[i] = reader.U16();
    }
    *count = static_cast<uint16_t>(n);
    return 0;
}

int32_t xdmr2DecodeFontPage(const uint8_t* bytes, uint32_t size, uint16_t* continuation,
                            void (*take)(void*, const uint8_t*), void* context) {
    platform::ByteReader reader(bytes, size);
    const uint16_t next = reader.U16();
    reader.Skip(reader.U8());
    const uint16_t n = reader.U16();
    // Remembered so that the second walk can start again at the first name.
    const size_t first = reader.Position();
    // The names are checked whole before any is taken.
    for (uint16_t i = 0; i < n && !reader.Failed(); ++i) {
        reader.Skip(2);
        reader.Skip(reader.U8());
    }
    if (reader.Failed()) {
        return kShort;
    }
    *continuation = next;
    size_t at = first;
    // Reads the bytes without further checks, which holds only because the first walk passed over
    // the same names. A name "ABC" takes 2 + 1 + 3 = 6 bytes. The callback gets a pointer into the
    // answer, so it must copy what it keeps.
    for (uint16_t i = 0; i < n; ++i) {
        at += 2;
        take(context, bytes + at);
        at += 1 + size_t{bytes[at]};
    }
    return 0;
}

int32_t xdmr2DecodeCalibrationInfo(const uint8_t* bytes, uint32_t size, uint8_t* mode, uint8_t* count,
                                   uint8_t* rows, uint32_t capacity) {
    platform::ByteReader reader(bytes, size);
    const uint8_t a = reader.U8();
    uint32_t n = 0;
    // All n entries of 14 bytes are known to be there after this, so the reads in the loop are not
    // checked one by one.
    if (!plugin::ReadCount(reader, 1, kXdmr2CalibrationEntryBytes, &n) || n > capacity) {
        return kShort;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* row = rows + i * kXdmr2CalibrationRowBytes;
        row[0] = reader.U8();
        row[1] = reader.U8();
        platform::StoreU16LE(row, 2, reader.U16());
        row[4] = reader.U8();
        row[5] = 0;
        platform::LocalTime time{};
        plugin::ReadPackedDate(reader, &time, false);
        const uint16_t fields[8] = {time.year, time.month, time.dayOfWeek, time.day,
                                    time.hour, time.minute, time.second, time.milliseconds};
        // Eight u16 fields fill the bytes 6 to 21, which puts the extended mode at 22. The bytes 5
        // and 23 are padding and are zeroed so that no old content of the rows shows through.
        for (int f = 0; f < 8; ++f) {
            platform::StoreU16LE(row, 6 + 2 * f, fields[f]);
        }
        row[22] = reader.U8();
        row[23] = 0;
    }
    *mode = a;
    *count = static_cast<uint8_t>(n);
    return 0;
}

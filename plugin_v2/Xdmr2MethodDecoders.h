// The decoders of the version-2 method answers, through the bounded reader: each reads only within the
// answer's bytes and gives 0, or 9 for an answer shorter than its own counts (nothing written but the
// cleared outputs each one names).
#pragma once

#include <cstdint>

// The ten ink colours in the order black, cyan, magenta, yellow, light cyan, light magenta, matt black,
// red, green, violet, and the presence bits of those the device gave.
inline constexpr int kXdmr2Colours = 10;
struct Xdmr2ColourValues {
    uint16_t value[kXdmr2Colours] = {};
    uint32_t present = 0;
};
// Rank presence bits in the colour order above.
inline constexpr uint32_t kXdmr2RankBits[kXdmr2Colours] = {1, 2, 4, 8, 16, 32, 64, 0x4000, 0x8000, 0x10000};
// Calibration presence bits (six colours; the last four unused).
inline constexpr uint32_t kXdmr2CalibrationBits[kXdmr2Colours] = {8, 1, 2, 4, 16, 32, 0, 0, 0, 0};

// A colour answer {u8 n, n x {u8 colour code, u16 value}} decoded with the presence bits; colours of
// another code or without a bit are passed over. 9 (all cleared) when the n entries pass the bytes.
int32_t xdmr2DecodeColourAnswer(const uint8_t* bytes, uint32_t size, const uint32_t (&bits)[kXdmr2Colours],
                                Xdmr2ColourValues* values);
// {u8 n, n x u16}: *count becomes n; the values widened into values only when capacity >= n. 9 (count
// 0) when the values pass the bytes.
int32_t xdmr2DecodeAdjustmentAnswer(const uint8_t* bytes, uint32_t size, uint32_t capacity, uint32_t* values,
                                    uint32_t* count);
// {u8 n, n x {u8 colour code, u16 amount}} into u32 pairs {code, amount} (2n values, room for them given).
int32_t xdmr2DecodeTankAnswer(const uint8_t* bytes, uint32_t size, uint32_t* pairs, uint32_t capacity,
                              uint32_t* count);
// {u16 count, count x u16}: the values into words (room for capacity of them) and *count.
int32_t xdmr2DecodeWordAnswer(const uint8_t* bytes, uint32_t size, uint16_t* words, uint32_t capacity,
                              uint16_t* count);
// One font page {u16 continuation, u8 L, L bytes, u16 n, n x {2 bytes, Pascal name}}: each name handed
// to take(pascal); 9 when a name passes the bytes (none taken).
int32_t xdmr2DecodeFontPage(const uint8_t* bytes, uint32_t size, uint16_t* continuation,
                            void (*take)(void*, const uint8_t*), void* context);


// The calibration information of 16403: {u8 mode, u8 n, n x 14-byte entries {u8 list id, u8 type, u16
// medium type, u8 calibrated, 8-byte packed date and time, u8 extended mode}} into n rows of 24 bytes:
// list id at 0, type at 1, u16 medium type at 2, calibrated at 4, the SYSTEMTIME fields (eight u16, the
// date as it came, not turned into local time) at 6 and the extended mode at 22.
inline constexpr uint32_t kXdmr2CalibrationRowBytes = 24;
inline constexpr uint32_t kXdmr2CalibrationEntryBytes = 14;
// The rows into rows (room for capacity of them), the mode and count into *mode and *count.
int32_t xdmr2DecodeCalibrationInfo(const uint8_t* bytes, uint32_t size, uint8_t* mode, uint8_t* count,
                                   uint8_t* rows, uint32_t capacity);

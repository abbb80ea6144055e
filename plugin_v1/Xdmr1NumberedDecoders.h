// The version-1 numbered-item answers and named-setting texts decoded without a session: the answer of
// the numbered-item method read through the bounded reader, the item statuses as results, and the
// value texts of the named settings as numbers and switches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The numbered-item query: method 8211 on the printer object 601 with eight u32 parameters
// {700, 0, 20, 1, item, row, 0, 0}.
inline constexpr uint16_t kXdmr1MethodNumberedItem = 8211;
inline constexpr size_t kXdmr1NumberedParamBytes = 32;
inline constexpr uint32_t kXdmr1NumberedTag = 700;
inline constexpr uint32_t kXdmr1NumberedSelector = 20;
// The largest numbered-item answer taken, and where its words lie: {u32 0..2, a at 12, b at 16, the
// data length at 20}, the data from 24.
inline constexpr size_t kXdmr1NumberedAnswerMax = 128;
inline constexpr size_t kXdmr1NumberedStatusOffset = 12;
inline constexpr size_t kXdmr1NumberedDataOffset = 24;

// Item statuses: 0 is success; 6 is handed on as 15832, every other one as 2.
inline constexpr uint32_t kXdmr1ItemStatusOk = 0;
inline constexpr uint32_t kXdmr1ItemStatusHandOn = 6;
inline constexpr int32_t kXdmr1ItemHandedOn = 15832;
inline constexpr int32_t kXdmr1ItemFailed = 2;

// The parameter of the query of the item and row.
void xdmr1BuildNumberedQuery(uint32_t item, uint32_t row, uint8_t (&params)[kXdmr1NumberedParamBytes]);

// Reads a numbered-item answer: -108 for an answer over 128 bytes; 9 for one shorter than its words or
// whose data length passes the bytes received (nothing copied); otherwise a and b (the item status and
// the value word) are written and the data is copied into data when it is given and *dataSize holds
// the data length (*dataSize then becomes that length), else -108. a and b are left alone on 9 and
// -108 of the answer's size.
int32_t xdmr1DecodeNumberedItem(std::span<const uint8_t> answer, uint32_t* a, uint32_t* b, uint8_t* data,
                                uint32_t* dataSize);

// The result of an item status: 0, 15832 for 6, 2 for any other. A text item reports every failing
// status as 2 (textItem true).
int32_t xdmr1ItemStatusResult(uint32_t status, bool textItem);

// The fold of the numbered-item readers: -9589 and the results 2 to 32 become 0, every other result is
// returned unchanged.
int32_t xdmr1FoldNumberedResult(int32_t result);

// The value texts of the named settings (Pascal strings): "BUFFER-SIZE" without its last character as a
// decimal number (0 for an empty text or rest); "SPOOL-RAM" without its last two characters as a
// decimal number divided by 1024 (0 below 3 characters); the switches 1 for exactly "ON", else 0.
uint32_t xdmr1BufferSizeFromText(const uint8_t* pascalText);
uint32_t xdmr1SpoolMemoryFromText(const uint8_t* pascalText);
uint8_t xdmr1SwitchFromText(const uint8_t* pascalText);

// The tray and medium mappings of the numbered-item trays: the tray kind (item 101) to the tray type
// and the first alias byte, and the medium type name (item 120, a Pascal string) to the medium type.
uint32_t xdmr1TrayTypeOfKind(uint32_t kind);
uint8_t xdmr1TrayAliasOfKind(uint32_t kind);
uint32_t xdmr1MediumTypeOfName(const uint8_t* pascalName);

// The fill level of a tray: 255 for 0xFFFFFFFE, 100 for 0xFFFFFFFD, else fill x 100 / capacity in 64
// bits (signed: a fill above 0x7FFFFFFF counts as negative); false (level untouched) for a capacity of 0.
bool xdmr1TrayLevel(uint32_t capacity, uint32_t fill, uint32_t* level);
// The fill level of a bin of the capacity holding count sheets: (capacity - count) x 100 / capacity in
// 64 bits, 0 for a count at or past the capacity; capacity above 0.
uint32_t xdmr1BinLevel(uint32_t capacity, uint32_t count);

// The font bits of a font name (item 16300, a Pascal string): 0 for a name that holds "-H", else the
// bit of one of the eight fonts, 0 for another name. The bits of a font option (item 5601): "VX-7" 2,
// "VX-KB" 2 | 16 | 32 | 64, another name 0.
uint32_t xdmr1FontBitsOfName(const uint8_t* pascalName);
uint32_t xdmr1FontBitsOfOption(const uint8_t* pascalName);

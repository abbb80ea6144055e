// The version-1 decoders of the control answers, read through the bounded reader: the user number of a
// card-user answer (method 14849) and the head-cleaning information (attribute 2132 of 601).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint16_t kXdmr1AttrHeadCleaning = 2132;  // of 601

// The user number at the front of a card-user answer: 0, or 9 when fewer than four bytes came.
intptr_t xdmr1DecodeCardUser(std::span<const uint8_t> answer, uint32_t* user);

// The head-cleaning information of attribute 2132 of 601: {u8 number, u16 code, Pascal text (cut to
// 255), u8 value, u8 n, n colour codes}.
struct Xdmr1HeadCleaningInfo {
    uint8_t number = 0;
    uint8_t text[256] = {};
    uint8_t value = 0;
    uint8_t count = 0;
    uint8_t codes[256] = {};
};
// Decodes the attribute's answer (which begins with its id): 0, or 9 with *info cleared when the answer
// is shorter than its layout, a count of codes past its bytes among it.
intptr_t xdmr1DecodeHeadCleaningInfo(std::span<const uint8_t> answer, Xdmr1HeadCleaningInfo* info);

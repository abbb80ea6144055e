// The three code-list layouts over byte vectors, the code → bit fold, and mask fields loaded once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin_common/CodeLists.h"

namespace {

using plugin::CodeListForm;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

std::vector<uint16_t> Listed(const std::vector<uint8_t>& bytes, CodeListForm form, intptr_t* result) {
    std::vector<uint16_t> codes;
    *result = plugin::ForEachListedCode(bytes.data(), bytes.size(), form,
                                        [&](uint16_t code) { codes.push_back(code); });
    return codes;
}

TEST(CodeLists, EachLayoutGivesItsSupportedCodesAndAShortOrLyingListGives9) {
    struct Case {
        const char* what;
        CodeListForm form;
        std::vector<uint8_t> bytes;
        intptr_t result;
        std::vector<uint16_t> codes;
    };
    const Case cases[] = {
        {"flagged: flag 1 only", CodeListForm::kFlagged,
         Bytes({0xEB, 0x03, 3, 0, 219, 0, 1, 0x3A, 0x04, 0, 0x2A, 0x04, 2}), 0, {219}},
        {"flagged: empty", CodeListForm::kFlagged, Bytes({0xEB, 0x03, 0, 0}), 0, {}},
        {"flagged: a count past the entries", CodeListForm::kFlagged, Bytes({0xEB, 0x03, 2, 0, 219, 0, 1}), 9, {}},
        {"flagged: an entry cut short", CodeListForm::kFlagged, Bytes({0xEB, 0x03, 1, 0, 219, 0}), 9, {}},
        {"flagged: no count", CodeListForm::kFlagged, Bytes({0xEB, 0x03, 1}), 9, {}},
        {"flagged: nothing at all", CodeListForm::kFlagged, {}, 9, {}},
        {"flagged: bytes after the entries are passed over", CodeListForm::kFlagged,
         Bytes({0xEB, 0x03, 1, 0, 7, 0, 1, 0xFF}), 0, {7}},
        {"plain: every code", CodeListForm::kPlain, Bytes({0xAC, 0, 3, 0, 2, 0, 10, 0, 0, 1}), 0, {2, 10, 256}},
        {"plain: a count past the codes", CodeListForm::kPlain, Bytes({0xAC, 0, 2, 0, 2, 0}), 9, {}},
        {"byte: flag 1 only", CodeListForm::kByte, Bytes({0xD1, 0, 3, 3, 1, 4, 0, 7, 1}), 0, {3, 7}},
        {"byte: a u8 count", CodeListForm::kByte, Bytes({0xD1, 0, 0}), 0, {}},
        {"byte: a count past the entries", CodeListForm::kByte, Bytes({0xD1, 0, 2, 3, 1}), 9, {}},
        {"byte: count 255 with two bytes", CodeListForm::kByte, Bytes({0xD1, 0, 255, 3, 1}), 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        intptr_t result = -1;
        EXPECT_EQ(Listed(c.bytes, c.form, &result), c.codes);
        EXPECT_EQ(result, c.result);
    }
    intptr_t result = 0;
    EXPECT_EQ(plugin::ForEachListedCode(nullptr, 10, CodeListForm::kFlagged, nullptr, nullptr), 9);
    EXPECT_TRUE(Listed(Bytes({0, 0, 0xFF, 0xFF}), CodeListForm::kFlagged, &result).empty());
    EXPECT_EQ(result, 9) << "65535 entries announced in four bytes";
}

TEST(CodeLists, TheMaskIsTheBitsOfTheListedCodesInTheTable) {
    constexpr plugin::CodeBit kTable[] = {{219, 1}, {1082, 2}, {7, 0x200}};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t mask;
        intptr_t result;
    };
    const Case cases[] = {
        {"both state attributes", Bytes({0xEB, 0x03, 2, 0, 219, 0, 1, 0x3A, 0x04, 1}), 3, 0},
        {"a code not in the table is ignored", Bytes({0xEB, 0x03, 2, 0, 0x10, 0x27, 1, 7, 0, 1}), 0x200, 0},
        {"unflagged", Bytes({0xEB, 0x03, 1, 0, 219, 0, 0}), 0, 0},
        {"a list that cannot be read sets nothing", Bytes({0xEB, 0x03, 3, 0, 219, 0, 1}), 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        intptr_t result = -1;
        EXPECT_EQ(plugin::CodeListMask(c.bytes.data(), c.bytes.size(), CodeListForm::kFlagged, kTable, &result),
                  c.mask);
        EXPECT_EQ(result, c.result);
    }
    const std::vector<uint8_t> list = Bytes({0xE9, 0x03, 2, 0, 82, 0, 0, 7, 0, 1});
    EXPECT_TRUE(plugin::CodeListHas(list.data(), list.size(), CodeListForm::kFlagged, 7));
    EXPECT_FALSE(plugin::CodeListHas(list.data(), list.size(), CodeListForm::kFlagged, 82)) << "flag 0";
    EXPECT_FALSE(plugin::CodeListHas(list.data(), 5, CodeListForm::kFlagged, 7)) << "cut short";
}

TEST(MaskField, LoadsOnceAndALoadThatFoundNothingStillCounts) {
    plugin::MaskField field{0};
    plugin::MaskField loaded{0};
    int loads = 0;
    EXPECT_EQ(plugin::LoadMaskOnce(field, loaded, 8, [&] { ++loads; return 0u; }), 0u);
    EXPECT_EQ(plugin::LoadMaskOnce(field, loaded, 8, [&] { ++loads; return 5u; }), 0u);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(loaded.load(), 8u);

    plugin::MaskField other{0};
    EXPECT_EQ(plugin::LoadMaskOnce(other, loaded, 16, [&] { ++loads; return 5u; }), 5u)
        << "a field with its own loaded bit loads by itself";
    EXPECT_EQ(loaded.load(), 24u);
    EXPECT_EQ(loads, 2);
}

TEST(MaskFieldThreads, ThreadsThatLoadAtOnceSeeTheWholeField) {
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        plugin::MaskField field{0};
        plugin::MaskField loaded{0};
        std::atomic<int> loads{0};
        std::atomic<bool> go{false};
        uint32_t seen[4] = {};
        std::vector<std::thread> threads;
        for (uint32_t& out : seen) {
            threads.emplace_back([&] {
                while (!go.load()) {
                }
                out = plugin::LoadMaskOnce(field, loaded, 4, [&] {
                    loads.fetch_add(1);
                    return 0x305u;
                });
            });
        }
        go.store(true);
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (uint32_t value : seen) {
            ASSERT_EQ(value, 0x305u) << "round " << round;
        }
        ASSERT_GE(loads.load(), 1);
        ASSERT_EQ(loaded.load(), 4u);
    }
}

}  // namespace

// The version-2 device tables on a bound session of their own: trays, bins, finishers, file boxes,
// files and forms fetched from profileV2 and from devices built from it with overrides, the row readers'
// refusals, and the decoders' checks of answers cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Xdmr2Fixture.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2TableDecoders.h"
#include "plugin_v2/Xdmr2Tables.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

std::string Pascal(const uint8_t* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

class Xdmr2TablesTest : public Xdmr2Test {
protected:
    void TearDown() override {
        if (table_) {
            HandleDispose(table_);
        }
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }
    // The device bound only, an empty table handle, the request log cleared.
    devsim::Device& Bound(const devsim::DeviceBuilder& builder) {
        devsim::Device& dev = net().add(builder);
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        table_ = HandleNew(0);
        log().clear();
        return dev;
    }
    Xdmr2Session* session() { return static_cast<Xdmr2Context*>(context_)->bindOnlySession; }
    // The setting names the medium-name method was asked for, in order.
    static std::vector<std::string> MediumNameSettings() {
        std::vector<std::string> names;
        for (const devsim::LoggedCall& call :
             log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod && c.method == 144; })) {
            names.emplace_back(call.bytes.begin() + 3, call.bytes.end());
        }
        return names;
    }
    static size_t ReadsOf(uint16_t attribute) {
        return log()
            .filter([&](const devsim::LoggedCall& c) {
                return (c.op == Op::Get2 || c.op == Op::GetListElement) &&
                       std::find(c.attributes.begin(), c.attributes.end(), attribute) != c.attributes.end();
            })
            .size();
    }
    std::vector<Xdmr2TrayRow> Trays(int32_t* result = nullptr) {
        uint32_t count = 0;
        const int32_t fetched = xdmr2FetchTrayTable(session(), table_, &count);
        if (result) {
            *result = fetched;
        } else {
            EXPECT_EQ(fetched, 0);
        }
        std::vector<Xdmr2TrayRow> rows(count);
        for (uint32_t i = 0; i < count; ++i) {
            rows[i].rowSize = sizeof(Xdmr2TrayRow);
            EXPECT_EQ(xdmr2GetTrayRow(session(), table_, i, &rows[i]), 0);
        }
        return rows;
    }

    void* context_ = nullptr;
    Handle table_ = nullptr;
};

TEST_F(Xdmr2TablesTest, TheProfilesTraysWithTheirMediaCodesNamesAndLibrary) {
    Bound(devsim::profileV2());
    const std::vector<Xdmr2TrayRow> rows = Trays();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Pascal(rows[0].trayName), "Cassette 1");
    EXPECT_EQ(rows[0].trayNumber, 1);
    EXPECT_EQ(rows[0].aliases[0], 1);
    EXPECT_EQ(rows[0].aliases[1], 0x65) << "the default of an alias the device did not list";
    EXPECT_EQ(rows[0].maxCapacity, 500u);
    EXPECT_EQ(rows[0].mediumSizeId, 4);
    EXPECT_EQ(rows[0].mediumWidth, 2100u);
    EXPECT_EQ(rows[0].mediumHeight, 2970u);
    EXPECT_EQ(rows[0].mediumOrientation, 1);
    EXPECT_EQ(rows[0].mediumLinger, 80);
    EXPECT_EQ(rows[0].mediumCodeType, 1);
    EXPECT_EQ(rows[0].extendedFlag, 1);
    EXPECT_EQ(rows[0].extendedType, 3);
    EXPECT_EQ(rows[0].libraryId, 7u);
    EXPECT_EQ(rows[0].brandCode, 1);
    EXPECT_EQ(Pascal(rows[0].brandName), "BrandA");
    EXPECT_EQ(rows[1].mediumType, 2);
    EXPECT_EQ(rows[1].extendedType, 4);
    EXPECT_EQ(rows[1].libraryId, 0u) << "the library lists tray 1 only";
    // The manual feed keeps every medium default.
    EXPECT_EQ(rows[2].trayType, 3);
    EXPECT_EQ(rows[2].mediumType, 1);
    EXPECT_EQ(rows[2].mediumColor, 255);
    EXPECT_EQ(rows[2].extendedType, 1);
    EXPECT_EQ(Pascal(rows[0].mediumName), "Plain");
    EXPECT_EQ(Pascal(rows[1].mediumName), "Recycled");
    EXPECT_EQ(Pascal(rows[2].mediumName), "Manual feed");
    EXPECT_EQ(MediumNameSettings(), (std::vector<std::string>{"CASSETTE1-NAME", "CASSETTE2-NAME", "TRAY-NAME"}));
}

TEST_F(Xdmr2TablesTest, TrayEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(devsim::DeviceBuilder&)> change;
        std::function<void(const std::vector<Xdmr2TrayRow>&)> check;
    };
    const Case cases[] = {
        {"2150 not listed: an empty table, no read",
         [](devsim::DeviceBuilder& b) { b.attr(601, 111, V::flagged({{2152, 1}, {2153, 1}})); },
         [](const std::vector<Xdmr2TrayRow>& rows) {
             EXPECT_TRUE(rows.empty());
             EXPECT_EQ(ReadsOf(2150), 0u);
             EXPECT_TRUE(MediumNameSettings().empty());
         }},
        {"an entry of an unknown tray before tray 2's: tray 2 still gets its medium",
         [](devsim::DeviceBuilder& b) {
             const auto medium = [](uint8_t tray, uint8_t type) {
                 return V::rec({V::u8(tray), V::u8(0), V::rec({V::u8(type), V::u8(1), V::u16(9)}), V::u32(1),
                                V::u32(2), V::u8(0), V::fixed({0, 0, 0})});
             };
             b.attr(601, 2152, V::list8({medium(9, 6), medium(2, 8)}));
         },
         [](const std::vector<Xdmr2TrayRow>& rows) {
             ASSERT_EQ(rows.size(), 3u);
             EXPECT_EQ(rows[0].mediumType, 1) << "tray 1 not listed: its default";
             EXPECT_EQ(rows[1].mediumType, 8);
             EXPECT_EQ(rows[1].mediumSizeId, 9);
         }},
        {"a 2152 the wrapper cannot convert: not applied, the rest read",
         [](devsim::DeviceBuilder& b) { b.attr(601, 2152, devsim::Bad::list(3, V::fixed({1, 2}))); },
         [](const std::vector<Xdmr2TrayRow>& rows) {
             ASSERT_EQ(rows.size(), 3u);
             EXPECT_EQ(rows[0].mediumWidth, 0u);
             EXPECT_EQ(rows[0].extendedType, 3) << "2216 still applied";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
            context_ = nullptr;
            HandleDispose(table_);
            table_ = nullptr;
        }
        net().reset();
        devsim::DeviceBuilder builder = devsim::profileV2();
        c.change(builder);
        Bound(builder);
        c.check(Trays());
    }
}

TEST_F(Xdmr2TablesTest, RowReadersRefuseWhatTheTableDoesNotHold) {
    Bound(devsim::profileV2());
    uint32_t count = 0;
    ASSERT_EQ(xdmr2FetchBinTable(session(), table_, &count), 0);
    ASSERT_EQ(count, 2u);
    Xdmr2BinRow bin = {};
    bin.rowSize = sizeof(bin);
    ASSERT_EQ(xdmr2GetBinRow(session(), table_, 1, &bin), 0);
    EXPECT_EQ(Pascal(bin.binName), "Face up");
    EXPECT_EQ(bin.binType, 2);
    EXPECT_EQ(bin.nameEnable, 1);
    EXPECT_EQ(bin.maxCapacity, 100u);
    ASSERT_EQ(xdmr2GetBinRow(session(), table_, 0, &bin), 0);
    EXPECT_EQ(bin.linger, 30);
    EXPECT_EQ(xdmr2GetBinRow(session(), table_, 2, &bin), -50) << "index at the count";
    bin.rowSize = 56;
    EXPECT_EQ(xdmr2GetBinRow(session(), table_, 0, &bin), -50) << "a row of another size";
    bin.rowSize = sizeof(bin);
    EXPECT_EQ(xdmr2GetBinRow(nullptr, table_, 0, &bin), -50);
    EXPECT_EQ(xdmr2GetBinRow(session(), nullptr, 0, &bin), -50);
    EXPECT_EQ(xdmr2GetBinRow(session(), table_, 0, nullptr), -50);
    // A table whose count says more rows than it holds.
    platform::StoreU32LE(*table_, 0, 3);
    EXPECT_EQ(xdmr2GetBinRow(session(), table_, 2, &bin), -50);
    Xdmr2TrayRow tray = {};
    tray.rowSize = sizeof(tray);
    EXPECT_EQ(xdmr2GetTrayRow(session(), table_, 0, &tray), -50) << "bin bytes hold no tray row";
}

TEST_F(Xdmr2TablesTest, AHundredTraysAllKept) {
    // A 2150 answer of 100 trays, each {number, code 0, "T", type 2, one alias, orientation 1, 10}.
    std::vector<uint8_t> answer = {0x66, 0x08, 100};
    for (uint8_t i = 1; i <= 100; ++i) {
        answer.insert(answer.end(), {i, 0, 0, 1, 'T', 2, 1, i, 1, 10, 0, 0, 0});
    }
    uint32_t count = 0;
    ASSERT_EQ(xdmr2DecodeTrayList(answer.data(), answer.size(), nullptr, 0, &count), 0);
    ASSERT_EQ(count, 100u);
    std::vector<Xdmr2TrayRow> rows(count);
    ASSERT_EQ(xdmr2DecodeTrayList(answer.data(), answer.size(), rows.data(), count, &count), 0);
    EXPECT_EQ(rows[99].trayNumber, 100);
    EXPECT_EQ(rows[99].aliases[0], 100);
    EXPECT_EQ(rows[99].maxCapacity, 10u);
    // Every answer cut short is refused and leaves the rows as they were.
    for (size_t cut = 0; cut < answer.size(); ++cut) {
        std::vector<uint8_t> shorter(answer.begin(), answer.begin() + cut);
        std::vector<Xdmr2TrayRow> untouched(count);
        std::memset(untouched.data(), 0x5A, untouched.size() * sizeof(Xdmr2TrayRow));
        uint32_t shortCount = 77;
        ASSERT_EQ(xdmr2DecodeTrayList(shorter.data(), shorter.size(), untouched.data(), count, &shortCount), 9) << cut;
        EXPECT_EQ(shortCount, 77u);
        EXPECT_EQ(untouched[0].trayNumber, 0x5A);
    }
}

TEST_F(Xdmr2TablesTest, FinishersTheirFunctionsAndUnits) {
    // Finishers of kinds 1 and 3, kind 3 trimming (detail 9) and binding (function 8, detail 16).
    devsim::DeviceBuilder builder = devsim::profileV2();
    const auto function = [](uint8_t code, uint8_t detail) {
        return V::rec({V::u8(code), V::text(0, ""), V::list8({V::rec({V::u8(detail), V::u32(0)})})});
    };
    builder.attr(601, 2321, V::list8({V::rec({V::u8(1), V::list8({function(1, 1), function(3, 3)})}),
                                      V::rec({V::u8(3), V::list8({function(4, 9), function(8, 16)})})}));
    Bound(builder);
    Xdmr2FinisherFunctions functions = {};
    ASSERT_EQ(xdmr2GetFinisherInfo(session(), 3, &functions), 0);
    EXPECT_EQ(functions.functions, 32u | 64u);
    EXPECT_EQ(functions.trimming, 2u);
    EXPECT_EQ(functions.binding, 1u);
    EXPECT_EQ(functions.stapling, 0u) << "finisher 1's functions are not taken";
    ASSERT_EQ(xdmr2GetFinisherInfo(session(), 255, &functions), 0);
    EXPECT_EQ(functions.functions, 1u | 4u | 32u | 64u);
    EXPECT_EQ(functions.punching, 1u);

    uint32_t count = 0;
    Xdmr2FinisherEntry* finishers = nullptr;
    ASSERT_EQ(xdmr2GetFinisherList(session(), &count, &finishers), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(Pascal(finishers[0].name), "Finisher-1");
    EXPECT_EQ(finishers[0].type, 2);
    EXPECT_EQ(finishers[0].binCount, 2);
    MemFree(finishers);

    uint8_t punch = 0;
    uint8_t bins = 0;
    uint8_t inserter = 0;
    ASSERT_EQ(xdmr2GetFinisherUnits(session(), &punch, &bins, &inserter), 0);
    EXPECT_EQ(punch, 3);
    EXPECT_EQ(inserter, 1);
    EXPECT_EQ(bins, 0) << "no unit of kind 10";
    uint8_t present = 0;
    EXPECT_EQ(xdmr2GetPunchSupport(session(), &present), 0);
    EXPECT_EQ(present, 1);
    uint32_t mask = 0;
    EXPECT_EQ(xdmr2GetFinishingMask(session(), &mask), 0);
    EXPECT_EQ(mask, 1u | 4u);
    EXPECT_EQ(xdmr2GetPunchSupport(session(), nullptr), -50);
    EXPECT_EQ(xdmr2GetFinishingMask(session(), nullptr), -50);
    EXPECT_EQ(xdmr2GetFinisherInfo(nullptr, 255, &functions), -50);
}

TEST_F(Xdmr2TablesTest, FinisherDecodersRefuseAnswersCutShort) {
    // 2321 {one finisher of kind 1: function 3 "p" with detail 4}, 2163 {one puncher with block {5}},
    // 2054 {code 10 sub-code 215}, 2297 {kind 1 "F", type 2, one bin}.
    const std::vector<uint8_t> info = {0x11, 0x09, 1, 1, 1, 3, 0, 0, 1, 'p', 1, 4, 0, 0, 0, 0};
    const std::vector<uint8_t> units = {0x73, 0x08, 1, 0, 0, 0, 1, 'P', 6, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0,    0,    0, 0, 0, 0, 0, 0, 0, 1, 5};
    const std::vector<uint8_t> finishing = {0x06, 0x08, 1, 0, 10, 0, 215, 0, 1};
    const std::vector<uint8_t> finishers = {0xF9, 0x08, 1, 1, 0, 0, 1, 'F', 2, 1, 9, 0};
    Xdmr2FinisherFunctions functions = {};
    ASSERT_EQ(xdmr2DecodeFinisherFunctions(info.data(), info.size(), 255, &functions), 0);
    EXPECT_EQ(functions.functions, 4u);
    EXPECT_EQ(functions.punching, 2u);
    uint8_t punch = 7;
    ASSERT_EQ(xdmr2DecodeFinisherUnits(units.data(), units.size(), &punch, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(punch, 5);
    uint32_t mask = 0;
    ASSERT_EQ(xdmr2DecodeFinishingMask(finishing.data(), finishing.size(), &mask), 0);
    EXPECT_EQ(mask, 8u);
    uint32_t count = 0;
    ASSERT_EQ(xdmr2DecodeFinisherList(finishers.data(), finishers.size(), nullptr, 0, &count), 0);
    EXPECT_EQ(count, 1u);
    for (size_t cut = 0; cut + 1 < info.size(); ++cut) {
        Xdmr2FinisherFunctions kept = {99, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(xdmr2DecodeFinisherFunctions(info.data(), cut, 255, &kept), 9) << cut;
        EXPECT_EQ(kept.functions, 99u);
    }
    for (size_t cut = 0; cut < units.size(); ++cut) {
        uint8_t kept = 7;
        EXPECT_EQ(xdmr2DecodeFinisherUnits(units.data(), cut, &kept, nullptr, nullptr, nullptr), 9) << cut;
        EXPECT_EQ(kept, 7);
    }
    for (size_t cut = 0; cut < finishing.size(); ++cut) {
        EXPECT_EQ(xdmr2DecodeFinishingMask(finishing.data(), cut, &mask), 9) << cut;
    }
    for (size_t cut = 0; cut < finishers.size(); ++cut) {
        EXPECT_EQ(xdmr2DecodeFinisherList(finishers.data(), cut, nullptr, 0, &count), 9) << cut;
    }
}

TEST_F(Xdmr2TablesTest, BoxesFormsAndTheirNamesFollowTheirHandles) {
    // A box without a name (10617 only) between the profile's two: each name stays with its box.
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.object(4099, 1002, 4033).attr(4099, 10617, V::u16(9));
    devsim::Device& dev = Bound(builder);
    dev.addStoredJob(4101, devsim::JobSpec{});
    uint32_t count = 0;
    ASSERT_EQ(xdmr2FetchFileBoxList(session(), 1, table_, &count), 0);
    ASSERT_EQ(count, 3u);
    std::vector<Xdmr2FileBoxEntry> boxes(count);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(xdmr2GetFileBoxEntry(session(), table_, i, &boxes[i]), 0);
    }
    std::vector<std::string> seen;
    for (const Xdmr2FileBoxEntry& box : boxes) {
        seen.push_back(std::to_string(box.handle) + " " + std::to_string(box.number) + " " + Pascal(box.name) + " " +
                       std::to_string(box.executePrint) + " " + std::to_string(box.hasFiles) + " " +
                       std::to_string(box.hasPassword));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"4099 9  0 0 0", "4101 1 Scans 1 1 0", "4102 2 Private 1 0 1"}));
    EXPECT_EQ(xdmr2GetFileBoxEntry(session(), table_, 3, &boxes[0]), -50);

    HandleSetSize(table_, 0);
    ASSERT_EQ(xdmr2FetchFormList(session(), table_, &count), 0);
    ASSERT_EQ(count, 2u);
    Xdmr2FormEntry form = {};
    ASSERT_EQ(xdmr2GetFormEntry(session(), table_, 1, &form), 0);
    EXPECT_EQ(Pascal(form.name), "Letter");
    EXPECT_EQ(form.nameCode, 1);
    EXPECT_EQ(form.time.year, 2026);
    EXPECT_EQ(form.time.month, 4);
    EXPECT_EQ(form.time.hour, 9) << "the device's time as it came";
}

}  // namespace

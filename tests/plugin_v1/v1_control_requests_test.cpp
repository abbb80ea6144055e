// The version-1 control requests and setters at the request layer: the stored-job parameter block (its
// entries by store option, the date and time words against the decoder of job times, the notify
// parameter by address type), the user name a stored-job print carries, the card id's padding, the
// head-cleaning information read through the bounded reader, the setters' refusal code and the
// requests no handler sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "FailureWalk.h"
#include "WrapXdmr/WrapNamespace.h"
#include "platform/bytes.h"
#include "platform/names.h"
#include "platform/timeclock.h"
#include "plugin_v1/Xdmr1ControlRequests.h"
#include "plugin_v1/Xdmr1ControlDecoders.h"
#include "plugin_v1/Xdmr1DeviceSetters.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1SetControl.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

// A Pascal string of the text.
std::vector<uint8_t> Pascal(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() + 1, static_cast<uint8_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[i + 1] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

class Xdmr1ControlRequestsTest : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        startWrapper();
    }
    void TearDown() override {
        xdmr1CloseSession(&session_, 1);
        platform::TestClockOff();
        platform::SetNamesForTest(nullptr, nullptr);
        DevsimFixture::TearDown();
    }
    // A session on the device at 192.0.2.11 (a protocol address of type 2), the open's requests cleared.
    devsim::Device& open(devsim::DeviceBuilder builder = devsim::profileV1()) {
        devsim::Device& device = net().add(std::move(builder));
        const PrinterAddress ip = ipAddress("192.0.2.11");
        EXPECT_EQ(xdmr1OpenSession(&ip, 2, 3, &session_, nullptr), 0);
        log().clear();
        return device;
    }
    std::vector<devsim::LoggedCall> calls(Op op) const {
        return log().filter([op](const devsim::LoggedCall& call) { return call.op == op; });
    }
    // The block as built for the session, the user name and the time.
    std::vector<uint8_t> block(const uint8_t* user, const platform::LocalTime* local, uint16_t* entries) {
        std::vector<uint8_t> bytes(kXdmr1StoredJobBlockMax);
        GlueSink sink = GlueSink::Into(bytes.data(), bytes.size());
        EXPECT_TRUE(xdmr1BuildStoredJobBlock(session_, 0x44, user, local, sink, entries));
        bytes.resize(sink.offset());
        return bytes;
    }

    Xdmr1Session* session_ = nullptr;
};

// Monday 4 January 2027, 17:30:45.678 local, nine hours ahead of universal time.
constexpr platform::LocalTime kLocal = {2027, 1, 0, 4, 17, 30, 45, 678};
constexpr int32_t kZoneMinutes = 9 * 60;

TEST_F(Xdmr1ControlRequestsTest, TheDateAndTimeWordsComeBackThroughTheJobTimeDecoder) {
    open();
    platform::TestClockSet(0, kLocal);
    platform::TestClockSetZone(kZoneMinutes);
    const std::vector<uint8_t> user = Pascal("bob");
    uint16_t entries = 0;
    const std::vector<uint8_t> bytes = block(user.data(), &kLocal, &entries);
    // profileV1 lists no store option: the user entry and the date entry only.
    ASSERT_EQ(entries, 2);
    const std::vector<uint8_t> userEntry = {0x44, 0, 0, 0, 6, 0, 17, 0, 3, 'b', 'o', 'b'};
    ASSERT_EQ(bytes.size(), userEntry.size() + 6 + 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), userEntry);
    EXPECT_EQ(platform::LoadU32LE(bytes.data(), 12), 0x44u);
    EXPECT_EQ(platform::LoadU16LE(bytes.data(), 16), 9);
    // 08:30:45 universal time, the same Monday (day-of-week code 1).
    const uint32_t date = platform::LoadU32LE(bytes.data(), 18);
    const uint32_t time = platform::LoadU32LE(bytes.data(), 22);
    EXPECT_EQ(date, 2027u << 20 | 1u << 16 | 4u << 11 | 1u << 8);
    EXPECT_EQ(time, 8u << 24 | 30u << 16 | 45000u);
    platform::LocalTime back{};
    ASSERT_EQ(xdmr1DecodeDateTime(bytes.data() + 18, &back, true), bytes.data() + 26);
    EXPECT_EQ(back.year, 2027);
    EXPECT_EQ(back.month, 1);
    EXPECT_EQ(back.day, 4);
    EXPECT_EQ(back.dayOfWeek, 1);
    EXPECT_EQ(back.hour, 17);
    EXPECT_EQ(back.minute, 30);
    EXPECT_EQ(back.second, 45);
    EXPECT_EQ(back.milliseconds, 0) << "the milliseconds are not sent";

    // A day the system cannot turn into universal time is left out; no name, no user entry.
    const platform::LocalTime bad = {2027, 2, 0, 30, 1, 0, 0, 0};
    EXPECT_TRUE(block(nullptr, &bad, &entries).empty());
    EXPECT_EQ(entries, 0);
}

TEST_F(Xdmr1ControlRequestsTest, TheStoreOptionsAddTheNotifyAndOptionEntries) {
    struct Case {
        std::vector<uint16_t> codes;  // attribute 172 of 501: 2 option 64, 10 option 128, 8 option 0x100
        std::vector<uint16_t> kinds;
    };
    const Case cases[] = {
        {{2, 10, 8}, {2, 10, 8}},
        {{10}, {10}},
        {{8, 2}, {8}},
        {{2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.size());
        xdmr1CloseSession(&session_, 1);
        net().reset();
        std::vector<devsim::Value> codes;
        for (uint16_t code : c.codes) {
            codes.push_back(V::u16(code));
        }
        open(devsim::profileV1().attr(501, 172, V::list16(codes)));
        uint16_t entries = 0;
        const std::vector<uint8_t> bytes = block(nullptr, nullptr, &entries);
        std::vector<uint16_t> kinds;
        platform::ByteReader reader(bytes.data(), bytes.size());
        while (reader.Remaining() != 0) {
            EXPECT_EQ(reader.U32(), 0x44u);
            const uint16_t kind = reader.U16();
            kinds.push_back(kind);
            // The notify parameter of an IPv4 binding is 22 bytes; 10 is {3, 0, 0}, 8 is {0}.
            const std::vector<uint8_t> payload = kind == 2    ? std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 9, 0, 2, 0, 6,
                                                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                                 : kind == 10 ? std::vector<uint8_t>{3, 0, 0}
                                                              : std::vector<uint8_t>{0};
            const uint8_t* at = reader.Take(payload.size());
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(at, at + payload.size()), payload) << kind;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(entries, c.kinds.size());
    }
}

TEST_F(Xdmr1ControlRequestsTest, TheNotifyParameterByAddressType) {
    for (uint16_t type : {2, 15, 7}) {
        SCOPED_TRACE(type);
        uint8_t bytes[32] = {};
        GlueSink sink = GlueSink::Into(bytes, sizeof(bytes));
        ASSERT_TRUE(xdmr1BuildNotifyParameter(type, sink));
        EXPECT_EQ(sink.offset(), type == 2 ? 22 : 1);
        EXPECT_EQ(bytes[0], type == 2 ? 1 : 0);
    }
    uint8_t small[21] = {};
    GlueSink tooSmall = GlueSink::Into(small, sizeof(small));
    EXPECT_FALSE(xdmr1BuildNotifyParameter(2, tooSmall));
}

TEST_F(Xdmr1ControlRequestsTest, TheUserNameIsCutTo63BytesWithoutSplittingACharacter) {
    struct Case {
        std::string name;
        std::string sent;
    };
    const std::string sixtyTwo(62, 'a');
    const Case cases[] = {
        {std::string(80, 'u'), std::string(63, 'u')},
        {sixtyTwo + "\x82\xa0" + "zz", sixtyTwo + " "},
        {sixtyTwo + "b\x82\xa0", sixtyTwo + "b"},
        {"carol", "carol"},
    };
    for (const Case& c : cases) {
        platform::SetNamesForTest("HOST", c.name.c_str());
        uint8_t pascal[kXdmr1StoredJobUserMax + 1] = {};
        xdmr1StoredJobUserName(pascal);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]), c.sent);
    }
}

TEST_F(Xdmr1ControlRequestsTest, TheCardIdIsPaddedOrCutToEightCharacters) {
    open(devsim::profileV1().method(101, 14849, devsim::methods::cardUsers({{"00000123", 9}, {"12345678", 10}})));
    struct Case {
        std::string id;
        std::string sent;
        uint32_t user;
        uint8_t done;
    };
    const Case cases[] = {
        {"123", "00000123", 9, 1},
        {"123456789", "12345678", 10, 1},
        {"77", "00000077", 0, 0},  // unknown: the device's 8 is folded, and done stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log().clear();
        uint32_t user = 99;
        uint8_t done = 9;
        EXPECT_EQ(xdmr1CheckUserId(session_, Pascal(c.id).data(), &user, &done), 0);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(done, c.done);
        std::vector<uint8_t> sent(10, 0);
        const std::vector<uint8_t> id = Pascal(c.sent);
        sent.insert(sent.end(), id.begin(), id.end());
        ASSERT_EQ(calls(Op::ExecuteMethod).size(), 1u);
        EXPECT_EQ(calls(Op::ExecuteMethod)[0].bytes, sent);
    }
    EXPECT_EQ(xdmr1CheckUserId(nullptr, Pascal("1").data(), nullptr, nullptr), -50);
}

TEST_F(Xdmr1ControlRequestsTest, TheHeadCleaningAnswerIsReadWithinItsBytes) {
    // {u16 2132, u8 number, u16 code, Pascal text, u8 value, u8 n, n codes}.
    const std::vector<uint8_t> whole = {0x54, 0x08, 4, 0, 0, 2, 'H', 'd', 5, 3, 1, 7, 8};
    Xdmr1HeadCleaningInfo info;
    ASSERT_EQ(xdmr1DecodeHeadCleaningInfo(whole, &info), 0);
    EXPECT_EQ(info.number, 4);
    EXPECT_EQ(info.text[0], 2);
    EXPECT_EQ(info.value, 5);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(std::vector<uint8_t>(info.codes, info.codes + 3), (std::vector<uint8_t>{1, 7, 8}));
    // A count past the codes, a text past the answer, another attribute, nothing at all.
    std::vector<uint8_t> countPast = whole;
    countPast[9] = 4;
    std::vector<uint8_t> textPast = whole;
    textPast[5] = 40;
    std::vector<uint8_t> otherId = whole;
    otherId[0] = 0x55;
    for (const std::vector<uint8_t>& bad : {countPast, textPast, otherId, std::vector<uint8_t>{}}) {
        EXPECT_EQ(xdmr1DecodeHeadCleaningInfo(bad, &info), 9);
        EXPECT_EQ(info.count, 0);
    }
}

TEST_F(Xdmr1ControlRequestsTest, SettersHandTheRefusedArgumentOnAs15850AndFoldTheRest) {
    devsim::Device& device = open(devsim::profileV1());
    const uint32_t values[] = {1, 2};
    struct Case {
        uint16_t status;
        int32_t result;
    };
    for (const Case& c : {Case{11, 15850}, Case{9, 0}, Case{12, 12}, Case{20, 20}}) {
        SCOPED_TRACE(c.status);
        device.on(Op::ExecuteMethod).status(c.status).times(3);
        const uint16_t cyan = 5;
        EXPECT_EQ(xdmr1SetCalibrationValues(session_, nullptr, &cyan, nullptr, nullptr, nullptr, nullptr), c.result);
        EXPECT_EQ(xdmr1SetPrintAdjustment(session_, 2, values), c.result);
        EXPECT_EQ(xdmr1SetDetailMedia(session_, 2, values), c.result);
    }
    // More values than the count byte holds are refused before anything is sent.
    log().clear();
    std::vector<uint32_t> many(256, 1);
    EXPECT_EQ(xdmr1SetPrintAdjustment(session_, 256, many.data()), -50);
    EXPECT_TRUE(calls(Op::ExecuteMethod).empty());
}

TEST_F(Xdmr1ControlRequestsTest, TheRequestsNoHandlerSends) {
    devsim::Device& device = open(devsim::profileV1());
    const uint32_t job = device.addJob({});
    EXPECT_EQ(xdmr1PromoteJob(session_, job), 0);
    ASSERT_EQ(calls(Op::PromoteJob).size(), 1u);
    EXPECT_EQ(calls(Op::PromoteJob)[0].cls, 501u);
    EXPECT_EQ(xdmr1InterruptJob(session_, 0x9999), 8);
    const uint8_t params[] = {1, 2};
    EXPECT_EQ(xdmr1ExecuteFile(session_, 5, 3, params, 2), 7);
    EXPECT_EQ(xdmr1PrintStoredJob(session_, 5, nullptr, nullptr), 7);
    uint8_t echo[4] = {'a', 'b', 'c', 0};
    uint32_t size = 3;
    uint8_t first = 0;
    EXPECT_EQ(xdmr1Echo(session_, echo, &size, &first), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(echo), 3), "abc");
    size = 0;
    EXPECT_EQ(xdmr1Echo(session_, nullptr, &size, &first), 0);
    EXPECT_EQ(first, 16);
    Handle records = HandleNewClear(0);
    uint32_t total = 5;
    EXPECT_EQ(xdmr1AcquireRecords(session_, 1, records, &total), 6);
    EXPECT_EQ(total, 0u);
    HandleDispose(records);
    EXPECT_EQ(xdmr1ExecuteHeadCleaning(nullptr, 1, 0, nullptr), -50);
    EXPECT_EQ(xdmr1SetAttribute(session_, 101, 1017, nullptr, 3), -50);
}

TEST_F(Xdmr1ControlRequestsTest, TheHeadCleaningBlockWithoutMemory) {
    open(devsim::profileV1());
    const uint8_t codes[] = {1, 7};
    WalkAllocationFailures([&] {
        const int32_t result = xdmr1ExecuteHeadCleaning(session_, 1, 2, codes);
        EXPECT_TRUE(result == 0 || result == -108 || result == -32759) << result;
        return result == 0;
    });
    WalkAllocationFailures([&] {
        const int32_t result = xdmr1PrintStoredJob(session_, 5, nullptr, nullptr);
        EXPECT_TRUE(result == 7 || result == -108) << result;
        return result == 7;
    }, FailedRuns::kMaySucceed);  // the store options' read may fail first, which leaves them out
}

}  // namespace

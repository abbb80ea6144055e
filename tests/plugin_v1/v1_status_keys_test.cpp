// The device-status and support keys of version-1 devices as a host reads them: every key of the first
// eleven handlers on the built-in profile with one read per handler, a state read that fails, request
// keys of another kind, the model rules, the detail-code rule, and how the handlers fold device results.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1StatusKeys.h"
#include "devsim/profile_values.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

using Read = std::pair<uint32_t, uint16_t>;

// object and attribute of one ListAttributes

class V1StatusKeysTest : public AdminSessionTest {
protected:
    // The tri-state answers are constant strings, made once for the process.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmTriStateTexts();
    }
    KRV_TICKET Ask(std::initializer_list<AskedKey> keys) {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : keys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
    KRV_TICKET AskEveryKey() {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : kV1StatusKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
    // The attribute reads in the log, in order.
    static std::vector<Read> Reads() {
        std::vector<Read> reads;
        for (const devsim::LoggedCall& call :
             log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ListAttributes; })) {
            reads.emplace_back(call.object, call.attributes.empty() ? 0 : call.attributes[0]);
        }
        return reads;
    }
    // GetInfo of the request on a fresh answer ticket: the result; the answer in *answer.
    static KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        return KRV_AdminGetInfo(handle, request, *answer);
    }
};

// profileV1 with one attribute left out.
devsim::DeviceBuilder ProfileV1Without(uint32_t object, uint16_t id) {
    devsim::DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    for (const devsim::ProfileValue& value : devsim::ProfileV1Values()) {
        if (value.object != object || value.id != id) {
            builder.attr(value.object, value.id, value.value, value.settable);
        }
    }
    return builder;
}

devsim::Value State219(uint32_t detail, uint32_t online, std::vector<uint32_t> further) {
    std::vector<devsim::Value> codes;
    for (uint32_t code : further) {
        codes.push_back(V::u32(code));
    }
    return V::rec({V::u8(2), V::u32(0), V::u8(2), V::u32(detail), V::u32(online), V::list8(std::move(codes))});
}

devsim::Value Components(uint16_t kvrdSecondVersion) {
    return V::list16(
        {V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2), V::u16(3)})}),
         V::rec({V::u8(5), V::text(3, "KVRD"), V::times({V::u16(1), V::u16(kvrdSecondVersion), V::u16(0)})})});
}

TEST_F(V1StatusKeysTest, EveryStatusKeyOfTheBuiltInProfileInOneReadPerHandler) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    log().clear();
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, AskEveryKey(), answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv1.0");
    EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "SimPrinter-1");
    for (const char* suffix : {"", "NotComm"}) {
        SCOPED_TRACE(std::string("state keys") + suffix);
        const auto key = [&](const char* name) { return std::string("Quellan.Printer") + name + suffix; };
        EXPECT_EQ(AnswerText(answer, key("Online").c_str()), "true");
        EXPECT_EQ(AnswerSInt32(answer, key("StatusCode").c_str()), 0);
        EXPECT_EQ(AnswerSInt32(answer, key("DetailCode").c_str()), 0);
        EXPECT_EQ(AnswerText(answer, key("PanelMessage").c_str()), "READY");
    }
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrinterDetailCodeList"), std::vector<int32_t>{0});
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3);
    EXPECT_EQ(AnswerText(answer, "Quellan.SecuredSupport"), "true");
    EXPECT_EQ(AnswerText(answer, "Quellan.ManagementLevelSupport"), "true");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.BindingPrintSupport"), 1);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.BinderSheetSupport"), 3);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.AdditionalSheetSupport"), 0);
    // One read per handler, and no capability read: the state attributes were listed at the open.
    EXPECT_EQ(Reads(), (std::vector<Read>{{101, 1056},
                                          {101, 219},
                                          {601, 126},
                                          {101, 219},
                                          {501, 2058},
                                          {501, 161},
                                          {101, 115},
                                          {501, 2185},
                                          {501, 2097},
                                          {501, 2114}}));
    EXPECT_EQ(log().ops().size(), Reads().size()) << "nothing but attribute reads";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusKeysTest, AFailingStateReadIsAnsweredByItsCodeAndTheDispatchGoesOn) {
    struct Case {
        const char* what;
        uint16_t status;
        const char* online;
        int32_t statusCode;
        int32_t detailCode;
        const char* panel;
    };
    const Case cases[] = {
        {"16003: the session's state as the open read it", 16003, "true", 0, 0, "READY"},
        {"6: the failure answers", 6, "FAILURE", static_cast<int32_t>(0x80000001u), 1003, "FAILURE"},
        {"9: the same", 9, "FAILURE", static_cast<int32_t>(0x80000001u), 1003, "FAILURE"},
    };
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().device(0)->on(Op::ListAttributes).attr(219).status(c.status);
        log().clear();
        KRV_TICKET answer = NewTicket();
        ASSERT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState},
                                        {"Quellan.PrinterStatusCode", kUnknownCodeSInt32},
                                        {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
                                        {"Quellan.PrinterPanelMessage", kUnknownCodeText},
                                        {"Quellan.PlexSupport", kUnknownCodeSInt32}}),
                                   answer),
                  0);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), c.online);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStatusCode"), c.statusCode);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), c.detailCode);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterPanelMessage"), c.panel);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3) << "a later handler still answers";
        EXPECT_EQ(Reads(), (std::vector<Read>{{101, 219}, {501, 2058}})) << "no panel read after the failed state";
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusKeysTest, RequestKeysOfAnotherKind) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);

    // A state key of another kind counts as not asked.
    KRV_TICKET request = Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState}});
    SetSInt32List(request, "Quellan.PrinterStatusCode", {1, 2});
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "true");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStatusCode"), std::nullopt);

    // The panel message and the other handlers' keys end the dispatch with -9591.
    struct Case {
        const char* what;
        const char* key;
        const char* laterKey;
    };
    const Case cases[] = {
        {"the panel message as an integer list", "Quellan.PrinterPanelMessage", "Quellan.PlexSupport"},
        {"the plex support as an integer list", "Quellan.PlexSupport", "Quellan.BinderSheetSupport"},
        {"the detail-code list as an integer", "Quellan.PrinterDetailCodeList", "Quellan.SecuredSupport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request = Ask({{c.laterKey, kUnknownCodeSInt32}});
        // An integer is written as its decimal text, so only a list is of another kind for a text key.
        if (std::string(c.key) != "Quellan.PrinterDetailCodeList") {
            SetSInt32List(request, c.key, {1});
        } else {
            SetSInt32(request, c.key, 5);
        }
        answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), -9591);
        EXPECT_TRUE(HoldsNoItem(answer)) << "the dispatch ended there";
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusKeysTest, TheModelRulesOfTheModelAndTheStateReads) {
    struct Case {
        const char* what;
        std::function<devsim::DeviceBuilder()> device;
        std::string model;
        const char* online;
    };
    const std::string longName(255, 'M');
    const std::vector<Case> cases = {
        {"Tz6624 with a KVRD part of 4096 gains a space",
         [] { return devsim::profileV1().attr(101, 1056, V::text(0, "Tz6624")).attr(101, 1050, Components(4096)); },
         "Tz6624 ", "true"},
        {"Tz6624 with a KVRD part of 4095 does not",
         [] { return devsim::profileV1().attr(101, 1056, V::text(0, "Tz6624")).attr(101, 1050, Components(4095)); },
         "Tz6624", "true"},
        {"a 255-character name stays as it is",
         [&] { return devsim::profileV1().attr(101, 1056, V::text(0, longName)).attr(101, 1050, Components(4096)); },
         longName, "true"},
        {"Tz880 whose component list cannot be read takes 124's name",
         [] {
             return devsim::profileV1()
                 .attr(101, 1056, V::text(0, "Tz880"))
                 .attr(101, 1050, devsim::Bad::list(2, V::u8(1)))
                 .attr(601, 124, V::bytes("Printer 124"));
         },
         "Printer 124", "true"},
        {"no attribute 1056: 124's name",
         [] { return ProfileV1Without(101, 1056).attr(601, 124, V::bytes("Printer 124")); }, "Printer 124", "true"},
        {"a 1056 the wrapper cannot convert: 124's name",
         [] {
             return devsim::profileV1().attr(101, 1056, devsim::Bad::uint(7)).attr(601, 124, V::bytes("Printer 124"));
         },
         "Printer 124", "true"},
        {"TzA offline is online by the model rule",
         [] { return devsim::profileV1().attr(101, 1056, V::text(0, "TzA")).attr(101, 219, State219(0, 0, {})); },
         "TzA", "true"},
        {"Tz7729-7740 offline stays offline",
         [] {
             return devsim::profileV1().attr(101, 1056, V::text(0, "Tz7729-7740")).attr(101, 219, State219(0, 0, {}));
         },
         "Tz7729-7740", "false"},
        {"T alone is not of the family",
         [] { return devsim::profileV1().attr(101, 1056, V::text(0, "T")).attr(101, 219, State219(0, 0, {})); }, "T",
         "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = NewTicket();
        ASSERT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.ComponentModel", kUnknownCodeText},
                                        {"Quellan.PrinterOnline", kUnknownCodeTriState},
                                        {"Quellan.PrinterOnlineNotComm", kUnknownCodeTriState}}),
                                   answer),
                  0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), c.online);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnlineNotComm"), c.online) << "the open read the same";
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        KRV_Terminate();
        ASSERT_TRUE(net().reset());
        ASSERT_EQ(KRV_Initialize(), 0);
    }
}

TEST_F(V1StatusKeysTest, DetailCodesAndTheStateOfDevicesWithoutAttribute219) {
    struct Case {
        const char* what;
        std::function<devsim::DeviceBuilder()> device;
        const char* online;
        int32_t detailCode;
        std::vector<int32_t> list;
        const char* panel;
    };
    const std::vector<Case> cases = {
        {"0x0320: the largest other further code",
         [] {
             return devsim::profileV1().attr(101, 219, State219(0x03200001, 1, {0x03200009, 0x00010003, 0x00020001}));
         },
         "true",
         0x00020001,
         {0x03200001, 0x03200009, 0x00010003, 0x00020001},
         "READY"},
        {"0x0320 and nothing else: 0",
         [] { return devsim::profileV1().attr(101, 219, State219(0x03200001, 1, {0x0320FFFF})); },
         "true",
         0,
         {0x03200001, 0x0320FFFF},
         "READY"},
        {"a plain detail code",
         [] { return devsim::profileV1().attr(101, 219, State219(0x00050002, 0, {7})); },
         "false",
         0x00050002,
         {0x00050002, 7},
         "READY"},
        {"219 not listed: the state of 126, no list",
         [] {
             return devsim::profileV1()
                 .attr(101, 1003, V::flagged({{219, 0}}))
                 .attr(601, 126,
                       V::rec({V::u8(3), V::u8(1),
                               V::bytes(std::string("\x00\x05\x00\x04\x00\x01\x07\x00\x00\x00\x02\x09PAPER OUT\x01X",
                                                    23))}));
         },
         "false",
         0x00040005,
         {},
         "PAPER OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = NewTicket();
        ASSERT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState},
                                        {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
                                        {"Quellan.PrinterPanelMessage", kUnknownCodeText},
                                        {"Quellan.PrinterDetailCodeList", kUnknownCodeSInt32List}}),
                                   answer),
                  0);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), c.online);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), c.detailCode);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterPanelMessage"), c.panel);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrinterDetailCodeList"), c.list);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        KRV_Terminate();
        ASSERT_TRUE(net().reset());
        ASSERT_EQ(KRV_Initialize(), 0);
    }
}

TEST_F(V1StatusKeysTest, HandlersFoldTheDeviceResults) {
    struct Case {
        uint16_t status;
        KRV_STATUS result;
    };
    const Case cases[] = {{12, 15834}, {20, 16115}, {9, 0}, {7, 0}};
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        net().device(0)->on(Op::ListAttributes).attr(161).status(c.status);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PlexSupport", kUnknownCodeSInt32},
                                        {"Quellan.SecuredSupport", kUnknownCodeTriState},
                                        {"Quellan.ManagementLevelSupport", kUnknownCodeTriState}}),
                                   answer),
                  c.result);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3);
        EXPECT_EQ(AnswerText(answer, "Quellan.SecuredSupport"), "<status -9589>") << "left out";
        if (c.result == 0) {
            EXPECT_EQ(AnswerText(answer, "Quellan.ManagementLevelSupport"), "true") << "the dispatch went on";
        } else {
            EXPECT_EQ(AnswerText(answer, "Quellan.ManagementLevelSupport"), "<status -9589>") << "the dispatch ended";
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusKeysTest, AFamilyNamedForNumberedItemsSwitchesOnlyOnItsExactName) {
    struct Case {
        const char* what;
        std::function<void(KRV_TICKET)> families;
        std::optional<int32_t> plex;
        std::string model;
    };
    const std::vector<Case> cases = {
        {"no list", [](KRV_TICKET) {}, 3, "SimPrinter-1"},
        {"PlexSupport and ComponentModel",
         [](KRV_TICKET t) {
             SetTextList(t, "Quellan.ProtSupportMCA", {"X", "PlexSupport", "ComponentModel"});
         },
         // The profile has neither item: plex keeps its first flag, the model is left out.
         1, "<status -9589>"},
        {"other letter case and a longer name",
         [](KRV_TICKET t) {
             SetTextList(t, "Quellan.ProtSupportMCA", {"plexsupport", "ComponentModel2"});
         },
         3, "SimPrinter-1"},
        {"not a list", [](KRV_TICKET t) { SetText(t, "Quellan.ProtSupportMCA", "PlexSupport"); }, 3, "SimPrinter-1"},
    };
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRV_TICKET request =
            Ask({{"Quellan.PlexSupport", kUnknownCodeSInt32}, {"Quellan.ComponentModel", kUnknownCodeText}});
        c.families(request);
        KRV_TICKET answer = NewTicket();
        ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), c.plex);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
    }
    // The state family: the state keys from the attributes, without a status code.
    KRV_TICKET request = Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState},
                              {"Quellan.PrinterStatusCode", kUnknownCodeSInt32},
                              {"Quellan.PrinterPanelMessage", kUnknownCodeText}});
    SetTextList(request, "Quellan.ProtSupportMCA", {"ComponentState"});
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "true");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStatusCode"), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.PrinterPanelMessage"), "READY");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace

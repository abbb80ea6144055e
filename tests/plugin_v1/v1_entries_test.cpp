// The version-1 plug-in through its table's entries, as the service core calls them, over the simulated
// network: both session kinds, the closes, the dispatchers without a session, the context's reading of
// the open ticket, and the open's rule for the reduced model family.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "ObjRef.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1GetInfo.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using devsim::Op;

class Xdmr1EntriesTest : public DevsimFixture {
protected:
    // Constant strings and the object run time's first chunks live for the process.
    static void SetUpTestSuite();
    void SetUp() override {
        DevsimFixture::SetUp();
        startWrapper();
        ASSERT_EQ(table_.createContext(&context_, nullptr), 0);
    }
    void TearDown() override {
        table_.closeSession(context_);
        table_.closeSecondSession(context_);
        table_.disposeContext(context_);
        DevsimFixture::TearDown();
    }
    Xdmr1Context* context() const { return static_cast<Xdmr1Context*>(context_); }

    const ProtocolPlugInTable table_ = xdmr1PlugInTable;
    void* context_ = nullptr;
    PrinterAddress ip_ = ipAddress("192.0.2.11");
};

ObjHeader* NewTicket() {
    ObjHeader* ticket = nullptr;
    EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
    return ticket;
}

void SetText(ObjHeader* ticket, const char* key, const char* text) {
    ObjRef name(StrCreateWithCString(ObjDefaultAllocator(), key, StrSystemEncoding()));
    ObjRef value(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
    ASSERT_EQ(TicketSetString(ticket, name.obj, value.obj), 0);
}

bool Holds(ObjHeader* ticket, const char* key) {
    ObjRef name(StrCreateWithCString(ObjDefaultAllocator(), key, StrSystemEncoding()));
    ObjHeader* string = nullptr;
    return TicketGetString(ticket, name.obj, &string) == 0;
}

void Xdmr1EntriesTest::SetUpTestSuite() {
    TicketAgentCreator();
    ObjHeader* ticket = NewTicket();
    SetText(ticket, "Quellan.ProtocolName", "UNKNOWN");
    Holds(ticket, "Quellan.ProtocolName");
    TicketDispose(ticket);
}

TEST_F(Xdmr1EntriesTest, ABindOnlySessionBindsAndNothingElse) {
    addV1();
    log().clear();
    ASSERT_EQ(table_.openSecondSession(context_, nullptr, &ip_, 2), 0);
    EXPECT_EQ(log().ops(), std::vector<Op>{Op::Bind});
    ASSERT_NE(context()->bindOnlySession, nullptr);
    EXPECT_EQ(context()->bindOnlySession->modelName[0], 0) << "no model read";
    EXPECT_EQ(context()->bindOnlySession->bindRecord->openKind, 3);
    int a = 0;
    int b = 0;
    EXPECT_EQ(table_.checkSecondSession(context_, &a, &b), 0);
    EXPECT_EQ(table_.checkSecondSession(context_, &a, nullptr), -50);
    EXPECT_EQ(table_.openSecondSession(context_, nullptr, &ip_, 2), -50) << "the open session is kept";
    EXPECT_EQ(table_.closeSecondSession(context_), 0);
    EXPECT_EQ(table_.closeSecondSession(context_), 15831);
    EXPECT_EQ(table_.checkSecondSession(context_, &a, &b), 15831);
}

TEST_F(Xdmr1EntriesTest, AnAdministrationSessionClosesOnceAndItsRecordForgetsTheOpensAddress) {
    addV1();
    int out = 0;
    ASSERT_EQ(table_.openSession(context_, nullptr, &ip_, 2, &out), 0);
    const Xdmr1Session* session = context()->session;
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->bindRecord->printerAddress, nullptr) << "the address lived for the open only";
    EXPECT_EQ(session->bindRecord->pluginContext, context_);
    EXPECT_EQ(session->bindRecord->bindArgument, 2u);
    EXPECT_EQ(session->bindRecord->openKind, 2);
    EXPECT_EQ(session->echoVersion, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(session->modelName + 1), session->modelName[0]),
              "SimPrinter-1");
    EXPECT_EQ(session->online, 1);
    EXPECT_EQ(session->stateWord1, 2u);
    EXPECT_EQ(session->reducedMode, 0);
    EXPECT_EQ(out, 0) << "the out value is never written";
    EXPECT_EQ(table_.closeSession(context_), 0);
    EXPECT_EQ(table_.closeSession(context_), 15831);
    EXPECT_EQ(table_.closeSession(nullptr), -50);
}

TEST_F(Xdmr1EntriesTest, AfterAFailedOpenTheDispatchersTouchNeitherTicket) {
    net().add(devsim::profileV1().notProtocol());
    int out = 0;
    ASSERT_EQ(table_.openSession(context_, nullptr, &ip_, 2, &out), 15831);
    EXPECT_EQ(context()->session, nullptr);
    ObjHeader* request = NewTicket();
    ObjHeader* answer = NewTicket();
    SetText(request, "Quellan.ProtocolName", "UNKNOWN");
    EXPECT_EQ(table_.getInfo(context_, request, answer), 15831);
    EXPECT_EQ(table_.setInfo(context_, request, answer), 15831);
    EXPECT_EQ(table_.control(context_, request, answer), 15831);
    EXPECT_TRUE(Holds(request, "Quellan.ProtocolName"));
    EXPECT_FALSE(Holds(answer, "Quellan.ProtocolName"));
    EXPECT_EQ(table_.getInfo(context_, request, nullptr), -50);
    EXPECT_EQ(table_.getInfo(nullptr, request, answer), -50);
    TicketDispose(request);
    TicketDispose(answer);
}

TEST_F(Xdmr1EntriesTest, TheContextKeepsACopyOfTheOpenTicketAndItsBufferSize) {
    struct Case {
        const char* what;
        const char* value;  // Quellan.ProtBufferSize; null: no ticket
        uint32_t size;
    };
    const Case cases[] = {
        {"no open ticket", nullptr, 0},
        {"4096", "4096", 4096},
        {"not a number", "many", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjHeader* ticket = nullptr;
        if (c.value) {
            ticket = NewTicket();
            SetText(ticket, "Quellan.ProtBufferSize", c.value);
        }
        void* made = nullptr;
        ASSERT_EQ(table_.createContext(&made, ticket), 0);
        auto* context = static_cast<Xdmr1Context*>(made);
        EXPECT_EQ(context->protBufferSize, c.size);
        EXPECT_EQ(context->openTicket != nullptr, ticket != nullptr);
        if (ticket) {
            EXPECT_NE(context->openTicket, ticket) << "a copy of its own";
            TicketDispose(ticket);
            EXPECT_TRUE(Holds(static_cast<ObjHeader*>(context->openTicket), "Quellan.ProtBufferSize"));
        }
        EXPECT_EQ(table_.disposeContext(made), 0);
    }
    EXPECT_EQ(table_.createContext(nullptr, nullptr), -50);
    EXPECT_EQ(table_.disposeContext(nullptr), 0);
}

TEST_F(Xdmr1EntriesTest, ACloseAfterTheProtocolStopFreesTheSessionAndAnswersTheUnbinding) {
    addV1();
    Xdmr1Session* session = nullptr;
    ASSERT_EQ(xdmr1OpenSession(&ip_, 2, 2, &session, context_), 0);
    xdmrLibTerminate();  // unbinds every handle
    EXPECT_EQ(xdmr1CloseSession(&session, 1), 11) << "the handle is no longer bound";
    EXPECT_EQ(session, nullptr);
    // The fixture's tear-down finds every block back.
}

TEST_F(Xdmr1EntriesTest, FailedOpensLeaveTheSlotEmptyAndNothingBehind) {
    addV1();
    xdmrLibTerminate();
    AuTransTestSetOff(KRV_FAMILY_IPV4, true);
    startWrapper();
    Xdmr1Session* session = nullptr;
    EXPECT_EQ(xdmr1OpenSession(&ip_, 2, 2, &session, context_), 10556) << "the binding refused";
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(xdmr1OpenSession(&ip_, 2, 2, nullptr, context_), -50);
    EXPECT_EQ(xdmr1OpenSession(nullptr, 2, 2, &session, context_), -50);
}

TEST(Xdmr1ModelRules, ReducedModeNeedsTheModelAndProtocolAddressType7) {
    struct Case {
        const char* model;
        uint16_t addressType;
        uint16_t reducedMode;
    };
    const Case cases[] = {
        {"Tz7729-7740", 7, 2},
        {"Tz7729-7740", 2, 0},
        {"Tz7729-7740 ", 7, 0},
        {"Tz7729-774", 7, 0},
        {"SimPrinter-1", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " on type " + std::to_string(c.addressType));
        plugin::BindAddressRecord record{};
        record.protocolAddress.bytes[0] = static_cast<uint8_t>(c.addressType);
        Xdmr1Session session{};
        session.bindRecord = &record;
        session.modelName[0] = static_cast<uint8_t>(std::strlen(c.model));
        std::memcpy(session.modelName + 1, c.model, session.modelName[0]);
        xdmr1ApplyOpenModelRules(&session);
        EXPECT_EQ(session.reducedMode, c.reducedMode);
    }
}

TEST(Xdmr1ModelRules, ComparisonsAreExactOrByPrefixAsEachRuleSays) {
    struct Case {
        uint8_t rule;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {1, "Tz6624", true},      {1, "Tz6624 ", false},     {1, "Tz662", false},
        {9, "Tz4460", true},      {9, "Tz", true},           {9, "Tz7729-7740", false},
        {9, "T", false},          {12, "BRIMO BEAM 9", true}, {12, "BRIMO BEA", false},
        {14, "Morvek Perf Module-Q8", true}, {14, "Morvek Perf Module-Q9", false},
        {7, "DVX-K7", true},      {8, "DVX-K7", false},      {15, "Tz880", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " " + c.name);
        uint8_t pascal[256] = {static_cast<uint8_t>(std::strlen(c.name))};
        std::memcpy(pascal + 1, c.name, pascal[0]);
        EXPECT_EQ(xdmr1ModelRuleMatches(c.rule, pascal), c.matches);
    }
    EXPECT_EQ(kXdmr1ModelRules.size(), 14u);
    for (size_t i = 0; i < kXdmr1ModelRules.size(); ++i) {
        EXPECT_EQ(kXdmr1ModelRules[i].number, i + 1);
    }
}

TEST(Xdmr1GetInfoTable, FortyThreeRowsInTheirOrder) {
    const char* expected[] = {
        "ProtocolName", "ComponentModel", "PrinterOnline", "PrinterOnlineNotComm", "PrinterDetailCodeList",
        "PlexSupport", "SecuredSupport", "ManagementLevelSupport", "BindingPrintSupport", "BinderSheetSupport",
        "AdditionalSheetSupport", "HDExist", "LocaleSupport", "OutputBinList", "InputTrayList", "FinishingList",
        "FinisherName", "FuncForMonitor", "FileBoxList", "DeviceFormList", "BlackMarkerLinger", "WasteInkLinger",
        "BlackRank", "CalibrationHandleList", "PrinterFontListForKVRD", "ManagerName", "DeviceName",
        "BlackCalibration", "PrintAdjustment", "ZKEDetailMedia", "PaperAmount", "StatusPrintStrings",
        "MediaEditorInfo", "DeviceNumber", "JobList", "JobListNotComm", "JobAttrFromPrn", "StoreJobList",
        "StoreJobListNotComm", "StoreJobAttrFromPrn", "FaxBoardExist", "FAXLineTypeList", "FirmVersion",
    };
    static_assert(std::size(expected) == kXdmr1GetInfoRows);
    for (size_t i = 0; i < kXdmr1GetInfoRows; ++i) {
        EXPECT_EQ(std::string(kXdmr1GetInfoTable[i].key), std::string("Quellan.") + expected[i]) << "row " << i + 1;
    }
    EXPECT_EQ(kXdmr1GetInfoTable[0].handler, xdmr1GetInfoProtocolName);
    EXPECT_EQ(kXdmr1GetInfoTable[1].handler, xdmr1GetInfoComponentModel);
}

}  // namespace

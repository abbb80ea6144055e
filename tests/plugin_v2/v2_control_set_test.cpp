// Version-2 ControlInfo and SetInfo through the exports: each control and setting as one row of a
// table (the requests the device received, Quellan.ReultListOfControl, the call's result and the
// device's state), the user check's refusals that send nothing, the limits of the file operations and
// the card ID, and allocation failures walked through both calls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "Xdmr2Fixture.h"
#include "platform/heap.h"
#include "plugin_v2/Xdmr2ControlInfo.h"
#include "plugin_v2/Xdmr2ControlRequests.h"
#include "plugin_v2/Xdmr2DeviceSetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2SetInfo.h"

namespace {

using devsim::Op;

constexpr char kResult[] = "Quellan.ReultListOfControl";
constexpr uint32_t kOpenBox = 4101;
constexpr uint32_t kPrivateBox = 4102;
constexpr int32_t kBoxPassword = 1234;

class Xdmr2ControlSetTest : public Xdmr2Test {
public:
    KRV_HANDLE OpenV2() {
        device_ = &profileV2();
        handle_ = OpenPrinter(kV2Printer);
        return handle_;
    }
    devsim::Device& device() { return *device_; }
    KRV_HANDLE handle() const { return handle_; }
    // profileV2 bound only, as the plug-in's own session, closed at tear-down.
    Xdmr2Session* BindOnly() {
        device_ = &profileV2();
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        log().clear();
        return static_cast<Xdmr2Context*>(context_)->bindOnlySession;
    }
    void TearDown() override {
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }

    // The request's call through the export, with the log cleared first.
    KRV_STATUS Control(KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminControlInfo(handle_, request, *answer);
    }
    KRV_STATUS Set(KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminSetInfo(handle_, request, *answer);
    }
    // One GetInfo of the keys: the answer.
    KRV_TICKET Read(const std::vector<AskedKey>& keys) {
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle_, Ask(keys), answer), 0);
        return answer;
    }
    static int32_t SetData(KRV_TICKET ticket, const char* key, const std::string& bytes) {
        return static_cast<int32_t>(
            KRV_TicketSetData(ticket, key, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    // The device's requests of the last call, the endpoint look-ups left out.
    static std::vector<Op> Sent() { return log().ops(); }
    // The parameters of the last call of the method (device form).
    static std::vector<uint8_t> MethodBytes(uint16_t method) {
        const auto calls = log().filter(
            [&](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod && c.method == method; });
        return calls.empty() ? std::vector<uint8_t>{} : calls.back().bytes;
    }

private:
    devsim::Device* device_ = nullptr;
    KRV_HANDLE handle_ = 0;
    void* context_ = nullptr;
};

std::string Text(const std::optional<devsim::Value>& value) { return value ? value->bytes : "<none>"; }

// One control: how the request is built (jobs and boxes prepared on the device), what the device
// receives, what Quellan.ReultListOfControl holds (nothing when absent), and what the state shows.
struct ControlRow {
    const char* name;
    std::function<void(devsim::Device&, KRV_TICKET, uint32_t*)> build;
    std::vector<Op> sent;
    std::optional<int32_t> reported;
    std::function<void(Xdmr2ControlSetTest&, devsim::Device&, KRV_TICKET, uint32_t)> check = nullptr;
};

void UserCheck(KRV_TICKET request, const char* id, const char* password, bool card = false) {
    if (card) {
        EXPECT_EQ(KRV_TicketSetCString(request, "Quellan.CardUnitExist", "true"), 0);
    }
    EXPECT_EQ(KRV_TicketSetCString(request, "Quellan.CheckUserID", id), 0);
    EXPECT_EQ(KRV_TicketSetCString(request, "Quellan.CheckUserPassword", password), 0);
}

TEST_F(Xdmr2ControlSetTest, EveryControlAsTheDeviceReceivesIt) {
    ASSERT_NE(OpenV2(), 0u);
    const auto job = [](devsim::Device& dev, uint8_t state = devsim::kJobPending) {
        const uint32_t handle = dev.addJob({});
        dev.setJobState(handle, state);
        return handle;
    };
    const auto stored = [](devsim::Device& dev, uint32_t box) { return dev.addStoredJob(box, {}); };
    using D = devsim::Device;
    using T = Xdmr2ControlSetTest;
    const ControlRow rows[] = {
        {"CancelJob", [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.CancelJob", *id = job(d)); },
         {Op::CancelJob}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_EQ(d.state().jobState(id), std::nullopt); }},
        {"PauseJob of a paused job",
         [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.PauseJob", *id = job(d, devsim::kJobPaused)); },
         {Op::PauseJob}, 12},
        {"ResumeJob",
         [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.ResumeJob", *id = job(d, devsim::kJobPaused)); },
         {Op::ResumeJob}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_EQ(d.state().jobState(id), devsim::kJobProcessing); }},
        {"PromoteJob", [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.PromoteJob", *id = job(d)); },
         {Op::PromoteJob}, 0,
         [](T&, D&, KRV_TICKET, uint32_t id) {
             EXPECT_EQ(log().last(Op::PromoteJob)->object, id);
             EXPECT_EQ(log().last(Op::PromoteJob)->cls, 0u);
         }},
        {"Delete of a stored job",
         [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.Delete", *id = stored(d, kOpenBox)); },
         {Op::Delete}, 0, [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_FALSE(d.state().hasObject(id)); }},
        {"StoreJobPrint without SetCopies",
         [&](D& d, KRV_TICKET r, uint32_t* id) { SetSInt32(r, "Quellan.StoreJobPrint", *id = stored(d, kOpenBox)); },
         {Op::ExecuteFile2}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t id) {
             // The new print job is the first job the device makes after the stored job and its
             // documents and binders: one copy.
             uint32_t made = id + 1;
             while (made < id + 16 && !d.state().jobState(made)) {
                 ++made;
             }
             ASSERT_TRUE(d.attribute(made, 2007).has_value());
             EXPECT_EQ(d.attribute(made, 2007)->number, 1u);
             EXPECT_EQ(d.state().jobState(made), devsim::kJobPending);
         }},
        {"DeleteFiles with the box password",
         [&](D& d, KRV_TICKET r, uint32_t* id) {
             SetSInt32List(r, "Quellan.DeleteFiles", {static_cast<int32_t>(*id = stored(d, kPrivateBox))});
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword});
         },
         {Op::DeleteFiles}, 0, [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_FALSE(d.state().hasObject(id)); }},
        {"DeleteFiles without the box password: the per-file refusal is not answered",
         [&](D& d, KRV_TICKET r, uint32_t* id) {
             SetSInt32List(r, "Quellan.DeleteFiles", {static_cast<int32_t>(*id = stored(d, kPrivateBox))});
         },
         {Op::DeleteFiles}, 0, [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_TRUE(d.state().hasObject(id)); }},
        {"ReplaceFiles without FileBoxHandle",
         [&](D& d, KRV_TICKET r, uint32_t*) {
             SetSInt32List(r, "Quellan.ReplaceFiles", {static_cast<int32_t>(stored(d, kOpenBox))});
         },
         {}, std::nullopt},
        {"user check: digits", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "42", "1234"); },
         {Op::CheckUserPassword}, 0,
         [](T&, D&, KRV_TICKET, uint32_t) { EXPECT_EQ(log().last(Op::CheckUserPassword)->object, 42u); }},
        {"user check: a letter among the digits", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "4a2", "1234"); },
         {}, 22},
        {"user check: the card path", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "42", "1234", true); },
         {Op::ExecuteMethod, Op::CheckUserPassword}, 0,
         [](T&, D&, KRV_TICKET answer, uint32_t) {
             EXPECT_EQ(AnswerText(answer, "Quellan.CheckUserID"), "42");
             const std::vector<uint8_t> card = MethodBytes(14849);
             ASSERT_EQ(card.size(), 19u);
             EXPECT_EQ(std::string(card.begin() + 11, card.end()), "00000042");
         }},
        {"user check: a wrong password", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "42", "9999"); },
         {Op::CheckUserPassword}, 22},
        {"user check: a password with a letter", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "42", "12a4"); },
         {}, 22},
        {"user check: an empty password", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "42", ""); }, {}, 22},
        {"user check: an empty ID", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "", "1234"); }, {}, 22},
        {"user check: an ID beyond 32 bits", [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "4294967296", "1234"); },
         {}, 22},
        {"user check: a card ID of 10 characters",
         [](D&, KRV_TICKET r, uint32_t*) { UserCheck(r, "1234567890", "1234", true); }, {}, 22},
        {"CheckFileBoxPassword right",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.CheckFileBoxPassword", kPrivateBox);
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword});
         },
         {Op::CheckFileBoxPassword}, 0},
        {"CheckFileBoxPassword wrong",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.CheckFileBoxPassword", kPrivateBox);
             SetSInt32List(r, "Quellan.FileBoxPassword", {1});
         },
         {Op::CheckFileBoxPassword}, 22},
        {"CheckFileBoxPasswordTmp",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.CheckFileBoxPasswordTmp", kPrivateBox);
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword});
         },
         {Op::ChangeFileBoxPassword}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) { EXPECT_TRUE(d.state().checkBoxPassword(kPrivateBox, kBoxPassword)); }},
        {"ChangeFileBoxPassword with two elements",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.ChangeFileBoxPassword", kPrivateBox);
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword, 77});
         },
         {}, std::nullopt},
        {"ChangeFileBoxPassword with three elements",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.ChangeFileBoxPassword", kPrivateBox);
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword, 77, 77});
         },
         {Op::ChangeFileBoxPassword}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) { EXPECT_TRUE(d.state().checkBoxPassword(kPrivateBox, 77)); }},
        {"PrinterDisable", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.PrinterDisable", 0); },
         {Op::Disable}, 0,
         [](T& t, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(log().last(Op::Disable)->object, 101u);
             EXPECT_EQ(AnswerText(t.Read({{"Quellan.PrinterOnline", kUnknownCodeTriState}}), "Quellan.PrinterOnline"),
                       "false");
         }},
        {"PrinterEnable", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.PrinterEnable", 0); },
         {Op::Enable}, 0,
         [](T& t, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(AnswerText(t.Read({{"Quellan.PrinterOnline", kUnknownCodeTriState}}), "Quellan.PrinterOnline"),
                       "true");
         }},
        {"TestPrint 2", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.TestPrint", 0x102); },
         {Op::ExecuteMethod}, 0,
         [](T&, D&, KRV_TICKET, uint32_t) { EXPECT_EQ(MethodBytes(103), (std::vector<uint8_t>{2})); }},
        {"DeviceReset 3", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.DeviceReset", 3); }, {Op::Reset}, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) {
             EXPECT_EQ(d.state().lastReset(), 3);
             EXPECT_EQ(log().last(Op::Reset)->object, 601u);
         }},
        {"QLNHeadCleaningColorNormal 6",
         [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.QLNHeadCleaningColorNormal", 6); },
         {Op::Get2, Op::ExecuteMethod}, 0,
         [](T&, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(MethodBytes(104), (std::vector<uint8_t>{7, 8}));
             EXPECT_EQ(log().last(Op::ExecuteMethod)->cls, 1u) << "the cleaning kind";
         }},
        {"head cleaning whose colours cannot be read: nothing is cleaned",
         [](D& d, KRV_TICKET r, uint32_t*) {
             d.on(Op::Get2).status(20);
             SetSInt32(r, "Quellan.QLNHeadCleaningColorSpecial", -1);
         },
         {Op::Get2}, 20},
        {"HeadCleaningNumber 3", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.HeadCleaningNumber", 3); },
         {Op::Get2, Op::ExecuteMethod}, 0,
         [](T&, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(MethodBytes(104), (std::vector<uint8_t>{1, 7, 8, 9}));
             EXPECT_EQ(log().last(Op::ExecuteMethod)->cls, 3u);
         }},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        KRV_TICKET request = NewTicket();
        uint32_t id = 0;
        row.build(device(), request, &id);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(Control(request, &answer), 0);
        EXPECT_EQ(Sent(), row.sent);
        if (row.reported) {
            EXPECT_EQ(AnswerSInt32List(answer, kResult), (std::vector<int32_t>{*row.reported}));
        } else {
            EXPECT_TRUE(HoldsNoItem(answer)) << DescribeTicket(answer);
        }
        if (row.check) {
            row.check(*this, device(), answer, id);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle()), 0);
}

// One setting: how the request is built, the call's result, and what the device then holds.
struct SetRow {
    const char* name;
    std::function<void(devsim::Device&, KRV_TICKET, uint32_t*)> build;
    KRV_STATUS result;
    std::function<void(Xdmr2ControlSetTest&, devsim::Device&, KRV_TICKET, uint32_t)> check;
};

TEST_F(Xdmr2ControlSetTest, EverySettingAsTheDeviceKeepsIt) {
    ASSERT_NE(OpenV2(), 0u);
    std::string sjis(254, 'a');
    while (sjis.size() < 300) {
        sjis += "\x82\xa0";  // the 255th byte is a lead byte
    }
    using D = devsim::Device;
    using T = Xdmr2ControlSetTest;
    const SetRow rows[] = {
        {"ManagerName without ManagerNameCode",
         [](D&, KRV_TICKET r, uint32_t*) { SetText(r, "Quellan.ManagerName", "Boss"); },
         0,
         [](T& t, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(Sent(), (std::vector<Op>{Op::Set2}));
             const KRV_TICKET read = t.Read({{"Quellan.ManagerName", kUnknownCodeText}});
             EXPECT_EQ(AnswerText(read, "Quellan.ManagerName"), "Boss");
             EXPECT_EQ(AnswerSInt32(read, "Quellan.ManagerNameCode"), 3);
         }},
        {"ManagerNameByData with its code",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetData(r, "Quellan.ManagerNameByData", std::string("R\x01w", 3));
             SetSInt32(r, "Quellan.ManagerNameCode", 5);
         },
         0,
         [](T&, D& d, KRV_TICKET, uint32_t) {
             EXPECT_EQ(Text(d.attribute(101, 1017)), std::string("R\x01w", 3));
             EXPECT_EQ(d.attribute(101, 1017)->code, 5);
         }},
        {"DeviceMaker", [](D&, KRV_TICKET r, uint32_t*) { SetText(r, "Quellan.DeviceMaker", "Maker"); }, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) { EXPECT_EQ(Text(d.attribute(101, 1073)), "Maker"); }},
        {"CyanCalibration and BlackCalibration only",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.CyanCalibration", 11);
             SetSInt32(r, "Quellan.BlackCalibration", 0x102);
         },
         0,
         [](T& t, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(MethodBytes(16388), (std::vector<uint8_t>{2, 1, 1, 2, 7, 0, 11}));
             const KRV_TICKET read = t.Read({{"Quellan.BlackCalibration", kUnknownCodeSInt32}});
             EXPECT_EQ(AnswerSInt32(read, "Quellan.BlackCalibration"), 0x102);
             EXPECT_EQ(AnswerSInt32(read, "Quellan.CyanCalibration"), 11);
             EXPECT_EQ(AnswerSInt32(read, "Quellan.MagentaCalibration"), 20);
         }},
        {"an empty PrintAdjustment",
         [](D&, KRV_TICKET r, uint32_t*) { SetSInt32List(r, "Quellan.PrintAdjustment", {}); },
         0, [](T&, D&, KRV_TICKET, uint32_t) { EXPECT_EQ(Sent(), std::vector<Op>{}); }},
        {"a PrintAdjustment of three values",
         [](D&, KRV_TICKET r, uint32_t*) { SetSInt32List(r, "Quellan.PrintAdjustment", {5, 0x10006, 7}); }, 0,
         [](T& t, D&, KRV_TICKET, uint32_t) {
             EXPECT_EQ(MethodBytes(16389), (std::vector<uint8_t>{3, 5, 0, 6, 0, 7, 0}));
             EXPECT_EQ(AnswerSInt32List(t.Read({{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}}),
                                        "Quellan.PrintAdjustment"),
                       (std::vector<int32_t>{5, 6, 7}));
         }},
        {"ZKEPreInfo with 12 fields",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32List(r, "Quellan.ZKEPreInfo", {0x01020304, 5, 6, 7, 0x0809, 0x0A0B0C0D, 0x0E0F1011, 0x12, 0x13,
                                                     0x1415, 0x16, 0x17});
         },
         0,
         [](T&, D& d, KRV_TICKET, uint32_t) {
             std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11,
                                              0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
             expected.resize(55, 0);
             EXPECT_EQ(d.state().stored(72001, 16394), expected) << "big-endian on the device";
         }},
        {"ZKEPreInfo with 11 fields",
         [](D&, KRV_TICKET r, uint32_t*) { SetSInt32List(r, "Quellan.ZKEPreInfo", std::vector<int32_t>(11, 1)); }, 0,
         [](T&, D&, KRV_TICKET, uint32_t) { EXPECT_EQ(Sent(), std::vector<Op>{}); }},
        {"ZKEMediaListNumber", [](D&, KRV_TICKET r, uint32_t*) { SetSInt32(r, "Quellan.ZKEMediaListNumber", 9); }, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) { EXPECT_EQ(d.state().stored(601, 16400), (std::vector<uint8_t>{9})); }},
        {"JobName",
         [](D& d, KRV_TICKET r, uint32_t* id) {
             SetSInt32(r, "Quellan.JobHandle", static_cast<int32_t>(*id = d.addJob({})));
             SetText(r, "Quellan.JobName", "Renamed");
         },
         0, [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_EQ(Text(d.attribute(id, 4)), "Renamed"); }},
        {"JobName the device refuses",
         [](D& d, KRV_TICKET r, uint32_t* id) {
             devsim::JobSpec spec;
             spec.nameRefused = true;
             SetSInt32(r, "Quellan.JobHandle", static_cast<int32_t>(*id = d.addJob(spec)));
             SetText(r, "Quellan.JobName", "Renamed");
         },
         15834, [](T&, D& d, KRV_TICKET, uint32_t id) { EXPECT_EQ(Text(d.attribute(id, 4)), "job"); }},
        {"FileBoxName with the box password",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.FileBoxHandle", kPrivateBox);
             SetText(r, "Quellan.FileBoxName", "Mine");
             SetSInt32List(r, "Quellan.FileBoxPassword", {kBoxPassword});
         },
         0,
         [](T&, D& d, KRV_TICKET answer, uint32_t) {
             EXPECT_EQ(AnswerSInt32List(answer, kResult), (std::vector<int32_t>{0}));
             EXPECT_EQ(Text(d.attribute(kPrivateBox, 10601)), "Mine");
         }},
        {"FileBoxName without the box password",
         [](D&, KRV_TICKET r, uint32_t*) {
             SetSInt32(r, "Quellan.FileBoxHandle", kPrivateBox);
             SetText(r, "Quellan.FileBoxName", "Theirs");
         },
         0,
         [](T&, D& d, KRV_TICKET answer, uint32_t) {
             EXPECT_EQ(AnswerSInt32List(answer, kResult), (std::vector<int32_t>{30}));
             EXPECT_EQ(Text(d.attribute(kPrivateBox, 10601)), "Mine");
         }},
        {"a 300-byte Shift-JIS ManagerName",
         [&](D&, KRV_TICKET r, uint32_t*) { SetText(r, "Quellan.ManagerName", sjis.c_str()); }, 0,
         [](T&, D& d, KRV_TICKET, uint32_t) {
             EXPECT_EQ(Text(d.attribute(101, 1017)), std::string(254, 'a') + " ") << "never half a character";
         }},
    };
    for (const SetRow& row : rows) {
        SCOPED_TRACE(row.name);
        KRV_TICKET request = NewTicket();
        uint32_t id = 0;
        row.build(device(), request, &id);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(Set(request, &answer), row.result);
        row.check(*this, device(), answer, id);
    }
    EXPECT_EQ(KRV_AdminClose(handle()), 0);
}

TEST_F(Xdmr2ControlSetTest, AKeyOfAnotherKindEndsTheWalkAndTooManyFilesSendNothing) {
    ASSERT_NE(OpenV2(), 0u);
    KRV_TICKET request = NewTicket();
    SetTextList(request, "Quellan.CancelJob", {"7"});
    SetSInt32(request, "Quellan.PrinterDisable", 0);
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(Control(request, &answer), -9591);
    EXPECT_EQ(Sent(), std::vector<Op>{}) << "the later handlers did not run";
    EXPECT_TRUE(HoldsNoItem(answer));

    request = NewTicket();
    SetSInt32(request, "Quellan.ZKEMediaListNumber", 9);
    SetTextList(request, "Quellan.BlackCalibration", {"x"});
    EXPECT_EQ(Set(request, &answer), -9591);
    EXPECT_EQ(Sent(), std::vector<Op>{});

    // Only a count's low 16 bits would go out: 70000 ids would name 4464 other files.
    request = NewTicket();
    SetSInt32List(request, "Quellan.DeleteFiles", std::vector<int32_t>(70000, 5));
    EXPECT_EQ(Control(request, &answer), 0);
    EXPECT_EQ(Sent(), std::vector<Op>{});
    EXPECT_EQ(AnswerSInt32List(answer, kResult), (std::vector<int32_t>{-50}));

    // Null arguments and no session.
    EXPECT_EQ(xdmr2AdminControlInfo(nullptr, request, answer), -50);
    EXPECT_EQ(xdmr2AdminSetInfo(nullptr, request, answer), -50);
    EXPECT_EQ(KRV_AdminClose(handle()), 0);
}

TEST_F(Xdmr2ControlSetTest, TheCardIdIsPaddedOnTheLeftAndNeverCut) {
    Xdmr2Session* session = BindOnly();
    log().clear();
    const uint8_t shortId[] = {3, '4', '2', '7'};
    uint32_t user = 1;
    uint8_t done = 1;
    EXPECT_EQ(xdmr2CheckUserId(session, shortId, &user, &done), 8) << "no such card";
    EXPECT_EQ(done, 0);
    std::vector<uint8_t> expected(10, 0);
    expected.push_back(8);
    for (char c : std::string("00000427")) {
        expected.push_back(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(MethodBytes(14849), expected);

    const uint8_t card[] = {2, '4', '2'};
    EXPECT_EQ(xdmr2CheckUserId(session, card, &user, &done), 0);
    EXPECT_EQ(user, 42u);
    EXPECT_EQ(done, 1);

    log().clear();
    const uint8_t longId[] = {9, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(xdmr2CheckUserId(session, longId, &user, &done), -50);
    EXPECT_EQ(xdmr2CheckUserId(nullptr, card, &user, &done), -50);
    EXPECT_EQ(Sent(), std::vector<Op>{});
}

TEST_F(Xdmr2ControlSetTest, FileResultsReplaceTheIdsOnlyWhenTheCountHoldsThem) {
    Xdmr2Session* session = BindOnly();
    const uint32_t kept = device().addStoredJob(kPrivateBox, {});
    const uint32_t gone = device().addStoredJob(kOpenBox, {});
    uint32_t ids[2] = {kept, gone};
    uint32_t count = 2;
    ASSERT_EQ(xdmr2DeleteFiles(session, &count, ids, 0), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 30u) << "the box's password was not given";
    EXPECT_EQ(ids[1], 1u);

    // A count below the device's result count keeps the ids as they were.
    uint32_t moved[2] = {kept, 999};
    count = 1;
    ASSERT_EQ(xdmr2ReplaceFiles(session, &count, moved, kOpenBox, kBoxPassword, 0), 0);
    EXPECT_EQ(log().last(Op::ReplaceFiles)->handles, (std::vector<uint32_t>{kept}));
    EXPECT_EQ(moved[0], 1u) << "one id sent, one result";
    EXPECT_EQ(moved[1], 999u);

    // Set2 wants a value; a non-zero extra goes with it as the box's password.
    const uint8_t value[] = {3, 0, 1, 'N'};
    EXPECT_EQ(xdmr2Set2(session, kPrivateBox, 10601, nullptr, 4, 0), -50);
    EXPECT_EQ(xdmr2Set2(session, kPrivateBox, 10601, value, 0, 0), -50);
    EXPECT_EQ(xdmr2Set2(session, kPrivateBox, 10601, value, sizeof value, 0), 30);
    EXPECT_EQ(xdmr2Set2(session, kPrivateBox, 10601, value, sizeof value, kBoxPassword), 0);
    EXPECT_EQ(Text(device().attribute(kPrivateBox, 10601)), "N");
}

// Every run of the call under an allocation failure: the call answers 0 or an out-of-memory code (the
// ticket's -108, 15851, the client's 0x8009 widened, 10554 for an answer that could not be made) and
// the client holds nothing.
void WalkCall(Xdmr2ControlSetTest&, const std::function<KRV_STATUS(KRV_TICKET)>& call) {
    const auto once = [&] {
        KRV_TICKET answer = nullptr;
        const KRV_STATUS created = KRV_TicketCreate(&answer);
        if (created != 0) {
            return created;
        }
        const KRV_STATUS result = call(answer);
        KRV_TicketDispose(answer);
        return result;
    };
    devsim::Counters oneBinding;
    oneBinding.bindings = 1;
    EXPECT_EQ(once(), 0);
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = once();
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            EXPECT_EQ(devsim::Network::instance().counters(), oneBinding);
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 10u);
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= 24; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        devsim::Network::instance().failAlloc(n);
        const KRV_STATUS result = once();
        devsim::Network::instance().failAlloc(0);
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(devsim::Network::instance().counters(), oneBinding);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
}

TEST_F(Xdmr2ControlSetTest, AllocationFailuresLeaveNothingBehind) {
    ASSERT_NE(OpenV2(), 0u);
    devsim::Device& dev = device();
    KRV_TICKET control = NewTicket();
    SetSInt32(control, "Quellan.CancelJob", static_cast<int32_t>(dev.addJob({})));
    SetSInt32(control, "Quellan.Delete", 99);
    SetSInt32(control, "Quellan.PauseJob", static_cast<int32_t>(dev.addJob({})));
    SetSInt32(control, "Quellan.ResumeJob", 99);
    SetSInt32(control, "Quellan.PromoteJob", 99);
    SetSInt32(control, "Quellan.StoreJobPrint", static_cast<int32_t>(dev.addStoredJob(kOpenBox, {})));
    SetSInt32List(control, "Quellan.DeleteFiles", {99});
    SetSInt32List(control, "Quellan.ReplaceFiles", {99});
    SetSInt32List(control, "Quellan.FileBoxHandle", {static_cast<int32_t>(kOpenBox)});
    SetSInt32List(control, "Quellan.FileBoxPassword", {kBoxPassword});
    UserCheck(control, "42", "1234", true);
    SetSInt32(control, "Quellan.CheckFileBoxPassword", kPrivateBox);
    SetSInt32(control, "Quellan.ChangeFileBoxPassword", kPrivateBox);
    SetSInt32(control, "Quellan.PrinterDisable", 0);
    SetSInt32(control, "Quellan.PrinterEnable", 0);
    SetSInt32(control, "Quellan.TestPrint", 1);
    SetSInt32(control, "Quellan.DeviceReset", 1);
    SetSInt32(control, "Quellan.HeadCleaningNumber", 1);
    WalkCall(*this, [&](KRV_TICKET answer) { return KRV_AdminControlInfo(handle(), control, answer); });

    KRV_TICKET set = NewTicket();
    SetText(set, "Quellan.ManagerName", "Boss");
    SetData(set, "Quellan.DeviceNameByData", "Dev");
    SetSInt32(set, "Quellan.YellowCalibration", 3);
    SetSInt32List(set, "Quellan.PrintAdjustment", {1});
    SetSInt32List(set, "Quellan.ZKEDetailMedia", {2});
    SetSInt32List(set, "Quellan.ZKEPreInfo", std::vector<int32_t>(12, 1));
    SetSInt32(set, "Quellan.ZKEMediaListNumber", 4);
    SetSInt32(set, "Quellan.JobHandle", static_cast<int32_t>(dev.addJob({})));
    SetText(set, "Quellan.JobName", "Walk");
    SetSInt32(set, "Quellan.FileBoxHandle", kOpenBox);
    SetText(set, "Quellan.FileBoxName", "Walk");
    WalkCall(*this, [&](KRV_TICKET answer) { return KRV_AdminSetInfo(handle(), set, answer); });
    EXPECT_EQ(KRV_AdminClose(handle()), 0);
}

}  // namespace

namespace {

TEST(Xdmr2ControlSetHandlers, NullArgumentsAnswerMinus50AndTheCalibration15850) {
    for (const auto& row : kXdmr2ControlHandlers) {
        EXPECT_EQ(row.handler(nullptr, nullptr, nullptr), -50) << row.key;
    }
    for (const auto& row : kXdmr2SetHandlers) {
        const intptr_t expected = std::string(row.key) == "Quellan.BlackCalibration" ? 15850 : -50;
        EXPECT_EQ(row.handler(nullptr, nullptr, nullptr), expected) << row.key;
    }
}

}  // namespace

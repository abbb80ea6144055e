// The version-1 SetInfo and ControlInfo handlers: each reads its keys' values from the request, sends
// its requests through the setters and the control requests, and (for control) answers the outcome.
#include "plugin_v1/Xdmr1SetControl.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/heap.h"
#include "platform/names.h"
#include "platform/timeclock.h"
#include "plist/MemHandle.h"
#include "plist/TicketAnswers.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/ControlKeys.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v1/Xdmr1ControlRequests.h"
#include "plugin_v1/Xdmr1DeviceSetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr size_t kTextBuffer = 256;  // a Pascal text of up to 255 bytes
constexpr intptr_t kOutOfMemory = -108;

// The request's text of the key as a Pascal string for the device (kTextBuffer bytes): ReadText's
// results, with *converted false when the text cannot be converted (an empty one among them).
intptr_t ReadPascal(ObjHeader* request, const char* key, uint8_t* pascal, bool* converted) {
    pascal[0] = 0;
    ObjHeader* text = nullptr;  // the request's own
    const intptr_t read = plugin::ReadText(request, key, &text);
    *converted = read == 0 && plugin::TextToPascal(text, pascal);
    return read;
}

// ---- SetInfo

struct TextSetting {
    const char* key;
    uint16_t attribute;
};

// The three texts in order, each written while the writes before it succeeded.
intptr_t SetTexts(Xdmr1Session* session, ObjHeader* request, const TextSetting (&texts)[3]) {
    for (const TextSetting& text : texts) {
        uint8_t pascal[kTextBuffer] = {};
        bool converted = false;
        const intptr_t read = ReadPascal(request, text.key, pascal, &converted);
        if (read == plugin::kKeyAbsent || (read == 0 && !converted)) {
            continue;
        }
        if (read != 0) {
            return plugin::FoldResult(read);
        }
        const int32_t written =
            xdmr1SetStringAttribute(session, kXdmr1ClassDevice, text.attribute, kXdmr1TextCodeSet, pascal);
        if (written != 0) {
            return plugin::FoldResult(written);
        }
    }
    return 0;
}

constexpr TextSetting kManagerTexts[3] = {
    {"Quellan.ManagerName", 1017}, {"Quellan.ManagerTelephoneNumber", 1018}, {"Quellan.ManagerComments", 1019}};
constexpr TextSetting kDeviceTexts[3] = {
    {"Quellan.DeviceName", 1035}, {"Quellan.DeviceMaker", 1073}, {"Quellan.DeviceLocations", 1039}};

intptr_t SetManagerTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader*) {
    return SetTexts(session, request, kManagerTexts);
}

intptr_t SetDeviceTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader*) {
    return SetTexts(session, request, kDeviceTexts);
}

// The six calibration keys in the order the setter takes them.
constexpr const char* kCalibrationKeys[6] = {
    "Quellan.BlackCalibration",     "Quellan.CyanCalibration",      "Quellan.MagentaCalibration",
    "Quellan.YellowCalibration",    "Quellan.LightCyanCalibration", "Quellan.LightMagentaCalibration",
};

intptr_t SetCalibration(Xdmr1Session* session, ObjHeader* request, ObjHeader*) {
    uint16_t values[6] = {};
    bool present[6] = {};
    bool any = false;
    for (size_t i = 0; i < 6; ++i) {
        int32_t value = 0;
        const intptr_t read = plugin::ReadSInt32(request, kCalibrationKeys[i], &value);
        if (read != 0 && read != plugin::kKeyAbsent) {
            return plugin::FoldResult(read);
        }
        present[i] = read == 0;
        values[i] = static_cast<uint16_t>(value);
        any = any || present[i];
    }
    if (!any) {
        return 0;
    }
    const int16_t black = static_cast<int16_t>(values[0]);
    const auto given = [&](size_t i) { return present[i] ? &values[i] : nullptr; };
    return plugin::FoldResult(xdmr1SetCalibrationValues(session, present[0] ? &black : nullptr, given(1), given(2),
                                                        given(3), given(4), given(5)));
}

template <const char* Key, int32_t (*Set)(Xdmr1Session*, uint32_t, const uint32_t*)>
intptr_t SetWordList(Xdmr1Session* session, ObjHeader* request, ObjHeader*) {
    plugin::SInt32List values;
    intptr_t result = plugin::ReadSInt32List(request, Key, &values);
    if (result == 0 && values.count() >= 1) {
        result = Set(session, values.count(), values.data());
    }
    return plugin::FoldResult(result);
}

constexpr char kKeyPrintAdjustment[] = "Quellan.PrintAdjustment";
constexpr char kKeyDetailMedia[] = "Quellan.ZKEDetailMedia";
constexpr char kKeyPaperAmount[] = "Quellan.PaperAmount";

// The first element whole, then the second split: a flag for its upper half and its lower half.
intptr_t SetPaperAmount(Xdmr1Session* session, ObjHeader* request, ObjHeader*) {
    plugin::SInt32List values;
    intptr_t result = plugin::ReadSInt32List(request, kKeyPaperAmount, &values);
    if (result == 0 && values.count() >= 2) {
        const uint32_t second = values.at(1);
        result = xdmr1SetPaperAmount(session, values.at(0), (second >> 16) != 0 ? 1 : 0,
                                     static_cast<uint16_t>(second & 0xFFFFu));
    }
    return plugin::FoldResult(result);
}

// ---- ControlInfo

intptr_t WriteOutcome(ObjHeader* answer, int32_t outcome) { return plugin::WriteControlResult(answer, outcome); }

// Handlers 7 to 11: the outcome answered, then the operation's folded status (or, when the device
// accepted it, the write's).
intptr_t DeviceOutcome(ObjHeader* answer, int32_t status) {
    const intptr_t written = WriteOutcome(answer, status);
    const intptr_t folded = plugin::FoldResult(status);
    return folded != 0 ? folded : plugin::FoldResult(written);
}

// Handlers 1 to 4: the job handle of the key, the operation, its outcome answered; the write's result.
template <const char* Key, int32_t (*Operate)(Xdmr1Session*, uint32_t)>
intptr_t JobControl(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t job = 0;
    intptr_t result = plugin::ReadSInt32(request, Key, &job);
    if (result == 0) {
        result = WriteOutcome(answer, Operate(session, static_cast<uint32_t>(job)));
    }
    return plugin::FoldResult(result);
}

constexpr char kKeyCancelJob[] = "Quellan.CancelJob";
constexpr char kKeyDelete[] = "Quellan.Delete";
constexpr char kKeyPauseJob[] = "Quellan.PauseJob";
constexpr char kKeyResumeJob[] = "Quellan.ResumeJob";

// Handler 5: the stored file printed with the user's name and the local time.
intptr_t StoreJobPrint(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t file = 0;
    intptr_t result = plugin::ReadSInt32(request, "Quellan.StoreJobPrint", &file);
    if (result == 0) {
        uint8_t user[kXdmr1StoredJobUserMax + 1] = {};
        xdmr1StoredJobUserName(user);
        const platform::LocalTime now = platform::LocalTimeNow();
        result = WriteOutcome(answer, xdmr1PrintStoredJob(session, static_cast<uint32_t>(file), user, &now));
    }
    return plugin::FoldResult(result);
}

constexpr char kKeyCheckUserId[] = "Quellan.CheckUserID";

// The user number the device gave for the card, as CheckUserID's decimal text ("UNKNOWN" when no string
// can be made for it).
intptr_t WriteUserNumber(ObjHeader* answer, uint32_t user) {
    char text[16] = {};
    std::to_chars(text, text + sizeof(text) - 1, user);
    intptr_t result = plugin::WriteText(answer, kKeyCheckUserId, text, plugin::EmptyText::kAsIs);
    if (result == plugin::kNoAnswerString) {
        result = plugin::WriteText(answer, kKeyCheckUserId, "UNKNOWN", plugin::EmptyText::kAsIs);
    }
    return result;
}

// The user check's outcome: 0 accepted, 22 refused or not checkable, or a failing request's status.
// The id and password texts are the request's; nothing of the password outlives the call.
int32_t CheckUser(Xdmr1Session* session, ObjHeader* answer, const uint8_t* idText, const uint8_t* passwordText,
                  bool cardUnit) {
    uint32_t password = 0;
    if (!plugin::ParseDecimalU32(passwordText, &password)) {
        return plugin::kControlRefused;
    }
    uint32_t user = 0;
    int32_t outcome = 0;
    if (!cardUnit) {
        if (!plugin::ParseDecimalU32(idText, &user)) {
            outcome = plugin::kControlRefused;
        }
    } else if (idText[0] == 0 || idText[0] > kXdmr1CardIdLength) {
        // A longer card id cut to its first characters would name another card.
        outcome = plugin::kControlRefused;
    } else {
        uint8_t done = 0;
        outcome = xdmr1CheckUserId(session, idText, &user, &done);
        if (outcome == 0 && done != 1) {
            outcome = plugin::kControlRefused;
        }
        if (outcome == 0) {
            outcome = static_cast<int32_t>(WriteUserNumber(answer, user));
        }
    }
    if (outcome == 0) {
        uint8_t known = 0;
        uint8_t accepted = 0;
        outcome = xdmr1CheckUserPassword(session, user, password, &known, &accepted);
        if (outcome == 0 && accepted == 0) {
            outcome = plugin::kControlRefused;
        }
    }
    plugin::WipeSecret(&password, sizeof(password));
    return outcome;
}

// Handler 6: both texts needed; CardUnitExist "true" chooses the card path.
intptr_t UserCheck(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    uint8_t id[kTextBuffer] = {};
    uint8_t password[kTextBuffer] = {};
    bool idConverted = false;
    bool passwordConverted = false;
    intptr_t result = ReadPascal(request, kKeyCheckUserId, id, &idConverted);
    if (result == 0) {
        result = ReadPascal(request, "Quellan.CheckUserPassword", password, &passwordConverted);
    }
    TriState card = kTriFalse;
    if (result == 0) {
        result = plugin::ReadTriState(request, "Quellan.CardUnitExist", &card);
        if (result == plugin::kKeyAbsent) {
            card = kTriFalse;
            result = 0;
        }
    }
    if (result == 0) {
        result = WriteOutcome(answer, CheckUser(session, answer, id, password, card == kTriTrue));
    }
    plugin::WipeSecret(password, sizeof(password));
    return plugin::FoldResult(result);
}

// Handlers 7 and 8: any SInt32 value.
template <const char* Key, int32_t (*Operate)(Xdmr1Session*)>
intptr_t PrinterControl(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    const intptr_t probe = plugin::ProbeKey(request, Key, plugin::KeyType::kSInt32);
    if (probe != 0) {
        return plugin::FoldResult(probe);
    }
    return DeviceOutcome(answer, Operate(session));
}

constexpr char kKeyPrinterDisable[] = "Quellan.PrinterDisable";
constexpr char kKeyPrinterEnable[] = "Quellan.PrinterEnable";

// The colour codes a head cleaning may name, with their bits in the host's colour mask.
constexpr plugin::CodeBit kCleaningColours[] = {
    {1, 1},       {7, 2},       {8, 4},       {9, 8},       {12, 16},     {13, 32},
    {15, 0x100}, {16, 0x200}, {17, 0x400}, {18, 0x800}, {19, 0x1000},
};
constexpr uint32_t kEveryColour = 0xFFFFFFFFu;
constexpr uint8_t kCleaningNormal = 1;
constexpr uint8_t kCleaningSpecial = 2;

uint32_t CleaningBit(uint8_t code) {
    for (const plugin::CodeBit& colour : kCleaningColours) {
        if (colour.code == code) {
            return colour.bit;
        }
    }
    return 0;
}

// Handler 9: the kind and colour mask of the first key present, the device's colours kept by the mask.
intptr_t HeadCleaning(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    struct Choice {
        const char* key;
        uint8_t kind;  // 0: the key's value is the kind, with every colour
    };
    static constexpr Choice kChoices[] = {
        {"Quellan.HeadCleaningNumber", 0},
        {"Quellan.QLNHeadCleaningColorNormal", kCleaningNormal},
        {"Quellan.QLNHeadCleaningColorSpecial", kCleaningSpecial},
    };
    uint8_t kind = 0;
    uint32_t mask = 0;
    bool chosen = false;
    for (const Choice& choice : kChoices) {
        int32_t value = 0;
        const intptr_t read = plugin::ReadSInt32(request, choice.key, &value);
        if (read == plugin::kKeyAbsent) {
            continue;
        }
        if (read != 0) {
            return plugin::FoldResult(read);
        }
        kind = choice.kind == 0 ? static_cast<uint8_t>(value) : choice.kind;
        mask = choice.kind == 0 ? kEveryColour : static_cast<uint32_t>(value);
        chosen = true;
        break;
    }
    if (!chosen) {
        return 0;
    }
    Xdmr1HeadCleaningInfo info;
    const int32_t read = xdmr1GetHeadCleaningInfo(session, &info);
    if (read != 0) {
        return plugin::FoldResult(read);
    }
    auto* kept = static_cast<uint8_t*>(platform::HeapAllocZeroed(info.count == 0 ? 1 : info.count));
    if (!kept) {
        return kOutOfMemory;
    }
    uint8_t count = 0;
    for (uint8_t i = 0; i < info.count; ++i) {
        if ((CleaningBit(info.codes[i]) & mask) != 0) {
            kept[count++] = info.codes[i];
        }
    }
    const int32_t status = xdmr1ExecuteHeadCleaning(session, kind, count, kept);
    platform::HeapFree(kept);
    return DeviceOutcome(answer, status);
}

// Handlers 10 and 11: the key's value as the one byte of the operation.
template <const char* Key, int32_t (*Operate)(Xdmr1Session*, uint8_t)>
intptr_t ByteControl(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t value = 0;
    const intptr_t read = plugin::ReadSInt32(request, Key, &value);
    if (read != 0) {
        return plugin::FoldResult(read);
    }
    return DeviceOutcome(answer, Operate(session, static_cast<uint8_t>(value)));
}

constexpr char kKeyTestPrint[] = "Quellan.TestPrint";
constexpr char kKeyDeviceReset[] = "Quellan.DeviceReset";

}  // namespace

constexpr plugin::HandlerRow<Xdmr1Session> kXdmr1SetInfoTable[kXdmr1SetInfoRows] = {
    {"Quellan.ManagerName", SetManagerTexts},
    {"Quellan.DeviceName", SetDeviceTexts},
    {"Quellan.BlackCalibration", SetCalibration},
    {kKeyPrintAdjustment, SetWordList<kKeyPrintAdjustment, xdmr1SetPrintAdjustment>},
    {kKeyDetailMedia, SetWordList<kKeyDetailMedia, xdmr1SetDetailMedia>},
    {kKeyPaperAmount, SetPaperAmount},
};

constexpr plugin::HandlerRow<Xdmr1Session> kXdmr1ControlInfoTable[kXdmr1ControlInfoRows] = {
    {kKeyCancelJob, JobControl<kKeyCancelJob, xdmr1CancelJob>},
    {kKeyDelete, JobControl<kKeyDelete, xdmr1DeleteJob>},
    {kKeyPauseJob, JobControl<kKeyPauseJob, xdmr1PauseJob>},
    {kKeyResumeJob, JobControl<kKeyResumeJob, xdmr1ResumeJob>},
    {"Quellan.StoreJobPrint", StoreJobPrint},
    {kKeyCheckUserId, UserCheck},
    {kKeyPrinterDisable, PrinterControl<kKeyPrinterDisable, xdmr1DisablePrinter>},
    {kKeyPrinterEnable, PrinterControl<kKeyPrinterEnable, xdmr1EnablePrinter>},
    {"Quellan.HeadCleaningNumber", HeadCleaning},
    {kKeyTestPrint, ByteControl<kKeyTestPrint, xdmr1ExecuteTestPrint>},
    {kKeyDeviceReset, ByteControl<kKeyDeviceReset, xdmr1ResetDevice>},
};

void xdmr1StoredJobUserName(uint8_t* pascal) {
    pascal[0] = 0;
    std::string name;
    if (platform::UserName(name)) {
        plugin::PStrCopyBounded(pascal, reinterpret_cast<const uint8_t*>(name.data()), name.size(),
                                kXdmr1StoredJobUserMax);
    }
}

KRV_STATUS xdmr1AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr1Context, Xdmr1Session>(context, request, answer, kXdmr1SetInfoTable);
}

KRV_STATUS xdmr1AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr1Context, Xdmr1Session>(context, request, answer, kXdmr1ControlInfoTable);
}

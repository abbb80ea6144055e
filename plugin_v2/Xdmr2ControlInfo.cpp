// The version-2 ControlInfo handlers over the control requests and the card user's check.
#include "plugin_v2/Xdmr2ControlInfo.h"

#include <cstdio>

#include "plist/MemHandle.h"
#include "plugin_common/ControlKeys.h"
#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2ControlRequests.h"
#include "plugin_v2/Xdmr2DeviceSetters.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

using plugin::FoldResult;
using plugin::kKeyAbsent;
using plugin::WriteControlResult;

constexpr char kKeyCancelJob[] = "Quellan.CancelJob";
constexpr char kKeyDelete[] = "Quellan.Delete";
constexpr char kKeyPauseJob[] = "Quellan.PauseJob";
constexpr char kKeyResumeJob[] = "Quellan.ResumeJob";
constexpr char kKeyPromoteJob[] = "Quellan.PromoteJob";
constexpr char kKeyStoreJobPrint[] = "Quellan.StoreJobPrint";
constexpr char kKeySetCopies[] = "Quellan.SetCopies";
constexpr char kKeyDeleteFiles[] = "Quellan.DeleteFiles";
constexpr char kKeyReplaceFiles[] = "Quellan.ReplaceFiles";
constexpr char kKeyFileBoxHandle[] = "Quellan.FileBoxHandle";
constexpr char kKeyFileBoxPassword[] = "Quellan.FileBoxPassword";
constexpr char kKeyCardUnitExist[] = "Quellan.CardUnitExist";
constexpr char kKeyCheckUserId[] = "Quellan.CheckUserID";
constexpr char kKeyCheckUserPassword[] = "Quellan.CheckUserPassword";
constexpr char kKeyCheckFileBoxPassword[] = "Quellan.CheckFileBoxPassword";
constexpr char kKeyCheckFileBoxPasswordTmp[] = "Quellan.CheckFileBoxPasswordTmp";
constexpr char kKeyChangeFileBoxPassword[] = "Quellan.ChangeFileBoxPassword";
constexpr char kKeyPrinterDisable[] = "Quellan.PrinterDisable";
constexpr char kKeyPrinterEnable[] = "Quellan.PrinterEnable";
constexpr char kKeyTestPrint[] = "Quellan.TestPrint";
constexpr char kKeyDeviceReset[] = "Quellan.DeviceReset";
constexpr char kKeyHeadCleaningNumber[] = "Quellan.HeadCleaningNumber";
constexpr char kKeyCleaningNormal[] = "Quellan.QLNHeadCleaningColorNormal";
constexpr char kKeyCleaningSpecial[] = "Quellan.QLNHeadCleaningColorSpecial";

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kRefused = plugin::kControlRefused;
constexpr uint32_t kMaxSentFiles = 0xFFFF;
constexpr uint32_t kChangePasswordValues = 3;
constexpr uint8_t kChangePasswordFlags = 15;
constexpr uint32_t kAllColours = 0xFFFFFFFFu;
constexpr uint8_t kCleaningNormal = 1;
constexpr uint8_t kCleaningSpecial = 2;
constexpr uint32_t kCleaningBufferBytes = 256;
constexpr uint32_t kMaxKeptCodes = 255;
constexpr size_t kPascalBytes = 256;
constexpr char kUnknownText[] = "UNKNOWN";

// A key's value read as the handler's first step: true with the value; false with *result the folded
// reading result (0 for an absent key).
bool ReadKey(ObjHeader* request, const char* key, int32_t* value, intptr_t* result) {
    const intptr_t read = plugin::ReadSInt32(request, key, value);
    *result = FoldResult(read);
    return read == 0;
}

// The status of a request as the control answer; the write's status, folded.
intptr_t Report(ObjHeader* answer, int32_t status) { return FoldResult(WriteControlResult(answer, status)); }

template <const char* Key, int32_t (*Operation)(Xdmr2Session*, uint32_t)>
intptr_t JobControl(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t job = 0;
    intptr_t result = 0;
    if (!ReadKey(request, Key, &job, &result)) {
        return result;
    }
    return Report(answer, Operation(session, static_cast<uint32_t>(job)));
}

intptr_t ControlStoreJobPrint(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t job = 0;
    intptr_t result = 0;
    if (!ReadKey(request, kKeyStoreJobPrint, &job, &result)) {
        return result;
    }
    int32_t copies = 1;
    if (plugin::ReadSInt32(request, kKeySetCopies, &copies) != 0) {
        copies = 1;
    }
    return Report(answer, xdmr2PrintStoredJob(session, static_cast<uint32_t>(job), static_cast<uint16_t>(copies)));
}

// A list read as a handler's first step, as ReadKey.
bool ReadList(ObjHeader* request, const char* key, plugin::SInt32List* list, intptr_t* result) {
    const intptr_t read = plugin::ReadSInt32List(request, key, list);
    *result = FoldResult(read);
    return read == 0;
}

// An optional list: absent reads as empty; another reading error ends the handler with it folded.
bool ReadOptionalList(ObjHeader* request, const char* key, plugin::SInt32List* list, intptr_t* result) {
    const intptr_t read = plugin::ReadSInt32List(request, key, list);
    *result = FoldResult(read);
    return read == 0 || read == kKeyAbsent;
}

intptr_t ControlDeleteFiles(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::SInt32List ids;
    plugin::SInt32List passwords;
    intptr_t result = 0;
    if (!ReadList(request, kKeyDeleteFiles, &ids, &result) ||
        !ReadOptionalList(request, kKeyFileBoxPassword, &passwords, &result)) {
        return result;
    }
    // Only the count's low 16 bits go out: more ids would name another set of files.
    if (ids.count() > kMaxSentFiles) {
        return Report(answer, kBadArgument);
    }
    uint32_t count = ids.count();
    return Report(answer, xdmr2DeleteFiles(session, &count, ids.data(), passwords.at(0, 0)));
}

intptr_t ControlReplaceFiles(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::SInt32List ids;
    plugin::SInt32List box;
    plugin::SInt32List passwords;
    intptr_t result = 0;
    if (!ReadList(request, kKeyReplaceFiles, &ids, &result) || !ReadList(request, kKeyFileBoxHandle, &box, &result) ||
        !ReadOptionalList(request, kKeyFileBoxPassword, &passwords, &result)) {
        return result;
    }
    if (box.count() == 0) {
        return 0;  // no box named: nothing to move the files into
    }
    if (ids.count() > kMaxSentFiles) {
        return Report(answer, kBadArgument);
    }
    uint32_t count = ids.count();
    return Report(answer, xdmr2ReplaceFiles(session, &count, ids.data(), box.at(0), passwords.at(0, 0),
                                            passwords.at(1, 0)));
}

// A text of the request as a Pascal string: true with the text; false with *result the folded reading
// result (0 for an absent key). A text that cannot be made into one is an empty string.
bool ReadPascalText(ObjHeader* request, const char* key, uint8_t* pascal, intptr_t* result) {
    pascal[0] = 0;
    ObjHeader* text = nullptr;
    const intptr_t read = plugin::ReadText(request, key, &text);
    *result = FoldResult(read);
    if (read != 0) {
        return false;
    }
    plugin::TextToPascal(text, pascal);
    return true;
}

// Steps 2 to 4 of the user check: 0 (the user and password accepted), 22, or a request's failure.
// Nothing is sent for a password that is not a decimal number of 32 bits, nor for a user ID that is
// not one (without a card unit) or that is empty.
int32_t CheckUser(Xdmr2Session* session, ObjHeader* answer, bool cardUnit, const uint8_t* userId,
                  const uint8_t* passwordText, intptr_t* writeResult) {
    uint32_t password = 0;
    if (!plugin::ParseDecimalU32(passwordText, &password)) {
        return kRefused;
    }
    uint32_t user = 0;
    int32_t status = 0;
    if (!cardUnit) {
        if (!plugin::ParseDecimalU32(userId, &user)) {
            status = kRefused;
        }
    } else if (userId[0] == 0) {
        status = kRefused;
    } else {
        uint8_t done = 0;
        status = xdmr2CheckUserId(session, userId, &user, &done);
        if (status == kBadArgument) {
            status = kRefused;  // an ID longer than a card holds names no card user
        } else if (status == 0 && done != 1) {
            status = kRefused;
        }
        if (status == 0) {
            char number[16];
            const int written = std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(user));
            *writeResult = plugin::WriteText(answer, kKeyCheckUserId, written > 0 ? number : kUnknownText,
                                             plugin::EmptyText::kAsIs);
            if (*writeResult != 0) {
                status = kRefused;
            }
        }
    }
    if (status == 0) {
        uint8_t known = 0;
        uint8_t accepted = 0;
        status = xdmr2CheckUserPassword(session, user, password, &known, &accepted);
        if (status == 0 && accepted == 0) {
            status = kRefused;
        }
    }
    plugin::WipeSecret(&password, sizeof password);
    plugin::WipeSecret(&user, sizeof user);
    return status;
}

intptr_t ControlCheckUser(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    TriState cardUnit = kTriFalse;
    const intptr_t cardRead = plugin::ReadTriState(request, kKeyCardUnitExist, &cardUnit);
    if (cardRead != 0 && cardRead != kKeyAbsent) {
        return FoldResult(cardRead);
    }
    uint8_t userId[kPascalBytes];
    uint8_t password[kPascalBytes];
    intptr_t result = 0;
    if (!ReadPascalText(request, kKeyCheckUserId, userId, &result)) {
        return result;
    }
    if (!ReadPascalText(request, kKeyCheckUserPassword, password, &result)) {
        plugin::WipeSecret(userId, sizeof userId);
        return result;
    }
    const bool withCard = cardRead == 0 && static_cast<int32_t>(cardUnit) > 0;
    intptr_t writeResult = 0;
    const int32_t status = CheckUser(session, answer, withCard, userId, password, &writeResult);
    plugin::WipeSecret(password, sizeof password);
    plugin::WipeSecret(userId, sizeof userId);
    if (writeResult != 0) {
        return FoldResult(writeResult);
    }
    return Report(answer, status);
}

intptr_t ControlCheckFileBoxPassword(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t box = 0;
    intptr_t result = 0;
    const bool check = ReadKey(request, kKeyCheckFileBoxPassword, &box, &result);
    if (!check && result != 0) {
        return result;
    }
    int32_t tmpBox = 0;
    const bool tmp = ReadKey(request, kKeyCheckFileBoxPasswordTmp, &tmpBox, &result);
    if (!tmp && result != 0) {
        return result;
    }
    if (!check && !tmp) {
        return 0;
    }
    plugin::SInt32List passwords;
    if (!ReadOptionalList(request, kKeyFileBoxPassword, &passwords, &result)) {
        return result;
    }
    if (passwords.count() != 1) {
        return 0;
    }
    result = 0;
    if (check) {
        uint8_t accepted = 0;
        int32_t status = xdmr2CheckFileBoxPassword(session, static_cast<uint32_t>(box), passwords.at(0), &accepted);
        if (status == 0 && accepted == 0) {
            status = kRefused;
        }
        // The Tmp form's answer replaces this one when both are asked; alone, a failed write is the result.
        result = Report(answer, status);
    }
    if (tmp) {
        result = Report(answer, xdmr2ChangeFileBoxPassword(session, static_cast<uint32_t>(tmpBox), 0, passwords.at(0),
                                                           passwords.at(0), kChangePasswordFlags));
    }
    return result;
}

intptr_t ControlChangeFileBoxPassword(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t box = 0;
    intptr_t result = 0;
    if (!ReadKey(request, kKeyChangeFileBoxPassword, &box, &result)) {
        return result;
    }
    plugin::SInt32List passwords;
    if (!ReadOptionalList(request, kKeyFileBoxPassword, &passwords, &result)) {
        return result;
    }
    if (passwords.count() < kChangePasswordValues) {
        return 0;
    }
    return Report(answer, xdmr2ChangeFileBoxPassword(session, static_cast<uint32_t>(box), passwords.at(0),
                                                     passwords.at(1), passwords.at(2), kChangePasswordFlags));
}

template <const char* Key, int32_t (*Operation)(Xdmr2Session*)>
intptr_t PrinterControl(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t unused = 0;
    intptr_t result = 0;
    if (!ReadKey(request, Key, &unused, &result)) {
        return result;
    }
    return Report(answer, Operation(session));
}

template <const char* Key, int32_t (*Operation)(Xdmr2Session*, uint8_t)>
intptr_t KindControl(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    int32_t kind = 0;
    intptr_t result = 0;
    if (!ReadKey(request, Key, &kind, &result)) {
        return result;
    }
    return Report(answer, Operation(session, static_cast<uint8_t>(kind & 0xFF)));
}

// The cleaning kind and colour mask of the request: true when one of the three keys is there.
bool ReadCleaning(ObjHeader* request, uint8_t* kind, uint32_t* mask, intptr_t* result) {
    int32_t value = 0;
    if (ReadKey(request, kKeyHeadCleaningNumber, &value, result)) {
        *kind = static_cast<uint8_t>(value & 0xFF);
        *mask = kAllColours;
        return true;
    }
    if (*result == 0 && ReadKey(request, kKeyCleaningNormal, &value, result)) {
        *kind = kCleaningNormal;
        *mask = static_cast<uint32_t>(value);
        return true;
    }
    if (*result == 0 && ReadKey(request, kKeyCleaningSpecial, &value, result)) {
        *kind = kCleaningSpecial;
        *mask = static_cast<uint32_t>(value);
        return true;
    }
    return false;
}

intptr_t ControlHeadCleaning(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    uint8_t kind = 0;
    uint32_t mask = 0;
    intptr_t result = 0;
    if (!ReadCleaning(request, &kind, &mask, &result)) {
        return result;
    }
    Handle codes = HandleNewClear(kCleaningBufferBytes);
    if (!codes) {
        return Report(answer, kOutOfMemory);
    }
    Xdmr2HeadCleaningInfo info{};
    int32_t status = xdmr2GetHeadCleaningInfo(session, &info, *codes, kCleaningBufferBytes);
    if (status == 0) {
        uint8_t kept[kMaxKeptCodes];
        const uint32_t count = xdmr2KeepCleaningCodes(*codes, info.codeCount, mask, kept);
        status = xdmr2ExecuteHeadCleaning(session, kind, static_cast<uint8_t>(count), kept);
    }
    HandleDispose(codes);
    return Report(answer, status);
}

}  // namespace

uint32_t xdmr2KeepCleaningCodes(const uint8_t* codes, uint32_t count, uint32_t mask, uint8_t* kept) {
    uint32_t keptCount = 0;
    for (uint32_t i = 0; codes && i < count && keptCount < kMaxKeptCodes; ++i) {
        for (const Xdmr2CleaningBit& row : kXdmr2CleaningBits) {
            if (row.code == codes[i]) {
                if (mask & row.bit) {
                    kept[keptCount++] = codes[i];
                }
                break;
            }
        }
    }
    return keptCount;
}

namespace {

template <intptr_t (*Handler)(Xdmr2Session*, ObjHeader*, ObjHeader*)>
constexpr auto Checked = plugin::NullChecked<Xdmr2Session, Handler>;

}  // namespace

const plugin::HandlerRow<Xdmr2Session> kXdmr2ControlHandlers[kXdmr2ControlHandlerCount] = {
    {kKeyCancelJob, Checked<JobControl<kKeyCancelJob, xdmr2CancelJob>>},
    {kKeyDelete, Checked<JobControl<kKeyDelete, xdmr2DeleteJob>>},
    {kKeyPauseJob, Checked<JobControl<kKeyPauseJob, xdmr2PauseJob>>},
    {kKeyResumeJob, Checked<JobControl<kKeyResumeJob, xdmr2ResumeJob>>},
    {kKeyPromoteJob, Checked<JobControl<kKeyPromoteJob, xdmr2PromoteJob>>},
    {kKeyStoreJobPrint, Checked<ControlStoreJobPrint>},
    {kKeyDeleteFiles, Checked<ControlDeleteFiles>},
    {kKeyReplaceFiles, Checked<ControlReplaceFiles>},
    {kKeyCheckUserId, Checked<ControlCheckUser>},
    {kKeyCheckFileBoxPassword, Checked<ControlCheckFileBoxPassword>},
    {kKeyChangeFileBoxPassword, Checked<ControlChangeFileBoxPassword>},
    {kKeyPrinterDisable, Checked<PrinterControl<kKeyPrinterDisable, xdmr2DisablePrinter>>},
    {kKeyPrinterEnable, Checked<PrinterControl<kKeyPrinterEnable, xdmr2EnablePrinter>>},
    {kKeyTestPrint, Checked<KindControl<kKeyTestPrint, xdmr2ExecuteTestPrint>>},
    {kKeyDeviceReset, Checked<KindControl<kKeyDeviceReset, xdmr2ResetDevice>>},
    {kKeyHeadCleaningNumber, Checked<ControlHeadCleaning>},
};

// The version-1 GetInfo dispatch: one constant table of the 43 handlers in their order, walked on the
// session the dispatch frame chooses; the handlers of the protocol name, the component model, the
// printer state (read anew and as cached), the detail-code list and the support flags.
#include "plugin_v1/Xdmr1GetInfo.h"

#include <cstring>

#include <iterator>

#include "plist/ArrayObject.h"
#include "plist/ValueUtil.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plugin_common/KeyHandlers.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v1/Xdmr1ConfigKeys.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1ListKeys.h"
#include "plugin_v1/Xdmr1NumberedItems.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr char kKeyProtocolName[] = "Quellan.ProtocolName";
constexpr char kKeyComponentModel[] = "Quellan.ComponentModel";
constexpr char kProtocolName[] = "XDMRv1.0";

constexpr char kKeyNumberedFamilies[] = "Quellan.ProtSupportMCA";

constexpr char kKeyOnline[] = "Quellan.PrinterOnline";
constexpr char kKeyStatusCode[] = "Quellan.PrinterStatusCode";
constexpr char kKeyDetailCode[] = "Quellan.PrinterDetailCode";
constexpr char kKeyPanelMessage[] = "Quellan.PrinterPanelMessage";
constexpr char kKeyOnlineCached[] = "Quellan.PrinterOnlineNotComm";
constexpr char kKeyStatusCodeCached[] = "Quellan.PrinterStatusCodeNotComm";
constexpr char kKeyDetailCodeCached[] = "Quellan.PrinterDetailCodeNotComm";
constexpr char kKeyPanelMessageCached[] = "Quellan.PrinterPanelMessageNotComm";
constexpr char kKeyDetailCodeList[] = "Quellan.PrinterDetailCodeList";
constexpr char kKeyPlex[] = "Quellan.PlexSupport";
constexpr char kKeySecured[] = "Quellan.SecuredSupport";
constexpr char kKeyManagementLevel[] = "Quellan.ManagementLevelSupport";
constexpr char kKeyBindingPrint[] = "Quellan.BindingPrintSupport";
constexpr char kKeyBinderSheet[] = "Quellan.BinderSheetSupport";
constexpr char kKeyAdditionalSheet[] = "Quellan.AdditionalSheetSupport";

// A state read that failed with one of these codes is answered from the session's cached state.
constexpr intptr_t kCachedStateFirst = 16000;
constexpr intptr_t kCachedStateLast = 16009;
// The detail code answered for a device that could not be read.
constexpr int32_t kUnreadDetailCode = 1003;

// Whether the request holds the key: read with its type's getter, any failure counting as absence.
bool Holds(ObjHeader* request, const char* key, plugin::KeyType type) {
    return plugin::ProbeKey(request, key, type) == 0;
}

// The four keys of a state handler, and which of them a request holds.
struct StateKeys {
    const char* online;
    const char* statusCode;
    const char* detailCode;
    const char* panelMessage;
};
struct StatePresence {
    bool online = false;
    bool statusCode = false;
    bool detailCode = false;
    bool panelMessage = false;
    bool any() const { return online || statusCode || detailCode || panelMessage; }
};

// The state values one answer writes.
struct StateValues {
    uint8_t online;
    uint32_t statusCode;
    uint32_t detailCode;
    const uint8_t* panelMessage;
};

// Writes the present keys from values, in the keys' order; the first failing write ends it.
intptr_t WriteState(ObjHeader* answer, const StateKeys& keys, const StatePresence& present, const StateValues& values) {
    intptr_t result = 0;
    if (present.online) {
        result = plugin::WriteTriStateByte(answer, keys.online, values.online);
    }
    if (result == 0 && present.statusCode) {
        result = plugin::WriteSInt32(answer, keys.statusCode, static_cast<int32_t>(values.statusCode));
    }
    if (result == 0 && present.detailCode) {
        result = plugin::WriteSInt32(answer, keys.detailCode, static_cast<int32_t>(values.detailCode));
    }
    if (result == 0 && present.panelMessage) {
        result = plugin::WritePascalText(answer, keys.panelMessage, values.panelMessage, plugin::EmptyText::kUnknown);
    }
    return result;
}

// The answers of a device that could not be read, under the present keys; the first failing write
// ends it.
intptr_t WriteStateFailure(ObjHeader* answer, const StateKeys& keys, const StatePresence& present) {
    intptr_t result = 0;
    if (present.online) {
        result = plugin::WriteFailure(answer, keys.online, plugin::FailureForm::kTriState);
    }
    if (result == 0 && present.statusCode) {
        result = plugin::WriteFailure(answer, keys.statusCode, plugin::FailureForm::kSInt32);
    }
    if (result == 0 && present.detailCode) {
        result = plugin::WriteSInt32(answer, keys.detailCode, kUnreadDetailCode);
    }
    if (result == 0 && present.panelMessage) {
        result = plugin::WriteFailure(answer, keys.panelMessage, plugin::FailureForm::kText);
    }
    return result;
}

// The session's cached state, copied under its cache lock: the event sink and the idle procedure write it
// on other threads.
struct CachedStateCopy {
    uint8_t online;
    uint32_t statusCode;
    uint32_t detailCode;
    uint8_t panelMessage[kXdmr1PanelMessageMax + 1];
    StateValues values() const { return {online, statusCode, detailCode, panelMessage}; }
};
CachedStateCopy CachedState(Xdmr1Session* session) {
    plugin::CacheGuard hold(session->cacheLock);
    CachedStateCopy copy{session->online, session->statusCode, session->detailCode, {}};
    std::memcpy(copy.panelMessage, session->panelMessage, sizeof copy.panelMessage);
    return copy;
}

using FlagPairGetter = int32_t (*)(Xdmr1Session*, uint8_t*, uint8_t*);
using ByteGetter = int32_t (*)(Xdmr1Session*, uint8_t*);

// Handlers 6 and 9 to 11: an SInt32 key answered with the two flags of its getter (or of the
// numbered-item reader when the request names the family).
template <const char* Key, FlagPairGetter Get, const char* Family = nullptr, FlagPairGetter GetByNumber = nullptr>
intptr_t FlagPairHandler(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, Key, plugin::KeyType::kSInt32);
    if (result == 0) {
        uint8_t first = 0;
        uint8_t second = 0;
        bool numbered = false;
        if (Family != nullptr && GetByNumber != nullptr) {
            result = xdmr1UseNumberedItems(request, Family, &numbered);
        }
        if (result == 0) {
            result = numbered ? GetByNumber(session, &first, &second) : Get(session, &first, &second);
        }
        if (result == 0) {
            result = plugin::WriteSInt32(answer, Key, plugin::FlagPair(first, second));
        }
    }
    return xdmr1FoldResult(result);
}

// Handlers 7 and 8: a tri-state key answered with its getter's byte.
template <const char* Key, ByteGetter Get>
intptr_t TriStateHandler(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return plugin::TriStateKeyHandler<Xdmr1Session, Key, Get>(session, request, answer);
}

}  // namespace

intptr_t xdmr1GetInfoProtocolName(Xdmr1Session*, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyProtocolName, plugin::KeyType::kText);
    if (result == 0) {
        result = plugin::WriteText(answer, kKeyProtocolName, kProtocolName, plugin::EmptyText::kAsIs);
    }
    return xdmr1FoldResult(result);
}

intptr_t xdmr1GetInfoComponentModel(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyComponentModel, plugin::KeyType::kText);
    if (result == 0) {
        uint8_t model[kXdmr1ModelNameMax + 1] = {};
        bool numbered = false;
        result = xdmr1UseNumberedItems(request, kXdmr1FamilyComponentModel, &numbered);
        if (result == 0) {
            result = numbered ? xdmr1ReadModelByNumber(session, model) : xdmr1GetComponentModel(session, model);
        }
        if (result == 0) {
            result = plugin::WritePascalText(answer, kKeyComponentModel, model, plugin::EmptyText::kUnknown);
        }
    }
    return xdmr1FoldResult(result);
}

intptr_t xdmr1UseNumberedItems(ObjHeader* request, const char* family, bool* named) {
    if (named) {
        *named = false;
    }
    if (!request || !family || !named) {
        return kXdmr1BadParameter;
    }
    ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), kKeyNumberedFamilies, StrSystemEncoding());
    ObjHeader* name = StrCreateWithCString(ObjDefaultAllocator(), family, StrSystemEncoding());
    ObjHeader* families = nullptr;
    intptr_t result = 0;
    if (!key || !name) {
        result = kXdmr1OutOfMemory;
    } else {
        const TicketStatus read = TicketGetArray(request, key, &families);
        // Absent, or of another kind: the attribute source. Only a read that ran out of memory ends.
        result = read == kXdmr1OutOfMemory ? kXdmr1OutOfMemory : 0;
    }
    if (families) {
        const uint32_t count = ArrayGetCount(families);
        for (uint32_t i = 0; i < count && !*named; ++i) {
            *named = ObjBytesEqual(ArrayGetValueAt(families, static_cast<int32_t>(i)), name);
        }
        ArrayReleaseDeep(families);
    }
    if (name) {
        ObjRelease(name);
    }
    if (key) {
        ObjRelease(key);
    }
    return result;
}

intptr_t xdmr1GetInfoPrinterState(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr StateKeys kKeys = {kKeyOnline, kKeyStatusCode, kKeyDetailCode, kKeyPanelMessage};
    StatePresence present;
    present.online = Holds(request, kKeys.online, plugin::KeyType::kTriState);
    present.statusCode = Holds(request, kKeys.statusCode, plugin::KeyType::kSInt32);
    present.detailCode = Holds(request, kKeys.detailCode, plugin::KeyType::kSInt32);
    const intptr_t panel = plugin::ProbeKey(request, kKeys.panelMessage, plugin::KeyType::kText);
    if (panel != 0 && panel != plugin::kKeyAbsent) {
        return panel;
    }
    present.panelMessage = panel == 0;
    if (!present.any()) {
        return 0;
    }
    // A fresh read into values of the handler's own: the session's cached state stays as it is.
    uint8_t stateByte1 = 0;
    uint8_t stateByte2 = 0;
    uint8_t online = 0;
    uint32_t stateWord1 = 0;
    uint32_t statusCode = 0;
    uint32_t stateWord2 = 0;
    uint32_t detailCode = 0;
    uint8_t panelMessage[kXdmr1PanelMessageMax + 1] = {};
    uint8_t panelMessage2[kXdmr1PanelMessageMax + 1] = {};
    bool numbered = false;
    const intptr_t switched = xdmr1UseNumberedItems(request, kXdmr1FamilyComponentState, &numbered);
    if (switched != 0) {
        return xdmr1FoldResult(switched);
    }
    intptr_t read = 0;
    if (numbered) {
        read = xdmr1ReadStateByNumber(session, &stateByte1, &stateByte2, &online, &detailCode, panelMessage,
                                      panelMessage2);
    } else {
        read = xdmr1GetPrinterState(session, &stateByte1, &stateByte2, &online, &stateWord1, &statusCode, &stateWord2,
                                    &detailCode, panelMessage, panelMessage2);
    }
    if (read == 0) {
        return xdmr1FoldResult(WriteState(answer, kKeys, present, {online, statusCode, detailCode, panelMessage}));
    }
    if (read >= kCachedStateFirst && read <= kCachedStateLast) {
        return xdmr1FoldResult(WriteState(answer, kKeys, present, CachedState(session).values()));
    }
    // The device could not be read: the failure answers, and the dispatch goes on.
    return xdmr1FoldResult(WriteStateFailure(answer, kKeys, present));
}

intptr_t xdmr1GetInfoCachedState(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr StateKeys kKeys = {kKeyOnlineCached, kKeyStatusCodeCached, kKeyDetailCodeCached,
                                        kKeyPanelMessageCached};
    StatePresence present;
    present.online = Holds(request, kKeys.online, plugin::KeyType::kTriState);
    present.statusCode = Holds(request, kKeys.statusCode, plugin::KeyType::kSInt32);
    present.detailCode = Holds(request, kKeys.detailCode, plugin::KeyType::kSInt32);
    present.panelMessage = Holds(request, kKeys.panelMessage, plugin::KeyType::kText);
    if (!present.any()) {
        return 0;
    }
    return xdmr1FoldResult(WriteState(answer, kKeys, present, CachedState(session).values()));
}

intptr_t xdmr1GetInfoDetailCodeList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyDetailCodeList, plugin::KeyType::kSInt32Array);
    if (result != 0) {
        return xdmr1FoldResult(result);
    }
    Handle codes = HandleNew(0);
    if (!codes) {
        return kXdmr1OutOfMemory;
    }
    uint32_t count = 0;
    result = xdmr1GetDetailCodeList(session, codes, &count);
    if (result == 0) {
        result = plugin::WriteSInt32Array(answer, kKeyDetailCodeList,
                                          count ? reinterpret_cast<const int32_t*>(*codes) : nullptr, count);
    }
    HandleDispose(codes);
    return xdmr1FoldResult(result);
}

intptr_t xdmr1GetInfoPlexSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyPlex, xdmr1GetPlexSupport, kXdmr1FamilyPlexSupport, xdmr1ReadPlexByNumber>(
        session, request, answer);
}

intptr_t xdmr1GetInfoSecuredSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return TriStateHandler<kKeySecured, xdmr1GetSecuredSupport>(session, request, answer);
}

intptr_t xdmr1GetInfoManagementLevelSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return TriStateHandler<kKeyManagementLevel, xdmr1GetManagementLevelSupport>(session, request, answer);
}

intptr_t xdmr1GetInfoBindingPrintSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyBindingPrint, xdmr1GetBindingPrintSupport>(session, request, answer);
}

intptr_t xdmr1GetInfoBinderSheetSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyBinderSheet, xdmr1GetBinderSheetSupport>(session, request, answer);
}

intptr_t xdmr1GetInfoAdditionalSheetSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyAdditionalSheet, xdmr1GetAdditionalSheetSupport>(session, request, answer);
}

intptr_t xdmr1GetInfoMonitorFunctions(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kXdmr1KeyMonitorFunctions, plugin::KeyType::kArray);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    uint16_t bits = 0;
    result = xdmr1GetMonitorFunctions(session, &bits);
    if (result == 0 && bits != 0) {
        const char* names[std::size(kXdmr1MonitorFunctionNames)] = {};
        uint32_t count = 0;
        for (size_t i = 0; i < std::size(kXdmr1MonitorFunctionNames); ++i) {
            if (bits & (1u << i)) {
                names[count++] = kXdmr1MonitorFunctionNames[i];
            }
        }
        result = plugin::WriteConstTextArray(answer, kXdmr1KeyMonitorFunctions, names, count);
    }
    return plugin::FoldResult(result);
}

constexpr Xdmr1HandlerRow kXdmr1GetInfoTable[kXdmr1GetInfoRows] = {
    {kKeyProtocolName, xdmr1GetInfoProtocolName},
    {kKeyComponentModel, xdmr1GetInfoComponentModel},
    {kKeyOnline, xdmr1GetInfoPrinterState},
    {kKeyOnlineCached, xdmr1GetInfoCachedState},
    {kKeyDetailCodeList, xdmr1GetInfoDetailCodeList},
    {kKeyPlex, xdmr1GetInfoPlexSupport},
    {kKeySecured, xdmr1GetInfoSecuredSupport},
    {kKeyManagementLevel, xdmr1GetInfoManagementLevelSupport},
    {kKeyBindingPrint, xdmr1GetInfoBindingPrintSupport},
    {kKeyBinderSheet, xdmr1GetInfoBinderSheetSupport},
    {kKeyAdditionalSheet, xdmr1GetInfoAdditionalSheetSupport},
    {"Quellan.HDExist", xdmr1GetInfoOptionUnits},
    {"Quellan.LocaleSupport", xdmr1GetInfoLocaleSupport},
    {"Quellan.OutputBinList", xdmr1GetInfoOutputBinList},
    {"Quellan.InputTrayList", xdmr1GetInfoInputTrayList},
    {"Quellan.FinishingList", xdmr1GetInfoFinishingList},
    {"Quellan.FinisherName", xdmr1GetInfoFinisher},
    {"Quellan.FuncForMonitor", xdmr1GetInfoMonitorFunctions},
    {"Quellan.FileBoxList", xdmr1GetInfoFileBoxList},
    {"Quellan.DeviceFormList", xdmr1GetInfoDeviceFormList},
    {"Quellan.BlackMarkerLinger", xdmr1GetInfoMarkerLinger},
    {"Quellan.WasteInkLinger", xdmr1GetInfoWasteInkLinger},
    {"Quellan.BlackRank", xdmr1GetInfoMarkerRanks},
    {"Quellan.CalibrationHandleList", xdmr1GetInfoCalibrationHandleList},
    {"Quellan.PrinterFontListForKVRD", xdmr1GetInfoFontList},
    {"Quellan.ManagerName", xdmr1GetInfoManagerTexts},
    {"Quellan.DeviceName", xdmr1GetInfoDeviceTexts},
    {"Quellan.BlackCalibration", xdmr1GetInfoCalibration},
    {"Quellan.PrintAdjustment", xdmr1GetInfoPrintAdjustment},
    {"Quellan.ZKEDetailMedia", xdmr1GetInfoDetailMedia},
    {"Quellan.PaperAmount", xdmr1GetInfoPaperAmount},
    {"Quellan.StatusPrintStrings", xdmr1GetInfoPrintStrings},
    {"Quellan.MediaEditorInfo", xdmr1GetInfoMediaEditor},
    {"Quellan.DeviceNumber", xdmr1GetInfoDeviceNumber},
    {"Quellan.JobList", xdmr1GetInfoJobList},
    {"Quellan.JobListNotComm", xdmr1GetInfoJobListNotComm},
    {"Quellan.JobAttrFromPrn", xdmr1GetInfoJobAttrFromPrn},
    {"Quellan.StoreJobList", xdmr1GetInfoStoreJobList},
    {"Quellan.StoreJobListNotComm", xdmr1GetInfoStoreJobListNotComm},
    {"Quellan.StoreJobAttrFromPrn", xdmr1GetInfoStoreJobAttrFromPrn},
    {"Quellan.FaxBoardExist", xdmr1GetInfoFaxBoard},
    {"Quellan.FAXLineTypeList", xdmr1GetInfoFaxLines},
    {"Quellan.FirmVersion", xdmr1GetInfoFirmVersion},
};

// Every row is given: a row left out of the list above would stand with a null key and a null handler
// (only the key can be tested here, as the handlers of other files are not constants of this one).
constexpr bool EveryRowHasHandler() {
    for (const Xdmr1HandlerRow& row : kXdmr1GetInfoTable) {
        if (!row.key) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRowHasHandler());

KRV_STATUS xdmr1AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr1Context, Xdmr1Session>(context, request, answer, kXdmr1GetInfoTable);
}

// The version-2 GetInfo dispatch: one constant table of the 56 handlers in their order, walked on the
// session the dispatch frame chooses; the handlers of the protocol name, the component model, the
// printer state (read anew and as cached), the detail-code list and the support flags.
#include "plugin_v2/Xdmr2GetInfo.h"

#include "plist/MemHandle.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/KeyHandlers.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2ConsumableKeys.h"
#include "plugin_v2/Xdmr2ConfigKeys.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2FinisherKeys.h"
#include "plugin_v2/Xdmr2JobListKeys.h"
#include "plugin_v2/Xdmr2LogKeys.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2TableKeys.h"
#include "plugin_v2/Xdmr2Text.h"
#include "plugin_v2/Xdmr2Writes.h"

namespace {

constexpr char kKeyProtocolName[] = "Quellan.ProtocolName";
constexpr char kKeyComponentModel[] = "Quellan.ComponentModel";
constexpr char kKeyPluginName[] = "Quellan.ProtPluginName";
constexpr char kProtocolName[] = "XDMRv2.0";
constexpr char kPluginName[] = "Protocol_OpenXDMR";

constexpr char kKeyOnline[] = "Quellan.PrinterOnline";
constexpr char kKeyDetailCode[] = "Quellan.PrinterDetailCode";
constexpr char kKeyStateAndReason[] = "Quellan.PrinterStateAndReason";
constexpr char kKeyOnlineCached[] = "Quellan.PrinterOnlineNotComm";
constexpr char kKeyDetailCodeCached[] = "Quellan.PrinterDetailCodeNotComm";
constexpr char kKeyDetailCodeList[] = "Quellan.PrinterDetailCodeList";
constexpr char kKeyPlex[] = "Quellan.PlexSupport";
constexpr char kKeySecured[] = "Quellan.SecuredSupport";
constexpr char kKeyManagementLevel[] = "Quellan.ManagementLevelSupport";
constexpr char kKeyBindingPrint[] = "Quellan.BindingPrintSupport";

// A state read that failed with one of these codes is answered from the session's cached state.
constexpr intptr_t kCachedStateFirst = 16000;
constexpr intptr_t kCachedStateLast = 16009;
// The detail code answered for a device that could not be read.
constexpr int32_t kUnreadDetailCode = 1003;

using plugin::HoldsKey;

// The last key of a handler: 1 present, 0 absent, or the error that ends the handler in *error.
bool HoldsLast(ObjHeader* request, const char* key, plugin::KeyType type, intptr_t* error) {
    const intptr_t status = plugin::ProbeKey(request, key, type);
    *error = status == plugin::kKeyAbsent ? 0 : status;
    return status == 0;
}

int32_t StateAndReason(uint8_t state, uint8_t reason) {
    return static_cast<int32_t>(uint32_t{state} * 65536u + reason);
}

// The three keys of handler 3 and which of them a request holds.
struct StatePresence {
    bool online = false;
    bool detailCode = false;
    bool stateAndReason = false;
    bool any() const { return online || detailCode || stateAndReason; }
};

// The session's printer state as last read, copied under its cache lock: the event sink and the idle
// procedure write it on other threads.
struct CachedState {
    uint8_t state, reason, online;
    uint32_t detailCode;
};
CachedState ReadCachedState(Xdmr2Session* session) {
    plugin::CacheGuard hold(session->cacheLock);
    return {session->printerState, session->stateReason, session->online, session->detailCode};
}

intptr_t WriteState(ObjHeader* answer, const StatePresence& present, const Xdmr2Session* session, uint8_t online,
                    uint32_t detailCode, uint8_t state, uint8_t reason) {
    Xdmr2Writes writes;
    if (present.online) {
        writes += plugin::WriteTriStateByte(answer, kKeyOnline, online);
    }
    if (present.detailCode) {
        writes += plugin::WriteSInt32(answer, kKeyDetailCode,
                                      static_cast<int32_t>(xdmr2ConvertDetailCode(session, detailCode)));
    }
    if (present.stateAndReason) {
        writes += plugin::WriteSInt32(answer, kKeyStateAndReason, StateAndReason(state, reason));
    }
    return writes.result();
}

using FlagPairGetter = int32_t (*)(Xdmr2Session*, uint8_t*, uint8_t*);
using ByteGetter = int32_t (*)(Xdmr2Session*, uint8_t*);

template <const char* Key, FlagPairGetter Get>
intptr_t FlagPairHandler(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return plugin::FlagPairKeyHandler<Xdmr2Session, Key, Get>(session, request, answer);
}

template <const char* Key, ByteGetter Get>
intptr_t TriStateHandler(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return plugin::TriStateKeyHandler<Xdmr2Session, Key, Get>(session, request, answer);
}


}  // namespace

intptr_t xdmr2AnswerProtocolName(Xdmr2Session*, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyProtocolName, plugin::KeyType::kText);
    if (result == 0) {
        result = plugin::WriteText(answer, kKeyProtocolName, kProtocolName, plugin::EmptyText::kAsIs);
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerComponentModel(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyComponentModel, plugin::KeyType::kText);
    if (result == 0) {
        uint8_t model[kXdmr2ModelNameMax + 1] = {};
        result = xdmr2GetComponentModel(session, model);
        if (result == 0) {
            result = plugin::WritePascalText(answer, kKeyComponentModel, model, plugin::EmptyText::kUnknown);
            if (result == 0) {
                result = plugin::WriteText(answer, kKeyPluginName, kPluginName, plugin::EmptyText::kAsIs);
            }
        }
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerPrinterState(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    StatePresence present;
    present.online = HoldsKey(request, kKeyOnline, plugin::KeyType::kTriState);
    present.detailCode = HoldsKey(request, kKeyDetailCode, plugin::KeyType::kSInt32);
    intptr_t error = 0;
    present.stateAndReason = HoldsLast(request, kKeyStateAndReason, plugin::KeyType::kSInt32, &error);
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    if (!present.any()) {
        return 0;
    }
    // A fresh read into values of the handler's own: the session's cached state stays as it is.
    uint8_t state = 0;
    uint8_t reason = 0;
    uint8_t online = 0;
    uint32_t detailCode = 0;
    const intptr_t read = xdmr2GetPrinterState(session, &state, &reason, &online, &detailCode);
    if (read == 0) {
        return xdmr2NormalizeResult(WriteState(answer, present, session, online, detailCode, state, reason));
    }
    if (read >= kCachedStateFirst && read <= kCachedStateLast) {
        const CachedState cached = ReadCachedState(session);
        return xdmr2NormalizeResult(WriteState(answer, present, session, cached.online, cached.detailCode,
                                               cached.state, cached.reason));
    }
    // The device could not be read: the failure answers, whose writes do not decide the result.
    if (present.online) {
        plugin::WriteFailure(answer, kKeyOnline, plugin::FailureForm::kTriState);
    }
    if (present.detailCode) {
        plugin::WriteSInt32(answer, kKeyDetailCode, kUnreadDetailCode);
    }
    if (present.stateAndReason) {
        plugin::WriteFailure(answer, kKeyStateAndReason, plugin::FailureForm::kSInt32);
    }
    return xdmr2NormalizeResult(read);
}

intptr_t xdmr2AnswerPrinterStateNotComm(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    const bool online = HoldsKey(request, kKeyOnlineCached, plugin::KeyType::kTriState);
    intptr_t error = 0;
    const bool detailCode = HoldsLast(request, kKeyDetailCodeCached, plugin::KeyType::kSInt32, &error);
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    const CachedState cached = ReadCachedState(session);
    Xdmr2Writes writes;
    if (online) {
        writes += plugin::WriteTriStateByte(answer, kKeyOnlineCached, cached.online);
    }
    if (detailCode) {
        writes += plugin::WriteSInt32(answer, kKeyDetailCodeCached,
                                      static_cast<int32_t>(xdmr2ConvertDetailCode(session, cached.detailCode)));
    }
    return xdmr2NormalizeResult(writes.result());
}

intptr_t xdmr2AnswerDetailCodeList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyDetailCodeList, plugin::KeyType::kSInt32Array);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    Handle codes = HandleNew(0);
    if (!codes) {
        return kXdmr2OutOfMemory;
    }
    uint32_t count = 0;
    result = xdmr2GetDetailCodeList(session, codes, &count);
    if (result == 0) {
        result = plugin::WriteSInt32Array(answer, kKeyDetailCodeList,
                                          count ? reinterpret_cast<const int32_t*>(*codes) : nullptr, count);
    }
    HandleDispose(codes);
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerPlexSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyPlex, xdmr2GetPlexSupport>(session, request, answer);
}

intptr_t xdmr2AnswerSecuredSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return TriStateHandler<kKeySecured, xdmr2GetSecuredSupport>(session, request, answer);
}

intptr_t xdmr2AnswerManagementLevelSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return TriStateHandler<kKeyManagementLevel, xdmr2GetManagementLevelSupport>(session, request, answer);
}

intptr_t xdmr2AnswerBindingPrintSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return FlagPairHandler<kKeyBindingPrint, xdmr2GetBindingPrintSupport>(session, request, answer);
}

// The log-record rows (55, 56) still hold least bodies.
constexpr Xdmr2HandlerRow kXdmr2GetInfoTable[kXdmr2GetInfoRows] = {
    {kKeyProtocolName, xdmr2AnswerProtocolName},
    {kKeyComponentModel, xdmr2AnswerComponentModel},
    {kKeyOnline, xdmr2AnswerPrinterState},
    {kKeyOnlineCached, xdmr2AnswerPrinterStateNotComm},
    {kKeyDetailCodeList, xdmr2AnswerDetailCodeList},
    {kKeyPlex, xdmr2AnswerPlexSupport},
    {kKeySecured, xdmr2AnswerSecuredSupport},
    {kKeyManagementLevel, xdmr2AnswerManagementLevelSupport},
    {kKeyBindingPrint, xdmr2AnswerBindingPrintSupport},
    {"Quellan.HDExist", xdmr2AnswerOptionUnits},
    {"Quellan.LocaleSupport", xdmr2AnswerLocale},
    {"Quellan.OutputBinList", xdmr2GetOutputBinList},
    {"Quellan.FinisherInfoList", xdmr2GetFinisherInfoList},
    {"Quellan.InputTrayList", xdmr2GetInputTrayList},
    {"Quellan.FinishingList", xdmr2AnswerFinishingList},
    {"Quellan.FinisherName", xdmr2AnswerFinisher},
    {"Quellan.FunctionVersion", xdmr2AnswerFunctionVersion},
    {"Quellan.MediumLibraryType1", xdmr2AnswerMediumLibrary},
    {"Quellan.FuncForMonitor", xdmr2AnswerFuncForMonitor},
    {"Quellan.PrinterFontListForKVRD", xdmr2AnswerPrinterFontList},
    {"Quellan.BDLIMGOnly", xdmr2AnswerBdlImage},
    {"Quellan.ManagerName", xdmr2AnswerManagerInfo},
    {"Quellan.DeviceName", xdmr2AnswerDeviceInfo},
    {"Quellan.FaxBoardExist", xdmr2AnswerFaxBoardExist},
    {"Quellan.FAXLineTypeList", xdmr2AnswerFaxLines},
    {"Quellan.FirmVersion", xdmr2AnswerFirmVersion},
    {"Quellan.BlackMarkerLinger", xdmr2AnswerMarkerLinger},
    {"Quellan.WasteInkLinger", xdmr2AnswerWasteInkLinger},
    {"Quellan.InkTankMaxAmount", xdmr2AnswerInkTankMaxAmount},
    {"Quellan.BlackRank", xdmr2AnswerInkRanks},
    {"Quellan.BlackCalibration", xdmr2AnswerCalibration},
    {"Quellan.PrintAdjustment", xdmr2AnswerPrintAdjustment},
    {"Quellan.ZKEDetailMedia", xdmr2AnswerDetailMedia},
    {"Quellan.PartsLevel", xdmr2AnswerPartsLevel},
    {"Quellan.CheckDisk", xdmr2AnswerCheckDisk},
    {"Quellan.NormalFormat", xdmr2AnswerNormalFormat},
    {"Quellan.NormalFormatProgress", xdmr2AnswerNormalFormatProgress},
    {"Quellan.QuickFormat", xdmr2AnswerQuickFormat},
    {"Quellan.PaperAmount", xdmr2AnswerPaperAmount},
    {"Quellan.StatusPrintStrings", xdmr2AnswerPrintStrings},
    {"Quellan.MediaEditorInfo", xdmr2AnswerMediaEditorInfo},
    {"Quellan.DeviceNumber", xdmr2AnswerDeviceNumber},
    {"Quellan.CalibrationInfo", xdmr2AnswerCalibrationInfo},
    {"Quellan.ZentaiChoseiData", xdmr2AnswerZentaiChoseiData},
    {"Quellan.TargetCharacter", xdmr2AnswerTargetCharacter},
    {"Quellan.FileBoxRemainSize", xdmr2AnswerFileBoxSize},
    {"Quellan.JobLogRecordWritePointer", xdmr2AnswerLogWritePointers},
    {"Quellan.FileBoxList", xdmr2GetFileBoxList},
    {"Quellan.FileList", xdmr2GetFileList},
    {"Quellan.DeviceFormList", xdmr2GetDeviceFormList},
    {"Quellan.CalibrationHandleList", xdmr2GetCalibrationHandleList},
    {"Quellan.JobList", xdmr2GetJobList},
    {"Quellan.JobListNotComm", xdmr2GetJobListNotComm},
    {"Quellan.JobAttrFromPrn", xdmr2GetJobAttrFromPrn},
    {"Quellan.JobLogRecordNumber", xdmr2GetJobLogRecords},
    {"Quellan.ServiceCallLogRecordNumber", xdmr2GetServiceCallLogRecords},
};

// Every row is given: a row left out of the list above would stand with a null key and handler (a
// handler of another file is no constant to compare, so the key tells).
constexpr bool EveryRowHasHandler() {
    for (const Xdmr2HandlerRow& row : kXdmr2GetInfoTable) {
        if (!row.key) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRowHasHandler());

KRV_STATUS xdmr2AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr2Context, Xdmr2Session>(context, request, answer, kXdmr2GetInfoTable);
}

// The version-1 GetInfo dispatch: one constant table of the 43 handlers in their order, walked on the
// session the dispatch frame chooses; the handlers of the protocol name and the component model.
#include "plugin_v1/Xdmr1GetInfo.h"

#include "plugin_common/TicketKeys.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr char kKeyProtocolName[] = "Quellan.ProtocolName";
constexpr char kKeyComponentModel[] = "Quellan.ComponentModel";
constexpr char kProtocolName[] = "XDMRv1.0";

// The least body of a row whose key family is not built yet: it reads nothing and answers 0. Rows 3 to
// 11 are the device-status keys; 12, 13, 21 to 23, 25 to 34 and 41 to 43 the configuration,
// consumable and identity keys; 18 the monitor functions; 14 to 17, 19, 20 and 24 the tray, bin,
// finisher, file-box, form and calibration lists; 35 to 40 the job lists.
intptr_t NotYetAnswered(Xdmr1Session*, ObjHeader*, ObjHeader*) { return 0; }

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
        result = xdmr1GetComponentModel(session, model);
        if (result == 0) {
            result = plugin::WritePascalText(answer, kKeyComponentModel, model, plugin::EmptyText::kUnknown);
        }
    }
    return xdmr1FoldResult(result);
}

constexpr Xdmr1HandlerRow kXdmr1GetInfoTable[kXdmr1GetInfoRows] = {
    {kKeyProtocolName, xdmr1GetInfoProtocolName},
    {kKeyComponentModel, xdmr1GetInfoComponentModel},
    {"Quellan.PrinterOnline", NotYetAnswered},
    {"Quellan.PrinterOnlineNotComm", NotYetAnswered},
    {"Quellan.PrinterDetailCodeList", NotYetAnswered},
    {"Quellan.PlexSupport", NotYetAnswered},
    {"Quellan.SecuredSupport", NotYetAnswered},
    {"Quellan.ManagementLevelSupport", NotYetAnswered},
    {"Quellan.BindingPrintSupport", NotYetAnswered},
    {"Quellan.BinderSheetSupport", NotYetAnswered},
    {"Quellan.AdditionalSheetSupport", NotYetAnswered},
    {"Quellan.HDExist", NotYetAnswered},
    {"Quellan.LocaleSupport", NotYetAnswered},
    {"Quellan.OutputBinList", NotYetAnswered},
    {"Quellan.InputTrayList", NotYetAnswered},
    {"Quellan.FinishingList", NotYetAnswered},
    {"Quellan.FinisherName", NotYetAnswered},
    {"Quellan.FuncForMonitor", NotYetAnswered},
    {"Quellan.FileBoxList", NotYetAnswered},
    {"Quellan.DeviceFormList", NotYetAnswered},
    {"Quellan.BlackMarkerLinger", NotYetAnswered},
    {"Quellan.WasteInkLinger", NotYetAnswered},
    {"Quellan.BlackRank", NotYetAnswered},
    {"Quellan.CalibrationHandleList", NotYetAnswered},
    {"Quellan.PrinterFontListForKVRD", NotYetAnswered},
    {"Quellan.ManagerName", NotYetAnswered},
    {"Quellan.DeviceName", NotYetAnswered},
    {"Quellan.BlackCalibration", NotYetAnswered},
    {"Quellan.PrintAdjustment", NotYetAnswered},
    {"Quellan.ZKEDetailMedia", NotYetAnswered},
    {"Quellan.PaperAmount", NotYetAnswered},
    {"Quellan.StatusPrintStrings", NotYetAnswered},
    {"Quellan.MediaEditorInfo", NotYetAnswered},
    {"Quellan.DeviceNumber", NotYetAnswered},
    {"Quellan.JobList", NotYetAnswered},
    {"Quellan.JobListNotComm", NotYetAnswered},
    {"Quellan.JobAttrFromPrn", NotYetAnswered},
    {"Quellan.StoreJobList", NotYetAnswered},
    {"Quellan.StoreJobListNotComm", NotYetAnswered},
    {"Quellan.StoreJobAttrFromPrn", NotYetAnswered},
    {"Quellan.FaxBoardExist", NotYetAnswered},
    {"Quellan.FAXLineTypeList", NotYetAnswered},
    {"Quellan.FirmVersion", NotYetAnswered},
};

// Every row is given: a row left out of the list above would stand as a null handler.
constexpr bool EveryRowHasHandler() {
    for (const Xdmr1HandlerRow& row : kXdmr1GetInfoTable) {
        if (!row.key || !row.handler) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRowHasHandler());

KRV_STATUS xdmr1AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr1Context, Xdmr1Session>(context, request, answer, kXdmr1GetInfoTable);
}

// The version-1 GetInfo handlers of the configuration, consumable and identity keys: the option units,
// the locale, the marker levels and ranks, the font list, the manager and device texts, the
// calibration values, the adjustment lists, the paper amount, the print-string lists, the media-editor
// data, the device number, the fax board and lines and the firmware version. Each notes the keys the
// request holds (a key whose probe fails counts as absent, except the handler's last key, whose failure
// other than absence ends it), makes one device query when any is there, and answers under
// "Quellan.krvagent" (the device's own lists under "Hovrin.protocol"); its result is folded.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr1Session;

// Row 12: HDExist to CardUnitName, the option units (or the numbered-item readers when the request
// names "OptionlUnits"); the keys the source does not deliver answer 0, "false" or "UNKNOWN".
intptr_t xdmr1GetInfoOptionUnits(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 13: LocaleSupport, the two locale bytes as text.
intptr_t xdmr1GetInfoLocaleSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 16: FinishingList, the finishing bits and the inserter as names ("staple", "saddle", "punch",
// "folding", "inserter", "trimming"); nothing for no bit. A benign failure of the finishing read keeps
// the bits read; a non-benign one of it or of the inserter probe ends the handler.
intptr_t xdmr1GetInfoFinishingList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 17: FinisherName ("UNKNOWN" when empty), FinisherType, FinisherBinCount, FinisherPunchType (read
// only after the finisher was; 0 when its read fails).
intptr_t xdmr1GetInfoFinisher(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 21: the marker levels, each key only when asked and given by the device.
intptr_t xdmr1GetInfoMarkerLinger(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 22: WasteInkLinger.
intptr_t xdmr1GetInfoWasteInkLinger(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 23: the six rank keys.
intptr_t xdmr1GetInfoMarkerRanks(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 25: PrinterFontListForKVRD, the base fonts and, for the extended font options, four more.
intptr_t xdmr1GetInfoFontList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Rows 26 and 27: the manager texts and the device texts; the first two keys of each best effort.
intptr_t xdmr1GetInfoManagerTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoDeviceTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 28: the six calibration keys; every value the device gives is answered once any is asked.
intptr_t xdmr1GetInfoCalibration(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Rows 29 and 30: PrintAdjustment and ZKEDetailMedia.
intptr_t xdmr1GetInfoPrintAdjustment(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoDetailMedia(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 31: PaperAmount, {a, b << 16 | c, d}.
intptr_t xdmr1GetInfoPaperAmount(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 32: StatusPrintStrings, JobLogStrings and ServicePrintStrings, each on its own.
intptr_t xdmr1GetInfoPrintStrings(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 33: MediaEditorInfo.
intptr_t xdmr1GetInfoMediaEditor(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 34: DeviceNumber.
intptr_t xdmr1GetInfoDeviceNumber(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 41: FaxBoardExist.
intptr_t xdmr1GetInfoFaxBoard(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 42: FAXLineTypeList and FAXLineIdentifierList, only when the identifiers are asked.
intptr_t xdmr1GetInfoFaxLines(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 43: FirmVersion, (second version part << 16) | third of the firmware component.
intptr_t xdmr1GetInfoFirmVersion(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);

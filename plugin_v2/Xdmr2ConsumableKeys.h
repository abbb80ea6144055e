// The version-2 GetInfo handlers over the device methods: the printer's fonts, ink tanks and ranks,
// calibration, print adjustment and detail media, parts level, the four disk operations, paper amount,
// the affiliate's print strings and media-editor data, and the two word lists. Each follows the
// handler rule of Xdmr2GetInfo.h; the ones that answer 15850 for a null session or ticket say so.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr2Session;

// Quellan.PrinterFontListForKVRD: "Mincho-Medium", "Gothic-Medium" and those of "RoundGothic-Light",
// "Kaisho-Medium", "Kyokasho-Medium", "Gyosho-Medium" the device lists (also after a benign failure).
intptr_t xdmr2AnswerPrinterFontList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.InkTankMaxAmount: the {colour code, amount} pairs.
intptr_t xdmr2AnswerInkTankMaxAmount(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.BlackRank and the nine other colour ranks, each sign-extended when its colour is present.
intptr_t xdmr2AnswerInkRanks(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Every present calibration value once any calibration key is asked (15850).
intptr_t xdmr2AnswerCalibration(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.PrintAdjustment and ZKEDetailMedia (15850).
intptr_t xdmr2AnswerPrintAdjustment(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerDetailMedia(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.PartsLevel, three values (15850).
intptr_t xdmr2AnswerPartsLevel(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// The disk keys: the status as Quellan.ReultListOfControl, the key's value on status 0 (15850).
intptr_t xdmr2AnswerCheckDisk(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerNormalFormat(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerNormalFormatProgress(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerQuickFormat(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.PaperAmount: {a, b x 65536 + c, d} (15850).
intptr_t xdmr2AnswerPaperAmount(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// The four print-string lists and the three media-editor data items under "Hovrin.protocol" (15850).
intptr_t xdmr2AnswerPrintStrings(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerMediaEditorInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Quellan.CalibrationInfo, a class item: the request's own class item given the mode, count, the four
// field lists, the dates and the extended modes of the device's calibration entries.
intptr_t xdmr2AnswerCalibrationInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// The rows as that class item: 15851 when a list cannot be made, -108 when a date cannot be (after
// every row was walked; nothing written); the first failed value ends it.
struct Xdmr2CalibrationInfo;
intptr_t xdmr2WriteCalibrationInfo(ObjHeader* request, ObjHeader* answer, const Xdmr2CalibrationInfo& info);
// Quellan.ZentaiChoseiData and TargetCharacter (the latter needs both medium-type keys) as arrays of
// two-byte data objects.
intptr_t xdmr2AnswerZentaiChoseiData(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerTargetCharacter(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);

// The version-2 configuration and identity keys: the option units, the locale, the function version,
// the monitor functions, the raster-image support, the identity texts, the FAX board, the firmware
// version, the waste ink, the device number, the file-box sizes and the log write pointers. Each handler
// takes (session, request, answer), looks its keys up with their types' readers (only the last key's
// reading error, other than absence, ends it), asks the device once, writes the keys present and
// returns the folded result; -50 for a null argument, or 15850 where a handler says so.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr2Session;

// Handler 10: Quellan.HDExist, HDState, MemoryExist, MemorySize, FontExist, FontName, CardUnitExist,
// CardUnitName ("UNKNOWN" for empty names).
intptr_t xdmr2AnswerOptionUnits(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 11: Quellan.LocaleSupport, CountryCode, CharacterCode: once any is asked all three are
// written, stopping at the first failure (15851 for a text that cannot be made). 15850.
intptr_t xdmr2AnswerLocale(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 17: Quellan.FunctionVersion, the u16 at byte 16 of the function version.
intptr_t xdmr2AnswerFunctionVersion(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 18: Quellan.MediumLibraryType1 to MediumLibraryType3, each the array of the library's entries
// with both an id and a brand-name code, as dictionaries {LibraryID, BrandNameCode, BrandNameString (the
// Pascal name with its length byte), EngineParameter}. Its results are not folded: Type3's reading
// error other than absence and the first failed library read end it as they are; -108 when a
// dictionary cannot be made.
intptr_t xdmr2AnswerMediumLibrary(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 19: Quellan.FuncForMonitor, the names "interrupt", "promote", "pauseResume", "fileBox" of the
// monitor functions, written only when not empty.
intptr_t xdmr2AnswerFuncForMonitor(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 21: Quellan.BDLIMGOnly (true exactly with language bit 8 and without bit 4) and BDLIMGVersion
// (the version with bit 8, else 0).
intptr_t xdmr2AnswerBdlImage(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handlers 22 and 23: Quellan.ManagerName, ManagerTelephoneNumber, ManagerComments resp. DeviceName,
// DeviceMaker, DeviceLocations: per name the text then its Code, then the ByData form then its Code
// (DeviceMaker has no ByData form). Only the last ByData form's read failure (folded), 15851 or write
// status is the handler's result.
intptr_t xdmr2AnswerManagerInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerDeviceInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 24: Quellan.FaxBoardExist: for the model "Wv318 KVRD-D2" attribute 76 of class 503 above 0,
// for every other model whether the component list holds a FAX component.
intptr_t xdmr2AnswerFaxBoardExist(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 25: Quellan.FAXLineIdentifierList (required, the last key) and FAXLineTypeList (optional):
// the lines in order, identifier status 9 counting as identifier 2, a line whose identifier is
// collected already skipped, a line of type 2 skipped once identifier 2 is collected; two SInt32 arrays
// of the collected count; 15851 when they cannot be made.
intptr_t xdmr2AnswerFaxLines(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 26: Quellan.FirmVersion, the firmware's second part x 65536 + third part.
intptr_t xdmr2AnswerFirmVersion(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 27: the marker lingers of the ten colours (Quellan.BlackMarkerLinger ...), Gray1LingerList to
// Gray5LingerList and AllMarkerLingerList (the last key): each requested key written when the device
// lists its colour, in key order.
intptr_t xdmr2AnswerMarkerLinger(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 28: Quellan.WasteInkLinger, written when the device lists the waste ink. 15850.
intptr_t xdmr2AnswerWasteInkLinger(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 42: Quellan.DeviceNumber as text (an empty one stays empty). 15850.
intptr_t xdmr2AnswerDeviceNumber(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 46: Quellan.FileBoxRemainSize {size, unit} from 10650, then, when that folded to 0,
// FileBoxMaxSize from 10649; 15851 when the two-element buffer cannot be made. 15850.
intptr_t xdmr2AnswerFileBoxSize(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 47: Quellan.JobLogRecordWritePointer (log 500001), then SVCLogRecordWritePointer (500002); a
// non-zero folded result ends it. 15850.
intptr_t xdmr2AnswerLogWritePointers(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);

// The version-2 table keys (GetInfo rows 12, 14, 48, 49 and 50): the output bins, the input trays, the
// file boxes, the files of one box and the device forms. Each reads the columns the request names in
// its class item of the key, fetches the table and answers the columns as arrays, one element per row,
// in that class item written back (the bins as the whole bin table).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plugin_v2/Xdmr2ListFrame.h"

struct Xdmr2Session;

inline constexpr char kXdmr2KeyInputTrayList[] = "Quellan.InputTrayList";
inline constexpr char kXdmr2KeyOutputBinList[] = "Quellan.OutputBinList";
inline constexpr char kXdmr2KeyFileBoxList[] = "Quellan.FileBoxList";
inline constexpr char kXdmr2KeyFileList[] = "Quellan.FileList";
inline constexpr char kXdmr2KeyDeviceFormList[] = "Quellan.DeviceFormList";

// The parsers: the request's class item of the list key into the frame and the column masks (0 without
// the class item). FileBoxName implies FileBoxNameCode, JobName JobNameCode and JobOwner JobOwnerCode.
// The file-list parser also reads Quellan.FileBoxHandle (an integer array; *boxHandle its first element,
// *boxNamed whether the request holds the array) and Quellan.FileBoxPassword (its first element, 0 when
// absent or empty). 0; -9591 for a class item of another kind; -108; -50 for a null argument; 15850 for
// an empty FileBoxHandle.
intptr_t xdmr2ParseTrayListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask);
intptr_t xdmr2ParseBinListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask);
intptr_t xdmr2ParseFileBoxListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey,
                                      uint32_t* mask);
intptr_t xdmr2ParseFileListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, bool* boxNamed,
                                   uint32_t* boxHandle, uint32_t* password, uint32_t* fileMask, uint32_t* mediumMask);
intptr_t xdmr2ParseFormListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask);

// The writers, over the table a fetch filled. Trays: TrayCount and all 21 columns whatever the mask
// (10554 when an element cannot be made: nothing written). Bins: the whole bin table. Boxes, files,
// forms: the requested columns in their order (-108 when an element cannot be made: nothing written).
// A row reader's failure ends the writer with it (bins: the row is left out).
intptr_t xdmr2WriteTrayList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, Handle table,
                            uint32_t count);
intptr_t xdmr2WriteBinList(Xdmr2Session* session, ObjHeader* answer, Handle table, uint32_t count);
intptr_t xdmr2WriteFileBoxList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t mask,
                               Handle table, uint32_t count);
intptr_t xdmr2WriteFileList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t fileMask,
                            uint32_t mediumMask, Handle table, uint32_t count);
intptr_t xdmr2WriteFormList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t mask,
                            Handle table, uint32_t count);

// Handler 12: Quellan.OutputBinList, the whole bin table for any column.
intptr_t xdmr2GetOutputBinList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 14: Quellan.InputTrayList, TrayCount and every column for any column; the tray fetch's
// failure returned as it is.
intptr_t xdmr2GetInputTrayList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 48: Quellan.FileBoxList; whether boxes hold files or a password is asked only for those
// columns.
intptr_t xdmr2GetFileBoxList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 49: Quellan.FileList of the box Quellan.FileBoxHandle names, with Quellan.FileBoxPassword;
// the fetch's status answered at once as Quellan.ReultListOfControl, 30 returned as 15852. 15850 for
// a null argument.
intptr_t xdmr2GetFileList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 50: Quellan.DeviceFormList; the requested columns, empty arrays when there is no form.
intptr_t xdmr2GetDeviceFormList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);

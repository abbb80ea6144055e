// The version-1 numbered-item readers that stand in for the model, state and plex getters when a
// request names their family in Quellan.ProtSupportMCA. For now no numbered item is read: the model and
// plex readers answer 7 (not supported), which the handlers fold into a key left out, and the state
// reader delivers the attribute state alone.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr1Session;

// The family names that switch a handler to its numbered-item reader.
inline constexpr char kXdmr1FamilyComponentModel[] = "ComponentModel";
inline constexpr char kXdmr1FamilyComponentState[] = "ComponentState";
inline constexpr char kXdmr1FamilyPlexSupport[] = "PlexSupport";

// The model name (model emptied): 7, or -50 for a null argument.
int32_t xdmr1ReadModelByNumber(Xdmr1Session* session, uint8_t* pascalModel);
// The component state without its status code, from xdmr1GetPrinterState; its benign results fold to 0.
// -50 for a null argument.
int32_t xdmr1ReadStateByNumber(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                               uint32_t* detailCode, uint8_t* panelMessage, uint8_t* panelMessage2);
// The plex flags (both 0): 7, or -50 for a null argument.
int32_t xdmr1ReadPlexByNumber(Xdmr1Session* session, uint8_t* first, uint8_t* second);

// The families of the option units and the font list.
inline constexpr char kXdmr1FamilyOptionUnits[] = "OptionlUnits";
inline constexpr char kXdmr1FamilyFontList[] = "PrinterFontList";
// The hard disk: present, total and available size, location (all 0): 7, or -50 for a null argument.
int32_t xdmr1ReadHardDiskByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* totalSize,
                                  uint32_t* availableSize, uint32_t* location);
// The memory: present, total, internal and expansion memory, the two graphics memories (all 0): 7, or
// -50 for a null argument.
int32_t xdmr1ReadMemoryByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* total, uint32_t* ramSize,
                                uint32_t* expansionSize, uint32_t* graphicsSize, uint32_t* otherGraphicsSize);
// The named options: buffer size, spool memory, rip once, form memory (all 0): 7, or -50 for a null
// argument.
int32_t xdmr1ReadNamedOptions(Xdmr1Session* session, uint32_t* bufferSize, uint32_t* spoolMemory, uint8_t* ripOnce,
                              uint8_t* formMemory);
// The font bits (0): 7, or -50 for a null argument.
int32_t xdmr1ReadFontsByNumber(Xdmr1Session* session, uint32_t* fontBits);

// The families of the tray, bin, finishing and calibration lists.
inline constexpr char kXdmr1FamilyInputTrayList[] = "InputTrayList";
inline constexpr char kXdmr1FamilyOutputBinList[] = "OutputBinList";
inline constexpr char kXdmr1FamilyFinishingList[] = "FinishingList";
inline constexpr char kXdmr1FamilyCalibrationList[] = "CalibrationList";
// The tray and bin lists into the caller's list handle (the row handles of Xdmr1TraysBins.h; count 0):
// 7, or -50 for a null argument.
int32_t xdmr1ReadTraysByNumber(Xdmr1Session* session, Handle list, uint32_t* count);
int32_t xdmr1ReadBinsByNumber(Xdmr1Session* session, Handle list, uint32_t* count);
// The finishing bits (0): 7, or -50 for a null argument.
int32_t xdmr1ReadFinishingByNumber(Xdmr1Session* session, uint32_t* bits);
// The one calibration row's four halftone blocks (yellow, magenta, cyan, black; left as they are): 7, or
// -50 for a null session.
int32_t xdmr1ReadCalibrationByNumber(Xdmr1Session* session, Handle yellow, Handle magenta, Handle cyan, Handle black);

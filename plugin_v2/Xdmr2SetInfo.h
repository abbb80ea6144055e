// The version-2 SetInfo handlers, in the order xdmr2AdminSetInfo walks them: the manager and device
// texts, the calibration values, the print adjustment, the ink-jet media settings, the media list
// number, a job's name and a file box's name. Each reads its keys (none there: 0), hands the values to
// its setter and answers the setter's result folded; the file-box name also reports each form's
// status as Quellan.ReultListOfControl.
#pragma once

#include <cstddef>

#include "plugin_common/Dispatch.h"

struct Xdmr2Session;

inline constexpr size_t kXdmr2SetHandlerCount = 9;
extern const plugin::HandlerRow<Xdmr2Session> kXdmr2SetHandlers[kXdmr2SetHandlerCount];

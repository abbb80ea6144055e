// The system's spooler calls behind platform/spooler.h; one implementation per target.
#pragma once

#include "platform/spooler.h"

namespace platform::backend {

SpoolerStatus EnumPrinterEntries(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t& error);
SpoolerStatus EnumPrinterEntriesW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t& error);
SpoolerStatus EnumPortEntries(std::vector<SpoolerPort>& out, uint32_t& error);
SpoolerStatus EnumPortEntriesW(std::vector<SpoolerPortW>& out, uint32_t& error);
uintptr_t OpenPrinterByName(const char* name);
void ClosePrinterHandle(uintptr_t printer);
// The calling thread's outermost SpoolerReadingScope has ended: a reading kept for it is dropped.
void ReadingScopeEnded();

}  // namespace platform::backend

namespace platform {

// The wide forms of ANSI entries, for answers that exist only in ANSI (the Linux emulation, the test
// seam): each text converted with AnsiToWide, a text that does not convert left empty; memory that runs
// out throws std::bad_alloc.
void WidenPrinters(const std::vector<SpoolerPrinter>& in, std::vector<SpoolerPrinterW>& out);
void WidenPorts(const std::vector<SpoolerPort>& in, std::vector<SpoolerPortW>& out);

// True while the calling thread is inside a SpoolerReadingScope.
bool SpoolerReadingScopeHeld();

}  // namespace platform

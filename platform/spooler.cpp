// The print spooler's portable part: the test seam, the open and close counts, the reading scopes of each
// thread, and the wide forms of ANSI-only answers. The system's own calls are in the back end of each target.
#include "platform/spooler.h"

#include <atomic>
#include <new>

#include "platform/spooler_backend.h"

namespace platform {
namespace {

std::atomic<const SpoolerTestAnswers*> gTestAnswers{nullptr};
std::atomic<uint64_t> gOpens{0};
std::atomic<uint64_t> gCloses{0};
std::atomic<uint64_t> gEnumerations{0};
thread_local unsigned tReadingScopes = 0;

// The address of a printer handle of the test seam: any non-zero value will do, it is never read.
constexpr uintptr_t kTestPrinterHandle = 0x5e7;

// A text without a UTF-16 form is left empty; memory that runs out fails the whole enumeration.
template <typename CharT>
std::basic_string<CharT> Widen(const std::string& text) {
    WideText wide;
    switch (AnsiToWideChecked(text, wide)) {
        case TextConversion::kDone:
            return wide;
        case TextConversion::kNoForm:
            break;
        case TextConversion::kNoMemory:
            throw std::bad_alloc();
    }
    return {};
}

// Only kFailed is taken from the given status as it stands; otherwise the result follows from the
// entries, so kListed with an empty list comes back as kEmpty. On failure out is not touched,
// which is why callers clear it first.
template <typename Entry>
SpoolerStatus Answer(SpoolerStatus status, const std::vector<Entry>& entries, std::vector<Entry>& out,
                     uint32_t error, uint32_t* outError) {
    if (status == SpoolerStatus::kFailed) {
        if (outError) {
            *outError = error;
        }
        return status;
    }
    out = entries;
    return out.empty() ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
}

// Runs an enumeration that fills vectors, turning a failed allocation into a failed enumeration.
template <typename Run>
SpoolerStatus Guarded(uint32_t* outError, Run&& run) {
    // The code is gathered in a local and passed on only with kFailed, so a listed or empty result
    // leaves the caller's variable as it was.
    uint32_t error = 0;
    SpoolerStatus status = SpoolerStatus::kFailed;
    try {
        status = run(error);
    } catch (const std::bad_alloc&) {
        // The exception leaves before run's result is assigned, so both status and code are set
        // here. Entries already placed in out are not removed.
        status = SpoolerStatus::kFailed;
        error = 8;  // not enough memory
    }
    if (status == SpoolerStatus::kFailed && outError) {
        *outError = error;
    }
    return status;
}

}  // namespace

void WidenPrinters(const std::vector<SpoolerPrinter>& in, std::vector<SpoolerPrinterW>& out) {
    out.clear();
    out.reserve(in.size());
    for (const SpoolerPrinter& printer : in) {
        out.push_back({Widen<WideChar>(printer.name), Widen<WideChar>(printer.port), Widen<WideChar>(printer.driver)});
    }
}

void WidenPorts(const std::vector<SpoolerPort>& in, std::vector<SpoolerPortW>& out) {
    out.clear();
    out.reserve(in.size());
    for (const SpoolerPort& port : in) {
        out.push_back({Widen<WideChar>(port.name), Widen<WideChar>(port.monitor), Widen<WideChar>(port.description)});
    }
}

SpoolerStatus SpoolerEnumPrinters(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t* error) {
    gEnumerations.fetch_add(1);
    return Guarded(error, [&](uint32_t& code) {
        out.clear();
        if (const SpoolerTestAnswers* answers = gTestAnswers.load()) {
            return Answer(answers->printersStatus, answers->printers, out, answers->error, &code);
        }
        return backend::EnumPrinterEntries(flags, out, code);
    });
}

SpoolerStatus SpoolerEnumPrintersW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t* error) {
    gEnumerations.fetch_add(1);
    return Guarded(error, [&](uint32_t& code) {
        out.clear();
        if (const SpoolerTestAnswers* answers = gTestAnswers.load()) {
            std::vector<SpoolerPrinterW> wide;
            WidenPrinters(answers->printers, wide);
            return Answer(answers->printersStatus, wide, out, answers->error, &code);
        }
        return backend::EnumPrinterEntriesW(flags, out, code);
    });
}

SpoolerStatus SpoolerEnumPorts(std::vector<SpoolerPort>& out, uint32_t* error) {
    gEnumerations.fetch_add(1);
    return Guarded(error, [&](uint32_t& code) {
        out.clear();
        if (const SpoolerTestAnswers* answers = gTestAnswers.load()) {
            return Answer(answers->portsStatus, answers->ports, out, answers->error, &code);
        }
        return backend::EnumPortEntries(out, code);
    });
}

SpoolerStatus SpoolerEnumPortsW(std::vector<SpoolerPortW>& out, uint32_t* error) {
    gEnumerations.fetch_add(1);
    return Guarded(error, [&](uint32_t& code) {
        out.clear();
        if (const SpoolerTestAnswers* answers = gTestAnswers.load()) {
            std::vector<SpoolerPortW> wide;
            WidenPorts(answers->ports, wide);
            return Answer(answers->portsStatus, wide, out, answers->error, &code);
        }
        return backend::EnumPortEntriesW(out, code);
    });
}

uintptr_t SpoolerOpenPrinter(const char* name) {
    if (!name) {
        return 0;
    }
    uintptr_t printer = 0;
    if (const SpoolerTestAnswers* answers = gTestAnswers.load()) {
        for (const SpoolerPrinter& listed : answers->printers) {
            // Names must match exactly, including case. printersStatus is not consulted, so a
            // listed printer opens even while enumeration is set to fail.
            if (listed.name == name) {
                printer = kTestPrinterHandle;
                break;
            }
        }
    } else {
        printer = backend::OpenPrinterByName(name);
    }
    if (printer != 0) {
        // Failed opens are not counted, so the two counts agree once each opened handle has been
        // closed once.
        gOpens.fetch_add(1);
    }
    return printer;
}

void SpoolerClosePrinter(uintptr_t printer) {
    if (printer == 0) {
        return;
    }
    // Testing the value lets a handle opened under test answers be closed after they are removed,
    // without the back end ever receiving it.
    if (printer != kTestPrinterHandle) {
        backend::ClosePrinterHandle(printer);
    }
    // Test handles count here too, just as they do on opening; a zero handle has already returned.
    gCloses.fetch_add(1);
}

SpoolerReadingScope::SpoolerReadingScope() { ++tReadingScopes; }

SpoolerReadingScope::~SpoolerReadingScope() {
    if (--tReadingScopes == 0) {
        backend::ReadingScopeEnded();
    }
}

bool SpoolerReadingScopeHeld() { return tReadingScopes > 0; }

void SpoolerSetTestAnswers(const SpoolerTestAnswers* answers) { gTestAnswers.store(answers); }

uint64_t SpoolerOpenCount() { return gOpens.load(); }
uint64_t SpoolerCloseCount() { return gCloses.load(); }
uint64_t SpoolerEnumerationCount() { return gEnumerations.load(); }

}  // namespace platform

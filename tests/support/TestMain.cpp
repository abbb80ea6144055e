// The entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdio>

#include "HostAnswers.h"
#include "WrapXdmr/XdmrWrapClass.h"

#if defined(_WIN32)
#include <windows.h>

namespace {

// A program that dies of an exception under wine otherwise ends without a word (the debug channels are
// off): name the exception and where it happened before the process goes.
LONG WINAPI ReportUnhandledException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    std::fprintf(stderr, "unhandled exception 0x%08lx at %p\n", record ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
                 record ? record->ExceptionAddress : nullptr);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    // Output to a pipe is otherwise kept in a buffer that a dying process never writes out.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#if defined(_WIN32)
    SetUnhandledExceptionFilter(&ReportUnhandledException);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // The wrapper's session object lives from the first protocol start to the end of the process. Made
    // here, before any test counts heap blocks, so that a test that starts the protocol first does not
    // count it as a leak.
    XdmrWrapClass::GetInstance();
    // Host names resolve from the tests' own answers, never through a name server.
    UseDefaultHostAnswers();
    return RUN_ALL_TESTS();
}

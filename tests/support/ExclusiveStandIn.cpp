// The view of the exclusive-access stand-in: the folder the library is pointed at, and the stand-in's
// record read through its test entries.
#include "ExclusiveStandIn.h"

#include "Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

std::string ThisFolder() {
    std::string folder;
    EXPECT_TRUE(platform::LibraryFolder(folder));
    return folder;
}

// The cast is unchecked, so Fn must match the real signature of the entry called name.
template <class Fn>
Fn Entry(platform::ModuleHandle module, const char* name) {
    return reinterpret_cast<Fn>(platform::ModuleSymbol(module, name));
}

}  // namespace

// kAbsent leaves the switch and gets a path to a folder that should not exist, so a load from
// there is meant to fail.
std::string ExclusiveLibraryFolder(ExclusiveLibrary library) {
    const std::string folder = ThisFolder();
    switch (library) {
        case ExclusiveLibrary::kPresent:
            return folder;
        case ExclusiveLibrary::kLacking:
            return platform::PathJoin(folder, "krvexc6-lacking");
        case ExclusiveLibrary::kAbsent:
            break;
    }
    return platform::PathJoin(folder, "no-such-folder");
}

// For kPresent the empty string makes SetSetting remove the variable instead of naming the folder.
void SetExclusiveLibrary(ExclusiveLibrary library) {
    SetSetting("KRV_EXCLUSIVE_LIB_DIR", library == ExclusiveLibrary::kPresent ? std::string()
                                                                               : ExclusiveLibraryFolder(library));
}

// The checks are EXPECTs, so construction runs on after a failed load or lookup and can leave
// entries null; the methods below therefore test their pointer before calling it. Reset comes last
// because it needs reset_ filled in.
ExclusiveStandIn::ExclusiveStandIn(ExclusiveLibrary library) {
    const std::string path = platform::PathJoin(ExclusiveLibraryFolder(library), kKrvexc6FileName);
    module_ = platform::ModuleLoad(path.c_str());
    EXPECT_NE(module_, nullptr) << path;
    read_ = Entry<PPDT_TestReadRecordFn>(module_, "PPDT_TestReadRecord");
    openHandles_ = Entry<PPDT_TestOpenHandleCountFn>(module_, "PPDT_TestOpenHandleCount");
    waiting_ = Entry<PPDT_TestWaitingCountFn>(module_, "PPDT_TestWaitingCount");
    reset_ = Entry<PPDT_TestResetFn>(module_, "PPDT_TestReset");
    EXPECT_TRUE(read_ && openHandles_ && waiting_ && reset_);
    Reset();
}

// Reset must come before the unload, since reset_ points into the module's code.
ExclusiveStandIn::~ExclusiveStandIn() {
    Reset();
    platform::ModuleUnload(module_);
}

std::vector<std::string> ExclusiveStandIn::Record() const {
    std::vector<std::string> lines;
    if (!read_) {
        return lines;
    }
    // The first call only asks for the length, which excludes the closing zero; the buffer has one
    // byte more for it, and the resize drops it again. A record of "a\nb\n" has length 4, is read
    // into 5 bytes, cut back to 4 and gives two lines.
    std::string text(read_(nullptr, 0) + 1, '\0');
    read_(text.data(), text.size());
    text.resize(text.size() - 1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Zero also comes back when the entry was not found, so it proves no handles are open only if
// construction passed its checks.
uint32_t ExclusiveStandIn::OpenHandles() const { return openHandles_ ? openHandles_() : 0; }

uint32_t ExclusiveStandIn::Waiting() const { return waiting_ ? waiting_() : 0; }

// Can be const because it clears state inside the module, not a member.
void ExclusiveStandIn::Reset() const {
    if (reset_) {
        reset_();
    }
}

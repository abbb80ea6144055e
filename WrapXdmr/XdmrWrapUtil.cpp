// The wrapper's debug log and allocator, over the log writing, settings and allocation of the sibling
// system library. Time stamps and number texts are kept per thread, so that messages made on several
// threads at once each carry their own.
#include "WrapXdmr/XdmrWrapUtil.h"

#include "platform/module.h"
#include "platform/timeclock.h"
#include "siblings/krvrsc6/krvrsc6.h"

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kPathBytes = 261;
constexpr size_t kMaxExecutablePath = 259;
constexpr char kSettingsFileName[] = "PXdmr.ini";
constexpr char kLogFileName[] = "PXdmr.Log";
constexpr uint32_t kWrittenCategories = 11;

constexpr std::array<const char*, kWrittenCategories> kCategoryNames = {
    "Discover",
    "Event",
    "Memory leaked",
    "XdmrToGlue Attribute",
    "GlueToXdmr Attribute",
    "GlueToXdmr Method",
    "Attribute Size",
    "Buffer Size",
    "XdmrApi Operation",
    "Xdmr Result",
    "Xdmr Wrapper",
};

// Written by the protocol start, read by every message. The switch is cleared before the paths change
// and set after, so a message never sees it on with a half-made path.
std::atomic<uint32_t> gLogSwitch{0};
char gSettingsPath[kPathBytes];
char gLogPath[kPathBytes];
std::atomic<bool> gAllocatedOnce{false};

// The stamp for the calling thread's next message.
thread_local char tStamp[48];

// "(yyyy/mm/dd hh:mm:ss:mmm)" has at most 43 characters for any u16 fields.
static_assert(sizeof(tStamp) > 43, "stamp buffer too small");

// folder + name into a 261-byte path; false when it does not fit with its terminator.
bool MakePath(char (&path)[kPathBytes], std::string_view folder, std::string_view name) {
    if (folder.size() + name.size() + 1 > kPathBytes) {
        return false;
    }
    std::memcpy(path, folder.data(), folder.size());
    std::memcpy(path + folder.size(), name.data(), name.size());
    path[folder.size() + name.size()] = '\0';
    return true;
}

template <size_t N>
const char* FormatNumber(char (&buffer)[N], unsigned value) {
    platform::FormatText(buffer, N, "%u", value);
    return buffer;
}

// One instance per u16 formatter, each with its own per-thread buffer.
template <int Which>
const char* FormatU16(uint16_t value) {
    thread_local char buffer[6];
    return FormatNumber(buffer, value);
}

// The settings file and the log beside the host executable; false (both empty) when the executable's
// folder is unknown or a path would not fit.
bool MakeLogPaths(char (&settingsPath)[kPathBytes], char (&logPath)[kPathBytes]) {
    std::string executable;
    if (!platform::HostExecutablePath(executable) || executable.empty() || executable.size() > kMaxExecutablePath) {
        return false;
    }
    size_t cut = executable.size();
    while (cut > 0 && !platform::IsPathSeparator(executable[cut - 1])) {
        --cut;
    }
    if (cut == 0) {
        return false;
    }
    const std::string_view folder(executable.data(), cut);
    if (!MakePath(settingsPath, folder, kSettingsFileName) || !MakePath(logPath, folder, kLogFileName)) {
        settingsPath[0] = '\0';
        logPath[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

void xdmrLogSwitch() {
    char settingsPath[kPathBytes] = "";
    char logPath[kPathBytes] = "";
    const bool made = MakeLogPaths(settingsPath, logPath);
    // The paths follow the host executable, so they are the same at every start: they are rewritten only
    // when they change, and a message written on another thread meanwhile never reads a half-made path.
    if (std::strcmp(settingsPath, gSettingsPath) != 0 || std::strcmp(logPath, gLogPath) != 0) {
        gLogSwitch.store(0);
        std::memcpy(gSettingsPath, settingsPath, kPathBytes);
        std::memcpy(gLogPath, logPath, kPathBytes);
    }
    gLogSwitch.store(made && RscGetProfileInt("Log", "Log", 0, gSettingsPath) == 1 ? 1 : 0);
}

bool xdmrLogIsOn() { return gLogSwitch.load() == 1; }

void xdmrLogStamp(const char* sourceFile, int line) {
    const platform::LocalTime now = platform::LocalTimeNow();
    platform::FormatText(tStamp, sizeof(tStamp), "(%04d/%02d/%02d %02d:%02d:%02d:%03d)", now.year, now.month, now.day,
                         now.hour, now.minute, now.second, now.milliseconds);
}

void xdmrLog(uint32_t level, uint32_t category, const char* format, ...) {
    char message[kXdmrLogMessageBytes];
    va_list args;
    va_start(args, format);
    platform::FormatTextV(message, sizeof(message), format, args);
    va_end(args);
    const char* name = xdmrLogCategoryName(category);
    if (gLogSwitch.load() != 1 || !name) {
        return;
    }
    if (category == kXdmrLogDiscover) {
        RscWriteLog(name, tStamp, message, gLogPath);
    } else {
        RscWriteLog(name, message, tStamp, gLogPath);
    }
}

const char* xdmrLogCategoryName(uint32_t category) {
    return category < kWrittenCategories ? kCategoryNames[category] : nullptr;
}

const char* xdmrFormatU8(uint8_t value) {
    thread_local char buffer[4];
    return FormatNumber(buffer, value);
}

const char* xdmrFormatU16First(uint16_t value) { return FormatU16<1>(value); }
const char* xdmrFormatU16Second(uint16_t value) { return FormatU16<2>(value); }
const char* xdmrFormatU16Third(uint16_t value) { return FormatU16<3>(value); }
const char* xdmrFormatU16Fourth(uint16_t value) { return FormatU16<4>(value); }

void* xdmrAlloc(const char* sourceFile, int line, uint32_t size) {
    if (size == 0) {
        return nullptr;
    }
    void* block = RscAlloc(1, size);
    if (!block) {
        return nullptr;
    }
    std::memset(block, 0, size);
    gAllocatedOnce.store(true);
    return block;
}

int32_t xdmrFree(void* block) {
    if (!block || !gAllocatedOnce.load()) {
        return 0;
    }
    RscFree(block);
    return 1;
}

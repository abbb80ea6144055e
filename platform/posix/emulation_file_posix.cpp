// One reading of the Linux spooler emulation file, with its registry keys and printer names indexed, and
// the reading that a thread's SpoolerReadingScope keeps between calls.
#include "platform/posix/emulation_file.h"

#include <atomic>
#include <new>

#include "platform/ascii.h"
#include "platform/spooler_backend.h"

namespace platform {
namespace {

// The reading of the calling thread's outermost reading scope, once made.
thread_local std::optional<EmulationFile> tScopeReading;
std::atomic<uint64_t> gReads{0};

std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = AsciiLower(c);
    }
    return lowered;
}

}  // namespace

IniRead EmulationFile::Read() {
    outcome_ = SectionsRead();
    return outcome_;
}

IniRead EmulationFile::SectionsRead() {
    sections_.clear();
    registryKeys_.clear();
    printers_.clear();
    gReads.fetch_add(1);
    try {
        if (const IniRead read = IniReadFileChecked(EmulationFilePath(), sections_); read != IniRead::kRead) {
            return read;
        }
        for (size_t i = 0; i < sections_.size(); ++i) {
            std::string_view name;
            if (EmulationSectionName(sections_[i].name, "Registry", name)) {
                registryKeys_[AsciiLowered(name)].push_back(i);
            } else if (EmulationSectionName(sections_[i].name, "Printer", name)) {
                printers_.emplace(name);
            }
        }
        return IniRead::kRead;
    } catch (const std::bad_alloc&) {
        sections_.clear();
        registryKeys_.clear();
        printers_.clear();
        return IniRead::kNoMemory;
    }
}

const std::vector<size_t>* EmulationFile::RegistryKey(std::string_view keyPath) const {
    const auto found = registryKeys_.find(AsciiLowered(keyPath));
    return found == registryKeys_.end() ? nullptr : &found->second;
}

bool EmulationFile::HasPrinter(std::string_view name) const { return printers_.find(name) != printers_.end(); }

const EmulationFile* EmulationFileReading(std::optional<EmulationFile>& own, IniRead& read) {
    std::optional<EmulationFile>& reading = SpoolerReadingScopeHeld() ? tScopeReading : own;
    if (reading) {
        read = reading->Outcome();
        return &*reading;
    }
    try {
        reading.emplace();
    } catch (const std::bad_alloc&) {
        read = IniRead::kNoMemory;
        return nullptr;
    }
    read = reading->Read();
    if (read != IniRead::kRead && read != IniRead::kNoFile) {
        reading.reset();
        return nullptr;
    }
    return &*reading;
}

uint64_t EmulationFileReadCount() { return gReads.load(); }

namespace backend {

void ReadingScopeEnded() { tScopeReading.reset(); }

}  // namespace backend
}  // namespace platform

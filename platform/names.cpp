// The name calls' shared part: the test seam and the buffer rule, then the system's own answer.
#include "platform/names.h"

#include "platform/names_backend.h"
#include "platform/sync.h"

#include <new>

namespace platform {
namespace {

struct NameSeam {
    RecursiveMutex lock;
    bool computerSet = false;
    bool userSet = false;
    std::string computer;
    std::string user;
};

NameSeam& Seam() {
    static NameSeam seam;
    return seam;
}

// The seam's text when one is set (true), else false and the system is asked.
bool FromSeam(bool user, std::string& name, bool& found) {
    NameSeam& seam = Seam();
    seam.lock.Lock();
    const bool set = user ? seam.userSet : seam.computerSet;
    found = false;
    if (set) {
        try {
            name = user ? seam.user : seam.computer;
            found = true;
        } catch (const std::bad_alloc&) {
        }
    }
    seam.lock.Unlock();
    return set;
}

bool Fits(const std::string& name, size_t buffer) { return !name.empty() && name.size() < buffer; }

}  // namespace

bool ComputerName(std::string& name) {
    bool found = false;
    if (!FromSeam(false, name, found)) {
        found = backend::SystemComputerName(name);
    }
    return found && Fits(name, kComputerNameBuffer);
}

bool UserName(std::string& name) {
    bool found = false;
    if (!FromSeam(true, name, found)) {
        found = backend::SystemUserName(name);
    }
    return found && Fits(name, kUserNameBuffer);
}

void SetNamesForTest(const char* computerName, const char* userName) {
    NameSeam& seam = Seam();
    seam.lock.Lock();
    seam.computerSet = computerName != nullptr;
    seam.userSet = userName != nullptr;
    try {
        seam.computer = computerName ? computerName : "";
        seam.user = userName ? userName : "";
    } catch (const std::bad_alloc&) {
        seam.computerSet = seam.userSet = false;
    }
    seam.lock.Unlock();
}

}  // namespace platform

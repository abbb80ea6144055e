// The printers, ports and registry values of a test, on both targets.
#include "SpoolerSetup.h"

#include <atomic>
#include <cstdlib>

#include "TempFolder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Collects the printers, ports and registry values that a test describes and puts them in place of
// the machine's own. The describing calls only add to answers_ and values_ and return the object,
// so they can be chained; the registry and the Linux file follow at the next Apply. Apply goes
// through the whole description each time, so it can run again after changes. The destructor
// withdraws the answers and removes the registry keys recorded in writtenKeys_.
const std::string kMonitorsKey = "System\\CurrentControlSet\\Control\\print\\monitors\\";

}  // namespace

std::string UniquePortName(const std::string& base) {
    static std::atomic<int> counter{0};
    return base + "_" + std::to_string(KRV_TEST_PID) + "_" + std::to_string(counter.fetch_add(1));
}

// Nothing is described yet, so a test starts from an empty set of printers and ports.
SpoolerSetup::SpoolerSetup() { Apply(); }

SpoolerSetup::~SpoolerSetup() {
#if defined(_WIN32)
    // The spooler was given the address of answers_, so it has to let go here, before the members
    // are destroyed.
    platform::SpoolerSetTestAnswers(nullptr);
    for (const std::string& key : writtenKeys_) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    }
#else
    SetSetting("KRV_SPOOLER_FILE", "");
#endif
}

SpoolerSetup& SpoolerSetup::Printer(const std::string& name, const std::string& port, const std::string& driver) {
    answers_.printers.push_back({name, port, driver});
    return *this;
}

SpoolerSetup& SpoolerSetup::Port(const std::string& name, const std::string& monitor,
                                 const std::string& description) {
    answers_.ports.push_back({name, monitor, description});
    return *this;
}

SpoolerSetup& SpoolerSetup::Registry(const std::string& monitorKey, const std::string& port,
                                     const std::string& valueName, const std::string& text) {
    // Registry("M", "P", ...) gives the key
    // System\CurrentControlSet\Control\print\monitors\M\Ports\P.
    values_.push_back({kMonitorsKey + monitorKey + "\\Ports\\" + port, valueName, text});
    return *this;
}

void SpoolerSetup::Apply() {
#if defined(_WIN32)
    platform::SpoolerSetTestAnswers(&answers_);
    for (const Value& value : values_) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, value.keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            continue;
        }
        // The size counts the closing null, which REG_SZ data includes: "abc" goes in as 4 bytes.
        RegSetValueExA(key, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                       static_cast<DWORD>(value.text.size() + 1));
        RegCloseKey(key);
        writtenKeys_.push_back(value.keyPath);
    }
#else
    std::string text = "; spooler emulation of a test\n";
    for (const platform::SpoolerPrinter& printer : answers_.printers) {
        text += "[Printer " + printer.name + "]\nPort=" + printer.port + "\nDriver=" + printer.driver + "\n";
    }
    for (const platform::SpoolerPort& port : answers_.ports) {
        text += "[Port " + port.name + "]\n";
        if (!port.monitor.empty()) {
            text += "Monitor=" + port.monitor + "\n";
        }
        if (!port.description.empty()) {
            text += "Description=" + port.description + "\n";
        }
    }
    for (const Value& value : values_) {
        text += "[Registry " + value.keyPath + "]\n" + value.name + "=" + value.text + "\n";
    }
    const std::string path = folder_.File("spooler.ini");
    WriteTextFile(path, text);
    SetSetting("KRV_SPOOLER_FILE", path.c_str());
#endif
}

// Installed printers, ports and port-monitor registry values for one test. On Linux they are written to
// an emulation file named by KRV_SPOOLER_FILE; on Windows the spooler's answers are set through its test
// seam and the registry values are written to the real registry (keys deleted again at the end).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Settings.h"
#include "TempFolder.h"
#include "platform/spooler.h"

class SpoolerSetup {
public:
    SpoolerSetup();
    ~SpoolerSetup();
    SpoolerSetup(const SpoolerSetup&) = delete;
    SpoolerSetup& operator=(const SpoolerSetup&) = delete;

    SpoolerSetup& Printer(const std::string& name, const std::string& port, const std::string& driver);
    SpoolerSetup& Port(const std::string& name, const std::string& monitor, const std::string& description);
    // A string value of the key of port under the monitor key name.
    SpoolerSetup& Registry(const std::string& monitorKey, const std::string& port, const std::string& valueName,
                           const std::string& text);
    // Makes what was described the machine's printers, ports and registry values (again, after changes).
    void Apply();

private:
    struct Value {
        std::string keyPath;
        std::string name;
        std::string text;
    };
    platform::SpoolerTestAnswers answers_;
    std::vector<Value> values_;
    std::vector<std::string> writtenKeys_;
    TempFolder folder_;
};

// A port name that no other test process uses at the same time (registry keys are shared on Windows).
std::string UniquePortName(const std::string& base);

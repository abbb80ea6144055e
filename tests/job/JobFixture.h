// The fixture of the job tests: the library started, fixed names (PC01, user1) and job number 7, a short
// acknowledgement bound, and addresses registered the way the printer search registers them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KRVSRVC/JobConnection.h"
#include "KRVSRVC/Lpr.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "LeakCheck.h"
#include "RecordingLpd.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/names.h"
#include "platform/sync.h"
#include "siblings/krvtrn6/krvtrn6.h"

class JobTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        ASSERT_EQ(KRV_Initialize(), KRV_OK);
        platform::SetNamesForTest("PC01", "user1");
        lprSetNextJobNumberForTest(7);
        SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "5000");
        LeakCheckedTest::SetUp();
    }
    void TearDown() override {
        KRV_Terminate();
        platform::SetNamesForTest(nullptr, nullptr);
        jobConnSetOpenWaitForTest(30000, 0);
        AuTransHoldSendsForTest(0, 0);
        SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "");
        SetSetting("KRV_LPD_PORT", "");
        SetSetting("KRV_LOCAL_PORT_DIR", "");
        LeakCheckedTest::TearDown();
    }

    // A device-management address of 127.0.0.1 (kind 17), registered; its LPR port 515 reaches `port`.
    static PrinterAddress* LprAddress(uint16_t port) {
        SetSetting("KRV_LPD_PORT", std::to_string(port));
        return addressRegistryAddCopy(addressMakeIp({127, 0, 0, 1}));
    }
    // A port address (kind 270, 258 ...) registered, its file looked for in folder.
    static PrinterAddress* PortAddress(uint16_t kind, const std::string& name, const std::string& folder) {
        SetSetting("KRV_LOCAL_PORT_DIR", folder);
        return addressRegistryAddCopy(addressMakePort(kind, name));
    }
};

// What the recording server receives for host PC01, user user1, job 7, before the data.
inline std::string ExpectedPreamble(const char* job = "007") {
    const std::string host = "PC01";
    const std::string control = "HPC01\nPuser1\nNDUDEDU\nldfA" + std::string(job) + host + "\nUdfA" +
                                std::string(job) + host + "\n";
    return "\x02lp\n" + std::string("\x02") + std::to_string(control.size()) + " cfA" + job + host + "\n" + control +
           std::string(1, '\0') + "\x03" + "140735340871679 dfA" + job + host + "\n";
}

// Sends all of data through KRV_JobSend, calling again for what was not taken; false on a failure or
// when no progress is made for a long while.
inline bool SendAll(KRV_HANDLE job, const std::string& data) {
    size_t done = 0;
    int idle = 0;
    while (done < data.size()) {
        uint32_t length = static_cast<uint32_t>(data.size() - done);
        if (KRV_JobSend(job, data.data() + done, &length) != KRV_OK) {
            return false;
        }
        done += length;
        idle = length == 0 ? idle + 1 : 0;
        if (idle > 3000) {
            return false;
        }
        if (length == 0) {
            platform::SleepMs(5);
        }
    }
    return true;
}

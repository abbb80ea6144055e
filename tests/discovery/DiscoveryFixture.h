// The discovery tests' fixture over the simulated network: discovery requests, a run of xdmrLibDiscover
// that moves the test clock on to each due time until the call returns, the wrapper's log in a folder of
// its own, and the found list read back as names and addresses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClockRun.h"
#include "DevsimFixture.h"
#include "TempFolder.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/module.h"

class DiscoveryFixture : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        hostPath_ = folder_.File("host.exe");
        platform::SetHostExecutablePathForTest(hostPath_.c_str());
        WriteTextFile(folder_.File("PXdmr.ini"), "[Log]\nLog=1\n");
    }
    void TearDown() override {
        DevsimFixture::TearDown();
        platform::SetHostExecutablePathForTest("");
        xdmrLogSwitch();
        platform::SetHostExecutablePathForTest(nullptr);
    }

    static DiscoveryRequest ipRequest(std::string_view dotted, uint32_t timeoutMs = 0) {
        DiscoveryRequest request{};
        request.target = ipAddress(dotted);
        request.timeoutMs = timeoutMs;
        return request;
    }
    static DiscoveryRequest ipxRequest(uint32_t network, uint32_t timeoutMs = 0) {
        DiscoveryRequest request{};
        request.target = addressMakeIpx(network, {});
        request.timeoutMs = timeoutMs;
        return request;
    }

    // Runs xdmrLibDiscover to its end on the test clock (runOnClock).
    static intptr_t discoverOnClock(const DiscoveryRequest& request, FoundPrinterList& out, uint8_t retry = 1) {
        intptr_t result = 0;
        runOnClock([&] { result = xdmrLibDiscover(&request, &out, retry); });
        return result;
    }
    // Waits up to realTimeoutMs of real time until a wait with this deadline is pending on the test
    // clock; a failure lists the waits that are pending instead.
    static bool awaitClockWait(uint64_t deadlineMs, uint32_t realTimeoutMs) {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
        do {
            platform::ClockWaiter waiters[8];
            const size_t pending = std::min<size_t>(platform::TestClockWaiters(waiters, 8), 8);
            for (size_t i = 0; i < pending; ++i) {
                if (waiters[i].deadlineMs == deadlineMs) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < guard);
        ADD_FAILURE() << "no wait until " << deadlineMs << " is pending; pending: " << pendingClockWaits();
        return false;
    }

    // Lets every callback still queued run: moves the clock on past the latest due time.
    static void runLateCallbacks(uint64_t ms) {
        platform::TestClockAdvance(ms);
        net().flushCallbacks();
    }

    // The found list as names and the first bytes of each address (kind and family).
    static std::vector<std::string> names(const FoundPrinterList& list) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            out.emplace_back(list.entries[i].productName);
        }
        return out;
    }

    // The log lines that hold text.
    std::vector<std::string> logLinesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : ReadLines(folder_.File("PXdmr.Log"))) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    TempFolder folder_;
    std::string hostPath_;
};

// The discovery tests' fixture over the simulated network: discovery requests, a run of xdmrLibDiscover
// that moves the test clock on to each due time until the call returns, the wrapper's log in a folder of
// its own, and the found list read back as names and addresses.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

    // Runs xdmrLibDiscover on a thread of its own and, while it runs, moves the test clock on to the
    // earliest pending wait each time every thread that will wait is waiting: the worker, and the
    // callback thread while a callback is queued.
    static intptr_t discoverOnClock(const DiscoveryRequest& request, FoundPrinterList& out, uint8_t retry = 1) {
        intptr_t result = 0;
        runOnClock([&] { result = xdmrLibDiscover(&request, &out, retry); });
        return result;
    }
    // The same for any call that discovers (a printer search).
    template <class Call>
    static void runOnClock(Call call) {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            call();
            done.store(true);
        });
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done.load() && std::chrono::steady_clock::now() < guard) {
            platform::ClockWaiter waiters[8];
            const size_t pending = platform::TestClockWaiters(waiters, 8);
            const size_t wanted = net().counters().queuedCallbacks > 0 ? 2 : 1;
            if (pending >= wanted) {
                const uint64_t now = platform::TickMs();
                platform::TestClockAdvance(waiters[0].deadlineMs > now ? waiters[0].deadlineMs - now : 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        caller.join();
        ASSERT_TRUE(done.load()) << "the discovery did not end";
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

// Two discoveries at once on two threads, on the real clock: one finds the built-in devices, the other's
// result comes only after its worker stopped waiting. Neither touches the other's block, and every
// record goes back to the client.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DiscoveryFixture.h"

namespace {

using devsim::Op;

class DiscoveryThreads : public DiscoveryFixture {};

TEST_F(DiscoveryThreads, TwoDiscoveriesAtOnceOneWithALateResult) {
    platform::TestClockOff();
    addV1();
    addV2();
    // A device only an IPX discovery of network 0x60 reaches, whose result comes 1 s after its worker's
    // wait (100 x 15 / 10 + 300 + 500 = 950 ms) ended.
    devsim::Device& late = net().add(devsim::profileV1().noAddresses().ipx(0x60, {0, 0, 0, 0, 0, 0x60}));
    late.on(Op::DiscoverAsync).lateCallback(1850);
    startWrapper();

    FoundPrinterList near{};
    FoundPrinterList far{};
    intptr_t nearResult = -99;
    intptr_t farResult = -99;
    const DiscoveryRequest ip = ipRequest("255.255.255.255", 1000);
    const DiscoveryRequest ipx = ipxRequest(0x60, 100);
    std::thread first([&] { nearResult = xdmrLibDiscover(&ip, &near, 1); });
    std::thread second([&] { farResult = xdmrLibDiscover(&ipx, &far, 1); });
    first.join();
    second.join();
    EXPECT_EQ(nearResult, 0);
    EXPECT_EQ(names(near), (std::vector<std::string>{"SimPrinter-1", "SimPrinter-2"}));
    EXPECT_EQ(farResult, 0);
    xdmrLibFreeFoundList(&near);
    xdmrLibFreeFoundList(&far);

    // The late result comes on its own; then every record is back.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (net().counters().queuedCallbacks != 0 && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(net().counters().queuedCallbacks, 0);
    EXPECT_EQ(net().counters().records, 0);
    EXPECT_EQ(log().count(Op::Callback), 2u);
}

}  // namespace

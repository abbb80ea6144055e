// The network and local-port searches with discovery, probing and exclusive access replaced by a
// recording stand-in: the discovery request's bytes, the found devices kept by product name, the two
// passes of "Local" with the exclusive right around each IEEE 1394 probe, and the result rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ExclusiveStandIn.h"
#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/PrinterSearch.h"
#include "SearchFixture.h"
#include "platform/spooler.h"

#if !defined(_WIN32)
#include "platform/posix/emulation_file.h"
#endif

namespace {

using WideName = std::basic_string<KRV_WCHAR>;

// One scripted device. Fill turns it into a FoundPrinter with a heap copy of the name, so the
// script stays intact for the next probe.
struct FoundDevice {
    std::string name;
    PrinterAddress address;
};

// What the stand-in was asked and what it answers. One at a time: the tests here run on one thread.
struct Recorder {
    // Each element is a byte copy of a whole DiscoveryRequest, taken during the call, so it stays
    // valid after the caller's request is gone.
    std::vector<std::vector<uint8_t>> requests;
    // Runs in step with requests: retries[i] is the retry argument that came with requests[i].
    std::vector<uint8_t> retries;
    std::vector<std::string> calls;  // "probe LPT1,USB001", "create MVK1394_0 32", "acquire", ...
    // Any value other than 0 makes FakeDiscover return that code with an empty list.
    intptr_t discoverResult = 0;
    std::vector<intptr_t> probeResults;  // per probe in order; 0 after the last one
    std::vector<FoundDevice> found;      // what every successful discovery or probe finds
    // Fill adds one and FakeFree takes one away, so it must be 0 at the end of a test. A
    // successful list with no entries counts too and has to be freed like the others.
    int liveLists = 0;
    // What FakeCreate answers. Setting it to 0 plays a port for which no exclusive handle can be
    // had.
    uintptr_t exclusiveHandle = 0x77;
    // The number of probes so far, which is also the index of the next entry of probeResults. A
    // test that swaps probeResults between rows must set it back to 0.
    size_t probes = 0;
    const ExclusiveStandIn* standIn = nullptr;    // when set, each probe notes the stand-in's record
    // One snapshot of the ExclusiveStandIn record per probe, taken while the probe runs. It shows
    // which rights were held at that moment, which the final record alone could not.
    std::vector<std::vector<std::string>> atProbe;
};
// SearchServices holds plain functions with no context argument, so the fakes reach the running
// test's Recorder through this pointer. It is set in SetUp and null outside a test.
Recorder* gRecorder = nullptr;

// Builds the list a successful call hands out: a calloc'ed array with one calloc'ed name per
// entry. FakeFree undoes exactly these allocations, so the two must change together.
void Fill(FoundPrinterList* out) {
    out->count = static_cast<uint32_t>(gRecorder->found.size());
    // With no devices the entries stay null, which FakeFree accepts because free(nullptr) does
    // nothing.
    out->entries = out->count ? static_cast<FoundPrinter*>(std::calloc(out->count, sizeof(FoundPrinter))) : nullptr;
    for (uint32_t i = 0; i < out->count; ++i) {
        out->entries[i].address = gRecorder->found[i].address;
        const std::string& name = gRecorder->found[i].name;
        // The extra byte is the terminator: calloc has already made it 0, and the memcpy below
        // copies just the characters.
        out->entries[i].productName = static_cast<char*>(std::calloc(name.size() + 1, 1));
        std::memcpy(out->entries[i].productName, name.data(), name.size());
    }
    ++gRecorder->liveLists;
}

// Records the request and the retry flag, then answers discoverResult. The list is filled on
// success alone, so a caller that also freed after a failure would drive liveLists to -1 and fail
// the check in TearDown.
intptr_t FakeDiscover(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(request);
    // The raw bytes are kept rather than the fields, so that a test can compare the whole layout,
    // including the bytes that should be 0.
    gRecorder->requests.emplace_back(bytes, bytes + sizeof(DiscoveryRequest));
    gRecorder->retries.push_back(retry);
    *out = FoundPrinterList{};
    if (gRecorder->discoverResult == 0) {
        Fill(out);
    }
    return gRecorder->discoverResult;
}

// Logs the probe with its ports joined by commas, then answers from the script. Two addresses,
// LPT1 and USB001, give "probe LPT1,USB001"; an empty set gives the bare word "probe".
intptr_t FakeCheck(const PrinterAddressSet* set, FoundPrinterList* out, uint8_t retry) {
    std::string call = "probe";
    for (uint32_t i = 0; i < set->count; ++i) {
        call.push_back(i ? ',' : ' ');
        call.append(addressPortName(set->addresses[i]));
    }
    gRecorder->calls.push_back(call + (retry ? " retry" : ""));
    // The snapshot is taken before the probe returns, so a right released too early would already
    // show in it.
    if (gRecorder->standIn) {
        gRecorder->atProbe.push_back(gRecorder->standIn->Record());
    }
    *out = FoundPrinterList{};
    // Takes the next scripted answer. With probeResults {0, -1} the first probe gives 0, the
    // second -1, and a third would give 0 because the script has run out.
    const size_t n = gRecorder->probes++;
    intptr_t result = n < gRecorder->probeResults.size() ? gRecorder->probeResults[n] : 0;
    // An empty set fails whatever the script says, with the same -50 that xdmrLibCheckAddresses
    // gives for a count of 0. The script entry is used up all the same.
    if (set->count == 0) {
        result = -50;
    }
    if (result == 0) {
        Fill(out);
    }
    return result;
}

// Frees the names before the array that holds their pointers, then clears the list.
intptr_t FakeFree(FoundPrinterList* list) {
    for (uint32_t i = 0; i < list->count; ++i) {
        std::free(list->entries[i].productName);
    }
    std::free(list->entries);
    *list = FoundPrinterList{};
    --gRecorder->liveLists;
    return 0;
}

// The value is logged in decimal, so the tests expect lines such as "create MVK1394_0 32". The
// name and value are recorded even when the handle returned is 0.
uintptr_t FakeCreate(const char* port, uint16_t value) {
    gRecorder->calls.push_back("create " + std::string(port) + " " + std::to_string(value));
    return gRecorder->exclusiveHandle;
}
// This and the next two log the bare call without its handle. They prove the order of calls; which
// handle was passed is checked in the test that uses ExclusiveStandIn.
void FakeAcquire(uintptr_t handle) { gRecorder->calls.push_back("acquire"); }
void FakeRelease(uintptr_t handle) { gRecorder->calls.push_back("release"); }
void FakeClose(uintptr_t handle) { gRecorder->calls.push_back("close"); }

// The initialiser is positional: discover, check, free, then create, acquire, release and close. A
// change to the order of the members of SearchServices has to be followed here and in kFakeProbes.
const SearchServices kFake = {FakeDiscover, FakeCheck, FakeFree, FakeCreate, FakeAcquire, FakeRelease, FakeClose};
// The probes replaced, exclusive access the library's own (the stand-in module).
const SearchServices kFakeProbes = {FakeDiscover,     FakeCheck,        FakeFree,      exclusiveCreate,
                                    exclusiveAcquire, exclusiveRelease, exclusiveClose};

// GoogleTest makes a new fixture object for each test, so every test starts with an empty Recorder
// and an empty SpoolerSetup.
class DiscoverySearchTest : public SearchTest {
protected:
    // gRecorder is set before the fakes are installed, because they dereference it without a
    // check.
    void SetUp() override {
        SearchTest::SetUp();
        gRecorder = &recorder_;
        printerSearchSetServicesForTest(&kFake);
    }
    // Undoes SetUp in reverse: the services are reset before gRecorder becomes null, so no fake
    // can run against a null recorder.
    void TearDown() override {
        printerSearchSetServicesForTest(nullptr);
        EXPECT_EQ(recorder_.liveLists, 0) << "every found list is given back";
        gRecorder = nullptr;
        SearchTest::TearDown();
    }
    Recorder recorder_;
    SpoolerSetup setup_;
};

// Builds the expected 60 bytes: kind at offset 0 and family at 2, both low byte first, the target
// at targetOffset, and the time-out in the last four bytes. For example kind 1000 becomes E8 03
// and a time-out of 1500 becomes DC 05 00 00. All bytes not set here must be 0 in the request too.
std::vector<uint8_t> Request(uint16_t kind, uint16_t family, size_t targetOffset, std::vector<uint8_t> target,
                             uint32_t timeout) {
    std::vector<uint8_t> bytes(60, 0);
    bytes[0] = kind & 0xFF;
    bytes[1] = kind >> 8;
    bytes[2] = family & 0xFF;
    bytes[3] = family >> 8;
    // An empty target copies nothing and leaves zeros. There is no bounds check, so targetOffset
    // plus the length of the target must stay within the 60 bytes; the rows below end at byte 10
    // at the latest.
    std::copy(target.begin(), target.end(), bytes.begin() + targetOffset);
    for (int i = 0; i < 4; ++i) {
        bytes[56 + i] = static_cast<uint8_t>(timeout >> (8 * i));
    }
    return bytes;
}

// A u32 whose bytes in memory are the given ones, as the host hands a target in network byte order.
uint32_t InMemory(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// The three parameters are the time-out, a flag and the target. With the flag at 0 the target is
// left out of the request: the second and fourth rows pass one and still expect zeros there. The
// retry argument follows the search type, 1 for the plain names and 0 for the _NoRetry ones.
TEST_F(DiscoverySearchTest, TheExactDiscoveryRequest) {
    struct Row {
        const char* type;
        uint32_t parameters[3];
        std::vector<uint8_t> request;
        uint8_t retry;
    };
    const Row rows[] = {
        {"TCPIP", {1500, 1, InMemory(192, 168, 0, 255)}, Request(17, 2, 6, {192, 168, 0, 255}, 1500), 1},
        {"TCPIP_NoRetry", {0, 0, InMemory(192, 168, 0, 255)}, Request(17, 2, 6, {}, 0), 0},
        {"NetWare", {40000, 1, InMemory(0x12, 0x34, 0x56, 0x78)}, Request(1000, 6, 4, {0x12, 0x34, 0x56, 0x78}, 40000), 1},
        {"NetWare_NoRetry", {7, 0, 0xFFFFFFFF}, Request(1000, 6, 4, {}, 7), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Both records are cleared so that index 0 below belongs to this row.
        recorder_.requests.clear();
        recorder_.retries.clear();
        KRV_PRINTERLIST list = nullptr;
        ASSERT_EQ(KRV_PrinterListCreate(row.type, row.parameters, Keys({"MX"}), &list), 0);
        ASSERT_EQ(recorder_.requests.size(), 1u);
        EXPECT_EQ(recorder_.requests[0], row.request) << "no port at offset 4 for IP, the time-out at 56";
        EXPECT_EQ(recorder_.retries[0], row.retry);
        KRV_PrinterListDispose(list);
    }
    // The list starts as a non-null pointer, so the check for null proves that the failing call
    // wrote to it.
    int sentinel = 0;
    KRV_PRINTERLIST list = &sentinel;
    recorder_.requests.clear();
    EXPECT_EQ(KRV_PrinterListCreate("TCPIP", nullptr, Keys({"MX"}), &list), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(recorder_.requests.empty()) << "no discovery without parameters";
}

// The key "MX" is compared with case, so "Other Printer" and "Morvek mx-300" drop out in both
// forms. The ANSI form keeps the other four. The wide form also drops the name with the bytes FF
// FF, which does not convert, and the long one, which has 8 + 1040 = 1048 characters.
TEST_F(DiscoverySearchTest, FoundDevicesKeptByProductNameInBothForms) {
    recorder_.found = {
        {"Morvek MX-100", addressMakeIp({10, 0, 0, 1})},
        {"Other Printer", addressMakeIp({10, 0, 0, 2})},
        {"Morvek MX-200", addressMakeIpx(5, {1, 2, 3, 4, 5, 6})},
        {"Morvek mx-300", addressMakeIp({10, 0, 0, 3})},
        {"Bad \xFF\xFF MX", addressMakeIp({10, 0, 0, 4})},
        {"Long MX " + std::string(1040, 'x'), addressMakeIp({10, 0, 0, 5})},
    };
    const uint32_t parameters[3] = {0, 0, 0};
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("TCPIP", parameters, Keys({"MX"}), &list), 0);
    const std::vector<std::string> names = EntryNames(list);
    ASSERT_EQ(names.size(), 4u) << "ANSI keeps every name holding the key";
    EXPECT_EQ(names[0], "Morvek MX-100 (10.0.0.1)");
    // The display name of an IPX address shows its six node bytes in hex; the network number 5
    // does not appear in it.
    EXPECT_EQ(names[1], "Morvek MX-200 (010203040506)");

    ASSERT_EQ(KRV_PrinterListCreateW(KRV_W("tcpip"), parameters, WideKeys({KRV_W("MX")}), &list), 0);
    EXPECT_EQ(WideEntryNames(list), (std::vector<WideName>{KRV_W("Morvek MX-100 (10.0.0.1)"),
                                                          KRV_W("Morvek MX-200 (010203040506)")}))
        << "names that do not convert, or exceed 1040 characters, are skipped";
}

// Each pair holds the code from discovery and the result expected of the search. 10552 is
// positive, so success has to be tested as equal to 0 and not as 0 or more.
TEST_F(DiscoverySearchTest, DiscoveryFailuresPassThrough) {
    const uint32_t parameters[3] = {0, 0, 0};
    const std::pair<intptr_t, intptr_t> rows[] = {{-1, -1}, {-50, KRV_ERR_BAD_ARGUMENT}, {10552, 10552}};
    for (const auto& [failure, result] : rows) {
        SCOPED_TRACE(failure);
        recorder_.discoverResult = failure;
        int sentinel = 0;
        KRV_PRINTERLIST list = &sentinel;
        EXPECT_EQ(KRV_PrinterListCreate("NetWare", parameters, Keys({"MX"}), &list), result);
        EXPECT_EQ(list, nullptr);
    }
}

// The first pass probes LPT1 and USB001 together in one call, and COM1 is left out. The second
// pass then takes the MVK1394 ports one at a time, in list order, each inside its own create,
// acquire, release and close.
TEST_F(DiscoverySearchTest, LocalProbesPortsThenEachIeee1394PortUnderItsRight) {
    setup_.Port("LPT1", "", "")
        .Port("MVK1394_0", "", "")
        .Port("COM1", "", "")
        .Port("USB001", "USB Monitor", "")
        .Port("MVK1394_1", "", "");
    setup_.Apply();
    // Every successful probe reports this same device. Three probes therefore give three entries,
    // which shows that results are appended and duplicates are not merged.
    recorder_.found = {{"Morvek MX-1", addressMakePort(KRV_ADDR_LOCAL_PORT, "USB001")}};
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("Local", nullptr, Keys({"MX"}), &list), 0);
    const std::vector<std::string> expected = {
        "probe LPT1,USB001",
        "create MVK1394_0 32", "acquire", "probe MVK1394_0", "release", "close",
        "create MVK1394_1 32", "acquire", "probe MVK1394_1", "release", "close",
    };
    EXPECT_EQ(recorder_.calls, expected);
    EXPECT_EQ(KRV_PrinterListGetCount(list), 3u) << "what each probe found";

    // Without an exclusive handle the probe still runs, with no right to take.
    recorder_.calls.clear();
    // A handle of 0 means there is nothing to acquire, release or close, so those three calls must
    // be absent from the log while both probes stay.
    recorder_.exclusiveHandle = 0;
    ASSERT_EQ(KRV_PrinterListCreateW(KRV_W("LOCAL"), nullptr, WideKeys({KRV_W("MX")}), &list), 0);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"probe LPT1,USB001", "create MVK1394_0 32",
                                                          "probe MVK1394_0", "create MVK1394_1 32",
                                                          "probe MVK1394_1"}));
}

// An MVK1394 port is listed first on purpose: LPT1 must still be probed before it, because the
// passes decide the order and not the port list.
TEST_F(DiscoverySearchTest, LocalHoldsTheStandInsRightAroundEachIeee1394Probe) {
    ExclusiveStandIn standIn;
    ASSERT_TRUE(standIn.Loaded());
    // Replaces the set that SetUp installed: the probes stay fake, while the exclusive calls now
    // run the library's own code against the loaded module.
    printerSearchSetServicesForTest(&kFakeProbes);
    recorder_.standIn = &standIn;
    setup_.Port("MVK1394_0", "", "").Port("LPT1", "", "").Port("MVK1394_1", "", "");
    setup_.Apply();
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("Local", nullptr, Keys({"MX"}), &list), 0);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"probe LPT1", "probe MVK1394_0", "probe MVK1394_1"}));
    ASSERT_EQ(recorder_.atProbe.size(), 3u);
    EXPECT_TRUE(recorder_.atProbe[0].empty()) << "pass 1 takes no right";
    // During the probe the record ends at the acquire, with no release yet, so the right is held
    // for as long as the probe runs.
    EXPECT_EQ(recorder_.atProbe[1], (std::vector<std::string>{"create MVK1394_0 32 1", "acquire 1"}));
    // The last number on each line ties an acquire, release or close to its create. The first
    // handle is closed before the second is created, so no two rights are held at once.
    EXPECT_EQ(standIn.Record(), (std::vector<std::string>{"create MVK1394_0 32 1", "acquire 1", "release 1", "close 1",
                                                          "create MVK1394_1 32 2", "acquire 2", "release 2", "close 2"}));
    EXPECT_EQ(standIn.OpenHandles(), 0u);
    // standIn is a local and is destroyed before the fixture's recorder_, so the pointer is
    // cleared while it is still valid.
    recorder_.standIn = nullptr;
}

// There are two probes per search, LPT1 in pass 1 and MVK1394_0 in pass 2, and each successful one
// adds one entry. A single success makes the result 0, whichever pass it came from.
TEST_F(DiscoverySearchTest, LocalAnswersZeroWhenAnyProbeSucceeded) {
    setup_.Port("LPT1", "", "").Port("MVK1394_0", "", "");
    setup_.Apply();
    recorder_.found = {{"Morvek MX-1", addressMakePort(KRV_ADDR_LOCAL_PORT, "LPT1")}};
    struct Row {
        std::vector<intptr_t> probes;
        intptr_t result;
        uint32_t entries;
    };
    const Row rows[] = {
        {{0, 0}, 0, 2},
        {{0, -1}, 0, 1},          // a failing IEEE 1394 probe keeps what pass 1 found
        {{-1, 0}, 0, 1},
        {{-1, 10552}, 10552, 0},  // all failed: the last probe's code
        {{10552, -50}, KRV_ERR_BAD_ARGUMENT, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.probes));
        // Without this reset the second row would start at index 2, past the end of its script,
        // and both of its probes would succeed.
        recorder_.probes = 0;
        recorder_.probeResults = row.probes;
        int sentinel = 0;
        KRV_PRINTERLIST list = &sentinel;
        EXPECT_EQ(KRV_PrinterListCreate("Local", nullptr, Keys({"MX"}), &list), row.result);
        EXPECT_EQ(list != nullptr, row.result == 0);
        // Also runs for the failing rows, where the list is null and the expected count is 0.
        EXPECT_EQ(KRV_PrinterListGetCount(list), row.entries);
        KRV_PrinterListDispose(list);
    }
}

// The two failures give the same code by different paths. With no port listed, no probe is made at
// all; with COM1 alone, the probe is made with an empty set and its -50 becomes the result.
TEST_F(DiscoverySearchTest, LocalWithoutProbeablePorts) {
    int sentinel = 0;
    KRV_PRINTERLIST list = &sentinel;
    EXPECT_EQ(KRV_PrinterListCreate("Local", nullptr, Keys({"MX"}), &list), KRV_ERR_BAD_ARGUMENT)
        << "no port at all";
    EXPECT_TRUE(recorder_.calls.empty());
    EXPECT_EQ(list, nullptr);

    setup_.Port("COM1", "", "");
    setup_.Apply();
    EXPECT_EQ(KRV_PrinterListCreate("Local", nullptr, Keys({"MX"}), &list), KRV_ERR_BAD_ARGUMENT)
        << "a probe of no address fails";
    EXPECT_EQ(recorder_.calls, std::vector<std::string>{"probe"});
}

// However many printers and ports there are, one search enumerates the printers and the ports at most
// once each and, on Linux, reads the emulation file once.
TEST_F(DiscoverySearchTest, OneSearchEnumeratesOnceWhateverTheNumberOfPrinters) {
    constexpr int kPrinters = 40;
    for (int i = 1; i <= kPrinters; ++i) {
        const std::string port = UniquePortName("IP_" + std::to_string(i));
        setup_.Port(port, "", "Standard TCP/IP Port")
            .Registry("Standard TCP/IP Port", port, "IPAddress", "10.0.1." + std::to_string(i))
            .Port("USB" + std::to_string(100 + i), "USB Monitor", "")
            .Printer("Printer " + std::to_string(i), port, "Morvek LaserDrive");
    }
    setup_.Apply();
    struct Counts {
        uint64_t enumerations = platform::SpoolerEnumerationCount();
#if !defined(_WIN32)
        uint64_t reads = platform::EmulationFileReadCount();
#else
        uint64_t reads = 0;
#endif
    };
    struct Row {
        const char* what;
        bool wide;
        const char* type;
        uint64_t enumerations;
        uint32_t entries;
    };
    const Row rows[] = {
        {"ANSI SystemInstalled", false, "SystemInstalled", 2, kPrinters},
        {"wide SystemInstalled", true, "SystemInstalled", 2, kPrinters},
        {"Local", false, "Local", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recorder_.calls.clear();
        const Counts before;
        KRV_PRINTERLIST list = nullptr;
        const WideName wideType(row.type, row.type + std::strlen(row.type));
        ASSERT_EQ(row.wide ? KRV_PrinterListCreateW(wideType.c_str(), nullptr, WideKeys({KRV_W("Drive")}), &list)
                           : KRV_PrinterListCreate(row.type, nullptr, Keys({"Drive"}), &list),
                  0);
        const Counts after;
        EXPECT_LE(after.enumerations - before.enumerations, row.enumerations);
#if !defined(_WIN32)
        EXPECT_EQ(after.reads - before.reads, 1u);
#endif
        ASSERT_EQ(row.wide ? KRV_PrinterListGetCountW(list) : KRV_PrinterListGetCount(list), row.entries);
        if (row.entries > 0) {
            PrinterAddress* last = nullptr;
            ASSERT_EQ(row.wide ? KRV_PrinterListGetAddressW(list, kPrinters - 1, nullptr, &last)
                               : KRV_PrinterListGetAddress(list, kPrinters - 1, nullptr, &last),
                      0);
            EXPECT_EQ(addressIpv4(*last), (std::array<uint8_t, 4>{10, 0, 1, kPrinters}));
            KRV_PrinterAddressDispose(last);
        } else {
            ASSERT_EQ(recorder_.calls.size(), 1u);
            EXPECT_TRUE(recorder_.calls[0].starts_with("probe USB101,USB102,")) << recorder_.calls[0];
        }
        row.wide ? KRV_PrinterListDisposeW(list) : KRV_PrinterListDispose(list);
    }
}

}  // namespace

#include "FailureWalk.h"

namespace {

// The search must either finish or report KRV_ERR_NO_MEMORY, whichever allocation fails. The step
// given to the walk returns true just when the whole sequence has succeeded.
TEST_F(DiscoverySearchTest, LocalUnderAllocationFailures) {
    setup_.Port("LPT1", "", "").Port("MVK1394_0", "", "");
    setup_.Apply();
    recorder_.found = {{"Morvek MX-1", addressMakePort(KRV_ADDR_LOCAL_PORT, "LPT1")},
                       {"Morvek MX-2", addressMakePort(KRV_ADDR_LOCAL_PORT, "LPT2")}};
    EXPECT_GT(WalkAllocationFailures([] {
                  KRV_SEARCHKEYLIST keys = nullptr;
                  // Nothing has been made yet when the key list fails, so this path returns
                  // without any disposal.
                  if (KRV_SearchKeyListCreate(&keys) != 0) {
                      return false;
                  }
                  KRV_PRINTERLIST list = nullptr;
                  intptr_t result = KRV_SearchKeyListAppend(keys, "MX");
                  // If the append fails the search is skipped and list stays null, which the count
                  // and the disposal below both accept.
                  if (result == 0) {
                      result = KRV_PrinterListCreate("Local", nullptr, keys, &list);
                  }
                  EXPECT_TRUE(result == 0 || result == KRV_ERR_NO_MEMORY) << result;
                  // Two probes finding two devices each give 4 entries. A failed allocation must
                  // not end in a result of 0 with a shorter list, unlike a failed probe, which may
                  // leave its entries out.
                  EXPECT_EQ(KRV_PrinterListGetCount(list), result == 0 ? 4u : 0u);
                  KRV_PrinterListDispose(list);
                  KRV_SearchKeyListDispose(keys);
                  return result == 0;
              }),
              0u);
}

}  // namespace

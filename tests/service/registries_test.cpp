// The registry operations the searches and opens use: printer-list entry blocks, copies out of lists and
// of the address registry, out-of-memory paths, and readers racing with disposal.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "LeakCheck.h"
#include "WideText.h"
#include "platform/bytes.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__SANITIZE_ADDRESS__)
// Exercises the list and address registries directly, below the exported calls. Lists are made
// with listCreateAndRegister, filled, read back through copies or a callback, and destroyed under
// the same registry id; addresses are found by their pointer, not by their content. Further tests
// let one allocation after another fail and let a reader run against disposal. Block sizes can be
// checked only where the heap reports them, which the macro set here stands for.
#define KRV_TEST_BLOCK_SIZES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Reached by compilers that announce the sanitizer through __has_feature. The test is nested
// because a preprocessor without __has_feature could not parse the call, even behind a defined()
// in the same condition.
#define KRV_TEST_BLOCK_SIZES 1
#endif
#endif

#if defined(KRV_TEST_BLOCK_SIZES)
// The address sanitizer's record of a block's requested size (its allocator interface).
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);
#endif

namespace {

constexpr ListRegistryId kPrintersAnsi = ListRegistryId::kPrintersAnsi;
constexpr ListRegistryId kPrintersWide = ListRegistryId::kPrintersWide;

const PrinterAddress kAddress = addressMakeIp({172, 16, 5, 9});

// The size the global heap gives for a block: GlobalSize on Windows, the sanitizer's record on Linux.
// 0 where neither is available.
size_t GlobalBlockSize(const void* block) {
#if defined(_WIN32)
    return GlobalSize(const_cast<void*>(block));
#elif defined(KRV_TEST_BLOCK_SIZES)
    return __sanitizer_get_allocated_size(block);
#else
    (void)block;
    // The 0 makes ExpectEntryLayout leave out its size check, while all its other checks still
    // run.
    return 0;
#endif
}

// What an entry block holds, read under the registry's lock.
struct EntryView {
    size_t blockSize = 0;
    // Worked out while the block is at hand, since it compares a pointer stored in the block with
    // the block's own position.
    bool namePointsAtHeadEnd = false;
    PrinterAddress address{};
    // Preset to 0xFF so that the later check for 0 proves the zeros came from the block and not
    // from this initializer.
    uint8_t padding[2] = {0xFF, 0xFF};
    std::vector<uint8_t> nameBytes;  // from offset 64 to the end of the name's NUL
};

// Callback for listReadElement, with an EntryView as its context. It copies out everything the
// test compares, so the block itself isn't needed once the callback returns. CharT must match the
// form of the list, because it sets the width in which the name is scanned and measured.
template <typename CharT>
void ReadEntry(const void* block, void* context) {
    auto* view = static_cast<EntryView*>(context);
    const auto* bytes = static_cast<const uint8_t*>(block);
    view->blockSize = GlobalBlockSize(block);
    view->namePointsAtHeadEnd =
        platform::LoadU64LE(bytes, kEntryNamePointerOffset) == reinterpret_cast<uintptr_t>(bytes + kEntryHeadSize);
    std::memcpy(&view->address, bytes + kEntryAddressOffset, sizeof view->address);
    // These two bytes fill the head up to 64: 8 for the name pointer, 54 for the address, 2 for
    // padding.
    std::memcpy(view->padding, bytes + kEntryAddressOffset + kAddressSize, 2);
    const auto* name = reinterpret_cast<const CharT*>(bytes + kEntryHeadSize);
    const size_t length = std::char_traits<CharT>::length(name);
    view->nameBytes.assign(bytes + kEntryHeadSize, bytes + kEntryHeadSize + (length + 1) * sizeof(CharT));
}

class RegistriesTest : public LeakCheckedTest {};

// Takes one name through a fresh list of the given form and compares the stored block piece by
// piece. For "Office Laser 5" the text takes 14 + 1 = 15 bytes, so the block must be 64 + 15 = 79
// bytes long. An empty name still needs room for its NUL.
template <typename CharT>
void ExpectEntryLayout(ListRegistryId id, const std::basic_string<CharT>& name) {
    void* list = listCreateAndRegister(id);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(printerListAddEntry(list, name.c_str(), &kAddress));
    EntryView view;
    ASSERT_TRUE(listReadElement(id, list, 0, &ReadEntry<CharT>, &view));
    const size_t textBytes = (name.size() + 1) * sizeof(CharT);
    if (view.blockSize != 0) {
        EXPECT_EQ(view.blockSize, 64 + textBytes);
    }
    EXPECT_TRUE(view.namePointsAtHeadEnd) << "the name pointer points at offset 64";
    EXPECT_EQ(std::memcmp(&view.address, &kAddress, sizeof kAddress), 0);
    EXPECT_EQ(view.padding[0], 0);
    EXPECT_EQ(view.padding[1], 0);
    // Zero-filled at the full length first, so the element left over after the copy is the
    // expected NUL.
    std::vector<uint8_t> expected(textBytes, 0);
    std::memcpy(expected.data(), name.data(), name.size() * sizeof(CharT));
    EXPECT_EQ(view.nameBytes, expected);
    listDestroy(id, list);
}

TEST_F(RegistriesTest, EntryBlocksHoldTheHeadThenTheName) {
    for (const WideString& name : {WideString(KRV_W("Drucker \u00DC1")), WideString(), WideString(KRV_W("X"))}) {
        SCOPED_TRACE(name.size());
        ExpectEntryLayout<KRV_WCHAR>(kPrintersWide, name);
    }
    for (const std::string& name : {std::string("Office Laser 5"), std::string()}) {
        SCOPED_TRACE(name);
        ExpectEntryLayout<char>(kPrintersAnsi, name);
    }
}

// The character type of the name selects the overload and with it the registry that is searched. A
// list of the other form is therefore refused just like a pointer that was never registered.
TEST_F(RegistriesTest, EntriesAreAddedAndCopiedOnlyInTheirOwnForm) {
    void* printers = listCreateAndRegister(kPrintersAnsi);
    void* widePrinters = listCreateAndRegister(kPrintersWide);
    const PrinterAddress port = addressMakePort(KRV_ADDR_LOCAL_PORT, "USB001");
    ASSERT_TRUE(printerListAddEntry(printers, "Laser", &kAddress));
    ASSERT_TRUE(printerListAddEntry(printers, "Inkjet", &port));
    ASSERT_TRUE(printerListAddEntry(widePrinters, KRV_W("Laser"), &port));

    int foreign = 0;
    // The cast is needed to choose between the ANSI and the wide overload; a bare nullptr fits
    // both.
    EXPECT_FALSE(printerListAddEntry(printers, static_cast<const char*>(nullptr), &kAddress));
    EXPECT_FALSE(printerListAddEntry(printers, "Laser", nullptr));
    EXPECT_FALSE(printerListAddEntry(widePrinters, "Laser", &kAddress)) << "ANSI name into a wide list";
    EXPECT_FALSE(printerListAddEntry(printers, KRV_W("Laser"), &kAddress)) << "wide name into an ANSI list";
    EXPECT_FALSE(printerListAddEntry(&foreign, "Laser", &kAddress));
    // The five refused adds must not have left a partial entry: the counts are still those of the
    // three good adds.
    EXPECT_EQ(listElementCount(kPrintersAnsi, printers), 2u);
    EXPECT_EQ(listElementCount(kPrintersWide, widePrinters), 1u);

    std::string name;
    WideString wideName;
    PrinterAddress address{};
    ASSERT_TRUE(printerListCopyEntry(printers, 1, &name, &address));
    EXPECT_EQ(name, "Inkjet");
    EXPECT_EQ(std::memcmp(&address, &port, sizeof port), 0);
    // Either output may be null when the caller wants only the other one; here the address is left
    // out, and two lines on the name.
    ASSERT_TRUE(printerListCopyEntry(widePrinters, 0, &wideName, nullptr));
    EXPECT_EQ(wideName, KRV_W("Laser"));
    EXPECT_TRUE(printerListCopyEntry(printers, 0, static_cast<std::string*>(nullptr), &address));
    EXPECT_EQ(addressKind(address), KRV_ADDR_IP);
    EXPECT_FALSE(printerListCopyEntry(printers, 2, &name, &address)) << "index at the count";
    EXPECT_FALSE(printerListCopyEntry(widePrinters, 0, &name, &address)) << "a wide list read as ANSI";
    EXPECT_FALSE(printerListCopyEntry(&foreign, 0, &name, &address));

    // Takes the place of a listDestroy for each list. The old pointer is then no longer known,
    // which the count reports as 0.
    registriesDestroyAllLists();
    EXPECT_EQ(listElementCount(kPrintersAnsi, printers), 0u);
}

TEST_F(RegistriesTest, AddressRegistryAddsOnceAndCopiesOnlyRegisteredAddresses) {
    EXPECT_FALSE(addressRegistryAdd(nullptr));
    PrinterAddress* copy = addressRegistryAddCopy(kAddress);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(addressRegistryAdd(copy)) << "an address is registered once";
    EXPECT_TRUE(addressRegistryContains(copy));

    // After a successful add the block belongs to the registry, so the test must not free it
    // itself.
    auto* own = static_cast<PrinterAddress*>(platform::UniqueBlockAlloc());
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(addressRegistryAdd(own));

    PrinterAddress out{};
    EXPECT_TRUE(addressRegistryCopy(copy, &out));
    EXPECT_EQ(std::memcmp(&out, &kAddress, sizeof out), 0);
    EXPECT_FALSE(addressRegistryCopy(copy, nullptr));
    // Same bytes as the registered address but a different location, so each call that follows has
    // to refuse it.
    PrinterAddress unregistered = kAddress;
    EXPECT_FALSE(addressRegistryCopy(&unregistered, &out));
    EXPECT_FALSE(addressRegistryContains(&unregistered));
    EXPECT_FALSE(addressRegistryContains(nullptr));
    EXPECT_FALSE(addressRegistryRemoveAndFree(&unregistered));

    EXPECT_TRUE(addressRegistryRemoveAndFree(copy));
    // The pointer left the registry with the first call, so the second finds nothing and frees
    // nothing.
    EXPECT_FALSE(addressRegistryRemoveAndFree(copy));
    EXPECT_TRUE(addressRegistryContains(own));
    addressRegistryFreeAll();  // frees the block the test handed over
    EXPECT_FALSE(addressRegistryContains(own));
}

// Runs op under the n-th allocation failure for n = 1, 2, ... until it succeeds; returns the number of
// failures seen. check runs after each failure.
template <typename Op, typename Check>
int WalkAllocationFailures(Op op, Check check) {
    int failures = 0;
    // An operation with two allocations fails at n = 1 and n = 2, succeeds at n = 3 and gives 2.
    // The limit ends the walk after 19 tries if success never comes.
    for (uint64_t n = 1; n < 20; ++n) {
        bool ok;
        {
            // Lives only as long as the inner block, so check and the test macros run with a
            // working heap again.
            platform::HeapFailureScope failure(n);
            ok = op();
        }
        if (ok) {
            return failures;
        }
        ++failures;
        check();
    }
    ADD_FAILURE() << "the operation never succeeded";
    return failures;
}

TEST_F(RegistriesTest, OutOfMemoryLeavesListsAndAddressesUnchanged) {
    void* widePrinters = nullptr;
    EXPECT_GE(WalkAllocationFailures([&] { return (widePrinters = listCreateAndRegister(kPrintersWide)) != nullptr; },
                                     [] {}),
              2);
    // Four entries fill the first element storage, so the fifth add has to allocate twice: for its
    // block and for the larger storage.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(printerListAddEntry(widePrinters, KRV_W("P"), &kAddress));
    }
    EXPECT_GE(WalkAllocationFailures([&] { return printerListAddEntry(widePrinters, KRV_W("Fifth"), &kAddress); },
                                     [&] { EXPECT_EQ(listElementCount(kPrintersWide, widePrinters), 4u); }),
              2)
        << "the entry block and the growth of the element storage";
    // Index 4 holding the fifth name shows that the failed tries before it took up no place.
    WideString name;
    ASSERT_TRUE(printerListCopyEntry(widePrinters, 4, &name, nullptr));
    EXPECT_EQ(name, KRV_W("Fifth"));
    listDestroy(kPrintersWide, widePrinters);

    PrinterAddress* address = nullptr;
    EXPECT_GE(WalkAllocationFailures([&] { return (address = addressRegistryAddCopy(kAddress)) != nullptr; },
                                     [] {}),
              2)
        << "the address block and the registry's storage";
    EXPECT_TRUE(addressRegistryRemoveAndFree(address));
}

// A reader copying from a list or an address while another thread disposes it either gets a whole copy
// or is refused; the sanitizers report any read of a freed block.
TEST_F(RegistriesTest, ReadersRacingWithDisposalNeverTouchFreedBlocks) {
    constexpr int kRounds = 2000;
    // Both pointers stay published after disposal, so the reader also tries handles that are
    // already dead, and null before the first round.
    std::atomic<void*> published{nullptr};
    std::atomic<PrinterAddress*> publishedAddress{nullptr};
    std::atomic<bool> done{false};

    std::thread reader([&] {
        std::string key;
        PrinterAddress out{};
        while (!done.load()) {
            if (searchKeyCopy(published.load(), 0, &key)) {
                EXPECT_EQ(key, "Laser Printer Key");
            }
            if (addressRegistryCopy(publishedAddress.load(), &out)) {
                EXPECT_EQ(std::memcmp(&out, &kAddress, sizeof out), 0);
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        void* keys = listCreateAndRegister(ListRegistryId::kSearchKeysAnsi);
        PrinterAddress* address = addressRegistryAddCopy(kAddress);
        if (!keys || !address || searchKeyListAppend(keys, "Laser Printer Key") != ListAppendResult::kAppended) {
            ADD_FAILURE() << "round " << i;
            // Leaves the loop instead of returning, as an ASSERT would: destroying a std::thread
            // that is still joinable ends the process.
            break;
        }
        published.store(keys);
        publishedAddress.store(address);
        // Gives the reader a chance to be in the middle of a copy when the disposal below begins.
        std::this_thread::yield();
        listDestroy(ListRegistryId::kSearchKeysAnsi, keys);
        addressRegistryRemoveAndFree(address);
    }
    // Must come before the join, because the reader loops until it sees this flag.
    done.store(true);
    reader.join();
}

}  // namespace

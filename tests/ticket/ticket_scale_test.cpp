// Large tickets: the key index beside a ticket finds exactly what the entry walk finds, on random tickets
// built, parsed from text and changed in every way the walk can see; the work of a build, a read and a
// copy grows linearly with the item count (counted in child steps and node visits, not timed); a ticket
// of 100 000 items builds, copies and reads back; and allocation failures while a large ticket is built
// and read give -108 and leave nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItem.h"
#include "plist/TicketItems.h"
#include "plist/TicketTree.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

namespace {

constexpr int kPoolKeys = 48;

ObjHeader* DataOf(const std::string& text) {
    return DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint32_t>(text.size()));
}

class TicketScaleTest : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        for (int i = 0; i < kPoolKeys; ++i) {
            pool_.push_back(S("Quellan.Pool." + std::to_string(i)));
        }
        missing_ = S("Quellan.Never");
    }

    // The indexed lookup and the walk agree on every key of the pool and on a key never set.
    void ExpectIndexAgrees(ObjHeader* ticket, const std::string& step) {
        SCOPED_TRACE(step);
        for (ObjHeader* key : pool_) {
            ASSERT_EQ(TicketFindItemEntry(ticket, key), TicketFindItemEntryByWalk(ticket, key)) << StringBytes(key);
        }
        EXPECT_EQ(TicketFindItemEntry(ticket, missing_), nullptr);
    }

    // A detached "dict" holding count entries of pool keys (it is the caller's, ObjRelease).
    ObjHeader* NestedDict(std::mt19937& random, int count) {
        ObjHeader* dict = nullptr;
        EXPECT_TRUE(TreeAppendElement(nullptr, &dict, C("dict"), nullptr, 0));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(TicketAddItemEntry(dict, C(kKrvAgent), Key(random), C("string"), S("nested"), 0, 7),
                      kTicketOk);
        }
        return dict;
    }

    ObjHeader* Key(std::mt19937& random) { return pool_[random() % pool_.size()]; }

    // A random child of node, or null when it has none.
    static ObjHeader* AnyChild(std::mt19937& random, ObjHeader* node) {
        const int32_t count = TreeGetChildCount(node);
        return count ? TreeGetChildAt(node, static_cast<uint32_t>(random() % count)) : nullptr;
    }

    // One random change of the ticket of every kind the entry walk can see, and some it cannot.
    void Change(std::mt19937& random, ObjHeader* ticket) {
        switch (random() % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {  // an item written: a new entry at the end, or the items of the key's entry replaced
            const std::string key = StringBytes(Key(random));
            ASSERT_EQ(SetText(ticket, key.c_str(), std::to_string(random() % 100)), kTicketOk);
            break;
        }
        case 4: {  // a dictionary the walk enters (or, with exactly two entries, one it passes over)
            ObjHeader* dict = NestedDict(random, static_cast<int>(random() % 4));
            ASSERT_TRUE(TreeAppendElement(ticket, nullptr, C("key"), S("Quellan.Nested"), kXmlText));
            ASSERT_TRUE(TreeAppendChild(ticket, dict));
            ObjRelease(dict);
            break;
        }
        case 5: {  // a key followed by a value that is not an entry, or a key left alone at the end
            ASSERT_TRUE(TreeAppendElement(ticket, nullptr, C("key"), Key(random), kXmlText));
            if (random() % 2) {
                ASSERT_TRUE(TreeAppendElement(ticket, nullptr, C("string"), S("header"), kXmlText));
            }
            break;
        }
        case 6: {  // any child of the ticket taken out (its first ones stay: the header pairs)
            if (TreeGetChildCount(ticket) > 8) {
                TreeRemove(AnyChild(random, ticket));
            }
            break;
        }
        case 7: {  // an entry that gets a fifth child, or loses one: it is an entry no longer
            ObjHeader* child = AnyChild(random, ticket);
            if (TreeIsItemEntry(child) && random() % 2) {
                TreeRemove(TreeGetChildAt(child, 1));
            } else if (TreeIsItemEntry(child)) {
                ASSERT_TRUE(TreeAppendElement(child, nullptr, C("string"), S("fifth"), kXmlText));
            }
            break;
        }
        case 8: {  // a change inside a dictionary the walk enters: a new entry, or all its children gone
            ObjHeader* child = AnyChild(random, ticket);
            if (TreeElementIs(child, "dict") && !TreeIsItemEntry(child)) {
                if (random() % 3) {
                    ASSERT_EQ(TicketAddItemEntry(child, C(kKrvAgent), Key(random), C("string"), S("in"), 0, 7),
                              kTicketOk);
                } else {
                    TreeRemoveAllChildren(child);
                }
            }
            break;
        }
        case 9: {  // a key whose text goes, or comes back
            ObjHeader* child = AnyChild(random, ticket);
            if (TreeElementIs(child, "key") && TreeGetChildCount(child) == 1) {
                TreeRemove(TreeGetChildAt(child, 0));
            } else if (TreeElementIs(child, "key")) {
                ObjHeader* text = XmlNodeCreate(0, kXmlText, Key(random), nullptr, 1);
                ObjHeader* node = XmlTreeCreateWithNode(0, text);
                ObjRelease(text);
                ASSERT_TRUE(TreeAppendChild(child, node));
                ObjRelease(node);
            }
            break;
        }
        default: {  // a change the walk does not see: inside an item
            ObjHeader* items = nullptr;
            if (TicketFindItemArray(ticket, Key(random), &items) == kTicketOk) {
                ASSERT_TRUE(TreeAppendElement(TreeGetChildAt(items, 0), nullptr, C("key"), Key(random), kXmlText));
            }
            break;
        }
        }
    }

    std::vector<ObjHeader*> pool_;
    ObjHeader* missing_ = nullptr;
};

TEST_F(TicketScaleTest, TheIndexFindsWhatTheWalkFindsOnRandomTicketsBuiltParsedAndChanged) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ObjHeader* ticket = NewTicket();
        for (int step = 0; step < 300; ++step) {
            ASSERT_NO_FATAL_FAILURE(Change(random, ticket));
            ExpectIndexAgrees(ticket, "change " + std::to_string(step));
            if (step % 100 == 99) {
                // The rest of the changes go to a ticket parsed from the text of this one.
                ObjHeader* copy = nullptr;
                ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), ticket, &copy), kTicketOk);
                ticket = Keep(copy);
                ExpectIndexAgrees(ticket, "parsed after change " + std::to_string(step));
            }
        }
    }
}

TEST_F(TicketScaleTest, TheIndexKeepsTheWalksOrderOnAParsedText) {
    // Of two entries of one key the first wins; a key followed by no entry is passed over; a dictionary
    // that is not an entry is searched where it stands, and one of exactly four children is not.
    std::string entries;
    const auto entry = [](const std::string& key, const std::string& text) {
        return "<key>" + key + "</key><dict><key>com.apple.print.ticket.creator</key><string>c</string>"
               "<key>com.apple.print.ticket.itemArray</key><array><dict><key>" + key + "</key><string>" + text +
               "</string></dict></array></dict>";
    };
    for (int i = 0; i < 40; ++i) {
        entries += entry("Filler." + std::to_string(i), "f");
    }
    const std::string text =
        "<?xml version=\"1.0\"?><plist><dict>" + entries + "<key>A</key><string>header</string>" +
        "<key>Deep</key><dict>" + entry("A", "deep") + entry("B", "deep") + "<key>x</key></dict>" +
        entry("A", "top") + entry("B", "top") + "<key>Four</key><dict>" + entry("C", "four") +
        entry("D", "four") + "</dict>" +
        entry("C", "top") + "</dict></plist>";
    ObjHeader* data = DataOf(text);
    ObjHeader* ticket = nullptr;
    ASSERT_EQ(TicketFromXmlData(ObjDefaultAllocator(), data, &ticket, 1), kTicketOk);
    ObjRelease(data);
    Keep(ticket);
    for (const char* key : {"A", "B", "C", "D", "Filler.7", "x", "Deep", "Four"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(TicketFindItemEntry(ticket, S(key)), TicketFindItemEntryByWalk(ticket, S(key)));
    }
    EXPECT_EQ(Text(ticket, "A"), "deep");
    EXPECT_EQ(Text(ticket, "B"), "deep");
    EXPECT_EQ(Text(ticket, "C"), "top") << "a dictionary of four children looks like an entry: passed over";
    EXPECT_EQ(TicketFindItemEntry(ticket, S("D")), nullptr);
}

// Child steps and node visits of a build, a read, a copy, a write, a parse and a merge of n integer items,
// per item.
struct Work {
    double build;
    double read;
    double copy;
    double write;
    double parse;
    double merge;
};

class TicketWorkTest : public TicketTest {
protected:
    Work Measure(uint32_t n) {
        std::vector<ObjHeader*> keys;
        for (uint32_t i = 0; i < n; ++i) {
            keys.push_back(S("Quellan.Item." + std::to_string(i)));
        }
        const auto total = [] {
            const TreeCounters counters = TreeCountersRead();
            return static_cast<double>(counters.childSteps + counters.nodeVisits);
        };
        ObjHeader* ticket = NewTicket();
        TreeCountersReset();
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(TicketItemSetSInt32(ticket, C(kKrvAgent), keys[i], static_cast<int32_t>(i), 0), kTicketOk);
        }
        Work work{total() / n, 0, 0, 0, 0, 0};
        TreeCountersReset();
        for (uint32_t i = 0; i < n; ++i) {
            int32_t value = -1;
            EXPECT_EQ(TicketItemGetSInt32(ticket, nullptr, nullptr, keys[i], &value), kTicketOk);
            EXPECT_EQ(value, static_cast<int32_t>(i));
        }
        work.read = total() / n;
        TreeCountersReset();
        ObjHeader* copy = nullptr;
        EXPECT_EQ(TicketCopy(ObjDefaultAllocator(), ticket, &copy), kTicketOk);
        work.copy = total() / n;
        TreeCountersReset();
        ObjHeader* text = nullptr;
        EXPECT_EQ(TicketToXmlData(ticket, &text), kTicketOk);
        work.write = total() / n;
        TreeCountersReset();
        ObjHeader* parsed = nullptr;
        EXPECT_EQ(TicketFromXmlData(ObjDefaultAllocator(), text, &parsed, 1), kTicketOk);
        work.parse = total() / n;
        ObjRelease(text);
        // Half the keys are the copy's own (their items are rewritten), half are new (appended).
        ObjHeader* second = NewTicket();
        for (uint32_t i = 0; i < n; ++i) {
            ObjHeader* key = i % 2 == 0 ? keys[i] : S("Quellan.Other." + std::to_string(i));
            EXPECT_EQ(TicketItemSetSInt32(second, C(kKrvAgent), key, static_cast<int32_t>(i) + 1, 0), kTicketOk);
        }
        TreeCountersReset();
        EXPECT_EQ(TicketMerge(copy, second), kTicketOk);
        work.merge = total() / n;
        int32_t value = -1;
        EXPECT_EQ(TicketItemGetSInt32(copy, nullptr, nullptr, keys[0], &value), kTicketOk);
        EXPECT_EQ(value, 1) << "the second ticket's item";
        TicketDispose(copy);
        TicketDispose(parsed);
        return work;
    }
};

TEST_F(TicketWorkTest, EveryOperationGrowsLinearlyWithTheItemCount) {
    if (!TreeCountersKept()) {
        GTEST_SKIP() << "the tree's work counters exist in debug builds only";
    }
    const Work small = Measure(100);
    const Work large = Measure(10000);
    // Per item, 10 000 items cost what 100 do; a walk from the start per item would cost 100 times more.
    EXPECT_LT(large.build, small.build * 1.25) << small.build << " per item at 100";
    EXPECT_LT(large.read, small.read * 1.25) << small.read << " per item at 100";
    EXPECT_LT(large.copy, small.copy * 1.25) << small.copy << " per item at 100";
    EXPECT_LT(large.write, small.write * 1.25) << small.write << " per item at 100";
    EXPECT_LT(large.parse, small.parse * 1.25) << small.parse << " per item at 100";
    EXPECT_LT(large.merge, small.merge * 1.25) << small.merge << " per item at 100";
}

TEST_F(TicketScaleTest, AHundredThousandItemTicketBuildsCopiesAndReadsBack) {
    constexpr uint32_t kItems = 100000;
    ObjHeader* ticket = nullptr;
    ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), C(kTicketJobTicketType), &ticket), kTicketOk);
    std::vector<ObjHeader*> keys;
    for (uint32_t i = 0; i < kItems; ++i) {
        keys.push_back(S("Quellan.Item." + std::to_string(i)));
        ASSERT_EQ(TicketItemSetSInt32(ticket, C(kKrvAgent), keys.back(), static_cast<int32_t>(i), 0), kTicketOk);
    }
    ObjHeader* copy = nullptr;
    ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), ticket, &copy), kTicketOk);
    Keep(copy);
    TicketDispose(ticket);  // the copy stands alone
    for (uint32_t i = 0; i < kItems; ++i) {
        int32_t value = -1;
        ASSERT_EQ(TicketItemGetSInt32(copy, nullptr, nullptr, keys[i], &value), kTicketOk) << i;
        ASSERT_EQ(value, static_cast<int32_t>(i));
    }
    EXPECT_EQ(TreeGetChildCount(copy), static_cast<int32_t>(6 + 2 * kItems));
}

TEST_F(TicketScaleTest, AllocationFailuresWhileALargeTicketIsBuiltAndReadGiveOutOfMemoryAndLeaveNothing) {
    // Enough items for the ticket to get its index, which may fail to be made or to grow at any point:
    // a lookup then walks, and only the writes report -108.
    constexpr int kItems = 20;
    ObjHeader* texts[] = {S("first"), S("second")};
    ObjHeader* creator = C(kKrvAgent);
    ObjHeader* valueName = C("string");
    WalkStepFailures(
        [&] {
            ObjHeader* ticket = nullptr;
            if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != kTicketOk) {
                return;
            }
            for (ObjHeader* text : texts) {
                for (int i = 0; i < kItems; ++i) {
                    const TicketStatus status = TicketReplaceItem(ticket, creator, pool_[i], valueName, text, 0, 7);
                    ASSERT_TRUE(status == kTicketOk || status == kTicketOutOfMemory) << status;
                }
            }
            for (int i = 0; i < kItems; ++i) {
                ASSERT_EQ(TicketFindItemEntry(ticket, pool_[i]), TicketFindItemEntryByWalk(ticket, pool_[i]));
            }
            TicketDispose(ticket);
        },
        [](bool, uint64_t) {});
}

// Threads at once, each building its own ticket and copying one they share: the copies hand the object lock
// back now and then and the DOM works without it, and every ticket still reads back whole.
class TicketCopyThreads : public TicketTest {};

TEST_F(TicketCopyThreads, ThreadsBuildCopyAndReadLargeTicketsAtOnce) {
    constexpr uint32_t kItems = 1000;
    constexpr int kThreads = 4;
    std::vector<ObjHeader*> keys;
    for (uint32_t i = 0; i < kItems; ++i) {
        keys.push_back(S("Quellan.Item." + std::to_string(i)));
    }
    ObjHeader* creator = C(kKrvAgent);
    ObjHeader* shared = NewTicket();
    for (uint32_t i = 0; i < kItems; ++i) {
        ASSERT_EQ(TicketItemSetSInt32(shared, creator, keys[i], static_cast<int32_t>(i), 0), kTicketOk);
    }
    std::atomic<int> failures{0};
    const auto readsBack = [&](ObjHeader* ticket, int32_t offset) {
        for (uint32_t i = 0; i < kItems; ++i) {
            int32_t value = -1;
            if (TicketItemGetSInt32(ticket, nullptr, nullptr, keys[i], &value) != kTicketOk ||
                value != static_cast<int32_t>(i) + offset) {
                return false;
            }
        }
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ObjHeader* own = nullptr;
            ObjHeader* copy = nullptr;
            bool ok = TicketCreate(ObjDefaultAllocator(), nullptr, &own) == kTicketOk;
            for (uint32_t i = 0; ok && i < kItems; ++i) {
                ok = TicketItemSetSInt32(own, creator, keys[i], static_cast<int32_t>(i) + t, 0) == kTicketOk;
            }
            ok = ok && TicketCopy(ObjDefaultAllocator(), shared, &copy) == kTicketOk && readsBack(copy, 0) &&
                 readsBack(own, t);
            TicketDispose(copy);
            TicketDispose(own);
            failures += ok ? 0 : 1;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(readsBack(shared, 0));
}

}  // namespace

// Arrays and dictionaries: capacities, the references each holds by its callbacks, lookups by content,
// insertion order, replacement, removal, equality walks, and allocation failures while they grow.
#include <gtest/gtest.h>

#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/ArrayObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"

namespace {

// Exercises the array and dictionary objects mainly through retain counts, which show who holds a
// reference at each step. Objects made by the helpers start with one reference owned by the test,
// so a count above one means a container holds the object too. Arrays compare elements by address
// and dictionaries compare keys and values by content. The last test repeats the growing under
// allocation failures.
class ArrayDictTest : public LeakCheckedTest {};

// The caller owns the one reference of the new string.
ObjHeader* Str(const char* text) { return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()); }

// The number is read through a pointer, so the kind passed must match the C type behind it:
// kNumSInt32 for an int32_t, and kNumDouble for a double in Real.
ObjHeader* Int(int32_t value) { return NumCreate(ObjDefaultAllocator(), kNumSInt32, &value); }

ObjHeader* Real(double value) { return NumCreate(ObjDefaultAllocator(), kNumDouble, &value); }

// A capacity of 0 sets no limit. The callbacks' address is what makes the array retain its
// elements.
ObjHeader* RetainingArray(uint32_t capacity = 0) { return ArrayCreateMutable(0, capacity, &kObjArrayCallbacks); }

ObjHeader* RetainingDict(uint32_t capacity = 0) {
    return DictCreateMutable(0, capacity, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
}

TEST_F(ArrayDictTest, ArrayCapacityZeroIsUnlimitedAndAFullArrayIgnoresAdditions) {
    ObjRef value(Int(1));
    ObjRef unlimited(RetainingArray());
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(ArrayAppend(unlimited.obj, value.obj));
    }
    EXPECT_EQ(ArrayGetCount(unlimited.obj), 1000u);
    // The same object was added 1000 times and each place holds its own reference; the test's own
    // makes 1001.
    EXPECT_EQ(ObjGetRetainCount(value.obj), 1001);

    ObjRef two(RetainingArray(2));
    ObjRef a(Int(1));
    ObjRef b(Int(2));
    ObjRef c(Int(3));
    EXPECT_TRUE(ArrayAppend(two.obj, a.obj));
    EXPECT_TRUE(ArrayAppend(two.obj, b.obj));
    EXPECT_FALSE(ArrayAppend(two.obj, c.obj));
    EXPECT_EQ(ArrayGetCount(two.obj), 2u);
    EXPECT_EQ(ArrayGetValueAt(two.obj, 1), b.obj);
    EXPECT_EQ(ObjGetRetainCount(c.obj), 1) << "a refused value is not retained";
}

TEST_F(ArrayDictTest, OnlyTheStandardMarkerMakesAnArrayHoldReferences) {
    ObjRef value(Str("v"));
    // The first null needs the cast so that all list entries have one type, which the loop needs
    // to deduce the list.
    for (const ObjCallbacks* callbacks : {static_cast<const ObjCallbacks*>(nullptr), &kObjDictKeyCallbacks,
                                          &kObjDictValueCallbacks}) {
        // These arrays hold bare pointers, so the value must outlive them; here it is declared
        // outside the loop.
        ObjRef plain(ArrayCreateMutable(0, 0, callbacks));
        ArrayAppend(plain.obj, value.obj);
        EXPECT_EQ(ObjGetRetainCount(value.obj), 1);
    }
    {
        ObjRef retaining(RetainingArray());
        ArrayAppend(retaining.obj, value.obj);
        EXPECT_EQ(ObjGetRetainCount(value.obj), 2);
    }
    EXPECT_EQ(ObjGetRetainCount(value.obj), 1) << "freeing the array dropped its reference";

    // Kept as a raw pointer because the test gives up its reference by hand below.
    ObjHeader* owned = Str("owned by the array");
    ObjRef holder(RetainingArray());
    ArrayAppend(holder.obj, owned);
    ObjRelease(owned);  // the array's reference is the last one; the fixture sees it freed with the array
}

TEST_F(ArrayDictTest, ArrayIndexingAndRemoval) {
    ObjRef array(RetainingArray());
    ObjRef values[] = {ObjRef(Int(0)), ObjRef(Int(1)), ObjRef(Int(2))};
    for (const ObjRef& v : values) {
        ArrayAppend(array.obj, v.obj);
    }
    EXPECT_TRUE(ArrayAppend(array.obj, nullptr)) << "an element may be null";
    EXPECT_EQ(ArrayGetValueAt(array.obj, -1), nullptr);
    EXPECT_EQ(ArrayGetValueAt(array.obj, 4), nullptr);
    // Index 3 exists and holds the null just added. The result looks the same as for an index out
    // of range, so only the count tells the two apart.
    EXPECT_EQ(ArrayGetValueAt(array.obj, 3), nullptr);

    ArrayRemoveAt(array.obj, 1);  // the array's reference passes to the caller
    EXPECT_EQ(ArrayGetCount(array.obj), 3u);
    EXPECT_EQ(ArrayGetValueAt(array.obj, 1), values[2].obj) << "later elements move down";
    // One reference is the test's and the other is the one the array handed over. The release
    // below drops that second one; without it the object would leak.
    EXPECT_EQ(ObjGetRetainCount(values[1].obj), 2);
    ObjRelease(values[1].obj);

    // Three elements are left, so 3 is the first index past the end.
    ArrayRemoveAt(array.obj, 3);
    ArrayRemoveAt(array.obj, -1);
    EXPECT_EQ(ArrayGetCount(array.obj), 3u) << "out of range: ignored";

    // Unlike ArrayRemoveAt, this drops the array's reference itself, so the count falls from 2 to
    // 1 and the caller has nothing to release.
    ArrayRemoveAndRelease(array.obj, 0);
    EXPECT_EQ(ObjGetRetainCount(values[0].obj), 1);
    EXPECT_EQ(ArrayGetCountUnlocked(array.obj), 2u);

    ObjRef notArray(Str("x"));
    // A string is no array: the call fails and must not retain the value, as the count at the end
    // confirms.
    EXPECT_FALSE(ArrayAppend(notArray.obj, values[0].obj));
    EXPECT_EQ(ArrayGetCount(notArray.obj), 0u);
    EXPECT_EQ(ArrayGetValueAt(notArray.obj, 0), nullptr);
    EXPECT_EQ(ObjGetRetainCount(values[0].obj), 1);
}

TEST_F(ArrayDictTest, ArraysAreEqualByElementPointers) {
    ObjRef s1(Str("same"));
    ObjRef s2(Str("same"));
    ObjRef a(RetainingArray());
    // This array does not retain its elements, yet it must still equal the retaining one.
    ObjRef b(ArrayCreateMutable(0, 0, nullptr));
    ObjRef c(RetainingArray());
    ArrayAppend(a.obj, s1.obj);
    ArrayAppend(b.obj, s1.obj);
    ArrayAppend(c.obj, s2.obj);
    EXPECT_TRUE(ObjEqual(a.obj, b.obj)) << "same pointers, whatever the flags";
    EXPECT_FALSE(ObjEqual(a.obj, c.obj)) << "distinct but equal strings";
    // Now the lengths differ, 1 against 2, although the first elements are the same.
    ArrayAppend(b.obj, s1.obj);
    EXPECT_FALSE(ObjEqual(a.obj, b.obj));
    ObjRef empty1(RetainingArray());
    ObjRef empty2(RetainingArray());
    EXPECT_TRUE(ObjEqual(empty1.obj, empty2.obj));
}

TEST_F(ArrayDictTest, DictionaryFindsKeysByContent) {
    ObjRef dict(RetainingDict());
    ObjRef key(Str("Quellan.TrayName"));
    ObjRef value(Str("Tray 1"));
    EXPECT_TRUE(DictAddValue(dict.obj, key.obj, value.obj));
    ObjRef probe(Str("Quellan.TrayName"));
    EXPECT_TRUE(DictContainsKey(dict.obj, probe.obj));
    EXPECT_EQ(DictGetValue(dict.obj, probe.obj), value.obj) << "another object with the same bytes finds it";
    ObjRef other(Str("Quellan.BinName"));
    EXPECT_FALSE(DictContainsKey(dict.obj, other.obj));
    EXPECT_EQ(DictGetValue(dict.obj, other.obj), nullptr);
    // The test and the dictionary hold one reference each. The lookups above added none, and
    // DictGetValue gives back a pointer the caller does not own.
    EXPECT_EQ(ObjGetRetainCount(key.obj), 2);
    EXPECT_EQ(ObjGetRetainCount(value.obj), 2);

    ObjRef value2(Str("Tray 2"));
    EXPECT_FALSE(DictAddValue(dict.obj, probe.obj, value2.obj)) << "an equal key is refused";
    EXPECT_EQ(DictGetCount(dict.obj), 1);
    EXPECT_EQ(DictGetValue(dict.obj, key.obj), value.obj);
    EXPECT_EQ(ObjGetRetainCount(value2.obj), 1);
    EXPECT_EQ(ObjGetRetainCount(probe.obj), 1);

    EXPECT_FALSE(DictAddValue(dict.obj, nullptr, value.obj)) << "no null keys";
    EXPECT_FALSE(DictAddValue(dict.obj, other.obj, nullptr)) << "no null values";
    EXPECT_EQ(DictGetCount(dict.obj), 1);
}

TEST_F(ArrayDictTest, SettingAnEqualKeyReplacesTheValueAndKeepsTheStoredKey) {
    ObjRef dict(RetainingDict());
    ObjRef key(Str("k"));
    ObjRef oldValue(Int(1));
    ObjRef newValue(Int(2));
    DictSetValue(dict.obj, key.obj, oldValue.obj);
    ObjRef sameKey(Str("k"));
    EXPECT_TRUE(DictSetValue(dict.obj, sameKey.obj, newValue.obj));
    EXPECT_EQ(DictGetCount(dict.obj), 1);
    EXPECT_EQ(ObjGetRetainCount(oldValue.obj), 1) << "the old value lost exactly the dictionary's reference";
    EXPECT_EQ(ObjGetRetainCount(newValue.obj), 2);
    EXPECT_EQ(ObjGetRetainCount(sameKey.obj), 1) << "the given key is neither stored nor retained";
    ObjHeader* keys[1] = {};
    // A null destination skips that half, so only the keys are written.
    DictGetKeysAndValues(dict.obj, keys, nullptr);
    EXPECT_EQ(keys[0], key.obj) << "the first key object stays";

    // The new reference and the dropped one cancel out, so the count stays at 2.
    EXPECT_TRUE(DictReplaceValue(dict.obj, key.obj, newValue.obj)) << "replacing a value by itself";
    EXPECT_EQ(ObjGetRetainCount(newValue.obj), 2);
    ObjRef absent(Str("absent"));
    EXPECT_FALSE(DictReplaceValue(dict.obj, absent.obj, oldValue.obj));
    EXPECT_EQ(DictGetCount(dict.obj), 1);

    // After the set and the release, the dictionary holds the only reference.
    ObjHeader* onlyHeldByDict = Int(3);
    DictSetValue(dict.obj, key.obj, onlyHeldByDict);
    ObjRelease(onlyHeldByDict);
    // The dictionary has to retain the new value before it releases the old one. In the other
    // order the count would go from 1 to 0 and the object would be freed while it is being stored.
    DictSetValue(dict.obj, key.obj, onlyHeldByDict);  // the same value again: it must survive the swap
    EXPECT_EQ(ObjGetRetainCount(onlyHeldByDict), 1);
}

TEST_F(ArrayDictTest, DictionaryCapacityAndFlags) {
    ObjRef keys[] = {ObjRef(Str("a")), ObjRef(Str("b")), ObjRef(Str("c"))};
    ObjRef value(Int(0));
    ObjRef full(RetainingDict(2));
    EXPECT_TRUE(DictAddValue(full.obj, keys[0].obj, value.obj));
    EXPECT_TRUE(DictSetValue(full.obj, keys[1].obj, value.obj));
    // The capacity limits new keys only. A refusal leaves the two stored pairs as they are, and
    // replacing a value needs no new place.
    EXPECT_FALSE(DictSetValue(full.obj, keys[2].obj, value.obj)) << "full: a new key is ignored";
    EXPECT_TRUE(DictSetValue(full.obj, keys[0].obj, value.obj)) << "full: a present key is still replaced";
    EXPECT_EQ(DictGetCount(full.obj), 2);

    ObjRef unlimited(RetainingDict());
    for (int i = 0; i < 200; ++i) {
        // The test's reference to each key ends with the loop pass; after that the dictionary's
        // own keeps the key alive.
        ObjRef k(Int(i));
        ASSERT_TRUE(DictAddValue(unlimited.obj, k.obj, value.obj));
    }
    EXPECT_EQ(DictGetCount(unlimited.obj), 200);

    // Keys and values are retained independently: without key callbacks only the value gets a
    // reference.
    ObjRef valuesOnly(DictCreateMutable(0, 0, nullptr, &kObjDictValueCallbacks));
    DictAddValue(valuesOnly.obj, keys[0].obj, value.obj);
    EXPECT_EQ(ObjGetRetainCount(keys[0].obj), 2) << "full holds it; valuesOnly does not";
    // Holds bare pointers to its key and value. It is declared after them and so destroyed first,
    // which keeps the pointers valid for its whole life.
    ObjRef plain(DictCreateMutable(0, 0, nullptr, nullptr));
    DictAddValue(plain.obj, keys[1].obj, keys[2].obj);
    EXPECT_EQ(ObjGetRetainCount(keys[2].obj), 1);
}

TEST_F(ArrayDictTest, PairsKeepTheirInsertionOrder) {
    // Keys made in one order and added in another: enumeration follows the additions, not the addresses.
    std::vector<ObjHeader*> made;
    for (const char* text : {"one", "two", "three", "four", "five"}) {
        made.push_back(Str(text));
    }
    // Positions in made, giving the stored keys four, one, five, two, three. Each value is the
    // next string made, wrapping round at the end: four maps to five, and five maps to one.
    const int order[] = {3, 0, 4, 1, 2};
    ObjRef dict(RetainingDict());
    for (int i : order) {
        DictAddValue(dict.obj, made[i], made[(i + 1) % 5]);
    }
    ObjHeader* keys[5] = {};
    ObjHeader* values[5] = {};
    DictGetKeysAndValues(dict.obj, keys, values);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(keys[i], made[order[i]]);
        EXPECT_EQ(values[i], made[(order[i] + 1) % 5]);
    }
    DictGetKeysAndValues(dict.obj, nullptr, nullptr);  // both destinations null: nothing happens

    // The string "one" was the second pair stored, so "five" moves up into place 1. It stays in
    // the dictionary as the value of "five", since removal takes out only the pair with that key.
    DictRemoveValue(dict.obj, made[0]);
    EXPECT_EQ(DictGetCount(dict.obj), 4);
    DictGetKeysAndValues(dict.obj, keys, nullptr);
    EXPECT_EQ(keys[1], made[4]) << "removal keeps the order of the rest";
    // Drops only the references the test got when making the strings; the dictionary still holds
    // its own until it is freed.
    for (ObjHeader* obj : made) {
        ObjRelease(obj);
    }
}

TEST_F(ArrayDictTest, DictionariesCompareInStoredOrder) {
    ObjRef k1(Str("k1"));
    ObjRef k1Again(Str("k1"));
    ObjRef k2(Str("k2"));
    ObjRef v1(Int(1));
    ObjRef v1Real(Real(1.0));
    ObjRef v2(Int(2));
    ObjRef a(RetainingDict());
    ObjRef b(RetainingDict());
    ObjRef reversed(RetainingDict());
    DictAddValue(a.obj, k1.obj, v1.obj);
    DictAddValue(a.obj, k2.obj, v2.obj);
    // Every part of this pair is another object than in the first dictionary: an equal string as
    // key, and the real 1.0 against the integer 1. Numbers of different kinds are equal when their
    // values are.
    DictAddValue(b.obj, k1Again.obj, v1Real.obj);
    DictAddValue(b.obj, k2.obj, v2.obj);
    DictAddValue(reversed.obj, k2.obj, v2.obj);
    DictAddValue(reversed.obj, k1.obj, v1.obj);
    EXPECT_TRUE(ObjEqual(a.obj, b.obj)) << "equal keys and values by content, in the same order";
    EXPECT_FALSE(ObjEqual(a.obj, reversed.obj)) << "the same pairs stored in another order";

    ObjRef outerA(RetainingDict());
    ObjRef outerB(RetainingDict());
    // The inner dictionaries are distinct objects, so equality has to go down into them rather
    // than compare addresses.
    DictAddValue(outerA.obj, k1.obj, a.obj);
    DictAddValue(outerB.obj, k1.obj, b.obj);
    EXPECT_TRUE(ObjEqual(outerA.obj, outerB.obj)) << "nested dictionaries compare by content";
    // The outer dictionary holds this very object and not a copy, so emptying it also changes what
    // the outer comparison sees.
    DictRemoveAllValues(b.obj);
    EXPECT_FALSE(ObjEqual(outerA.obj, outerB.obj));
    EXPECT_EQ(ObjGetRetainCount(k1Again.obj), 1) << "removing all released the keys";
}

TEST_F(ArrayDictTest, MutableCopyTakesThePairsInOrder) {
    ObjRef source(RetainingDict());
    ObjRef keys[] = {ObjRef(Str("x")), ObjRef(Str("y")), ObjRef(Str("z"))};
    ObjRef value(Int(9));
    for (const ObjRef& k : keys) {
        DictAddValue(source.obj, k.obj, value.obj);
    }
    ObjRef copy(DictCreateMutableCopy(0, 0, source.obj));
    ASSERT_NE(copy.obj, nullptr);
    EXPECT_TRUE(ObjEqual(copy.obj, source.obj));
    // One reference is the test's, three come from the source's pairs and three from the copy's.
    // The copy takes no callbacks of its own.
    EXPECT_EQ(ObjGetRetainCount(value.obj), 7) << "the copy retains as the source's flags say";
    ObjRef small(DictCreateMutableCopy(0, 2, source.obj));
    // A copy with too little room is not a failure: it holds two of the three pairs, so callers
    // that need them all must check the count.
    EXPECT_EQ(DictGetCount(small.obj), 2) << "as many pairs as the capacity takes";
    // A source that is not a dictionary gives null, not an empty copy.
    EXPECT_EQ(DictCreateMutableCopy(0, 0, value.obj), nullptr);
}

// Null or an object of another kind gives 0, null or false, and changes nothing. The string is
// passed as container, key and value at once, so its count of 1 at the end shows that no refused
// call retained it.
TEST_F(ArrayDictTest, WrongKindsAreNeutral) {
    ObjRef s(Str("s"));
    EXPECT_EQ(DictGetCount(s.obj), 0);
    EXPECT_EQ(DictGetCountUnlocked(nullptr), 0);
    EXPECT_FALSE(DictContainsKey(s.obj, s.obj));
    EXPECT_EQ(DictGetValue(nullptr, s.obj), nullptr);
    EXPECT_FALSE(DictAddValue(s.obj, s.obj, s.obj));
    EXPECT_FALSE(DictSetValue(nullptr, s.obj, s.obj));
    DictRemoveValue(s.obj, s.obj);
    DictRemoveAllValues(s.obj);
    EXPECT_EQ(ObjGetRetainCount(s.obj), 1);
}

TEST_F(ArrayDictTest, AllocationFailuresWhileGrowingLeaveNothing) {
    // Made before the walks, so that their own allocations are not among those made to fail.
    std::vector<ObjHeader*> values;
    for (int i = 0; i < 20; ++i) {
        values.push_back(Int(i));
    }
    // The body returns true only if the array was made and every addition worked, so a run with a
    // failed allocation can be told from a whole one.
    const uint64_t arrayAllocations = WalkAllocationFailures([&] {
        ObjHeader* array = RetainingArray();
        if (!array) {
            return false;
        }
        bool all = true;
        for (ObjHeader* v : values) {
            // The call stands before && so that it is made even after an earlier failure. The
            // other way round, the first failure would skip all later additions.
            all = ArrayAppend(array, v) && all;
        }
        // Reached after failed additions too: a partly filled array must still give back every
        // reference it took.
        ObjRelease(array);
        return all;
    });
    EXPECT_GE(arrayAllocations, 3u) << "the object and at least two growths";
    const uint64_t dictAllocations = WalkAllocationFailures([&] {
        ObjHeader* dict = RetainingDict();
        if (!dict) {
            return false;
        }
        bool all = true;
        for (size_t i = 0; i < values.size(); ++i) {
            // Pairs each value with its mirror, 0 with 19 and 1 with 18, so every object serves
            // once as a key and once as a value.
            all = DictSetValue(dict, values[i], values[values.size() - 1 - i]) && all;
        }
        ObjRelease(dict);
        return all;
    });
    EXPECT_GE(dictAllocations, 3u);
    ObjRef source(RetainingDict());
    for (ObjHeader* v : values) {
        // The same object is key and value, so each one gains two references here.
        DictAddValue(source.obj, v, v);
    }
    WalkAllocationFailures([&] {
        ObjHeader* copy = DictCreateMutableCopy(0, 0, source.obj);
        // A failure can show as null or as a copy with fewer pairs, so both are checked.
        const bool whole = copy && DictGetCount(copy) == 20;
        // Also reached when the copy is null, so ObjRelease has to accept null.
        ObjRelease(copy);
        return whole;
    });
    for (ObjHeader* v : values) {
        // One reference is from the list and two are from the source dictionary. Anything above 3
        // would be a reference left behind by a failed run, anything below it one released too
        // often.
        EXPECT_EQ(ObjGetRetainCount(v), 3);
        ObjRelease(v);
    }
}

}  // namespace

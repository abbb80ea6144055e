// Class items and the values inside dictionaries: the first and later keys of a class, the presets of the
// class getters, the references a read-modify-write leaves, and a class that cannot be read for want of
// memory, which must never be taken for an absent one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemsFixture.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketItems.h"
#include "plist/ValueUtil.h"

namespace {

// Tests typed values kept inside a class, which is a dictionary stored as one item of a ticket.
// Values go in through the class setters and are checked twice: as the text of the stored element
// and through the matching getter. Later tests count live objects around repeated writes and make
// allocations fail one by one, and the last one drives the dictionary accessors directly, without
// the ticket. The statuses expected are 0 for success, -9589 for a missing class or key, -9591 for
// an item or value of the wrong kind, -50 for a bad argument and -108 for lack of memory.
class ClassValuesTest : public ItemsTest {
protected:
    // The keys are made with the fixture object, before SetUp, and released with it after
    // TearDown. They are therefore alive during the whole test and do not shift an object count
    // taken inside it.
    ObjRef classKey{NewString("Quellan.TestClass")};
    ObjRef first{NewString("Quellan.First")};
    ObjRef second{NewString("Quellan.Second")};

    // Takes the value element of the class item, so the text covers all pairs in their stored
    // order.
    std::string Class() { return DescribeValue(ticket, "Quellan.TestClass"); }

    int32_t ReadSInt32(ObjHeader* key, int32_t* value) {
        return TicketGet2ClassSInt32(ticket, classKey.obj, key, value);
    }
};

TEST_F(ClassValuesTest, FirstKeyMakesTheClassAndLaterKeysJoinIt) {
    ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, 7), 0);
    // A pair shows as a key element followed by its value element. Comparing the whole text
    // therefore checks the order of the pairs as well as their contents.
    EXPECT_EQ(Class(), "dict(key(\"Quellan.First\"#6) integer(\"7\"#6))");
    // The temporary string is released at the end of this statement, so what the class stores must
    // not depend on the caller keeping its reference.
    ASSERT_EQ(TicketSet2ClassString(ticket, classKey.obj, second.obj, ObjRef(NewString("two")).obj), 0);
    EXPECT_EQ(Class(), "dict(key(\"Quellan.First\"#6) integer(\"7\"#6) key(\"Quellan.Second\"#6) string(\"two\"#7))");
    ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, 8), 0);
    EXPECT_EQ(Class(), "dict(key(\"Quellan.First\"#6) integer(\"8\"#6) key(\"Quellan.Second\"#6) string(\"two\"#7))")
        << "a key set again keeps its place and the other pairs";

    int32_t value = 0;
    EXPECT_EQ(ReadSInt32(first.obj, &value), 0);
    EXPECT_EQ(value, 8);
    ObjHeader* text = nullptr;
    ASSERT_EQ(TicketGet2ClassString(ticket, classKey.obj, second.obj, &text), 0);
    // The getter hands over a reference that the caller must release; the holder does so even if
    // the check below fails.
    ObjRef heldText(text);
    EXPECT_EQ(StringBytes(text), "two");
}

// Each output starts with a value that the expected answer would replace, such as 5, 9 or a
// non-null pointer. An output left untouched on failure would therefore show up.
TEST_F(ClassValuesTest, ClassGettersPresetWhatAMissingValueGives) {
    ObjRef absentClass(NewString("Quellan.NoClass"));
    int32_t value = 5;
    EXPECT_EQ(TicketGet2ClassSInt32(ticket, absentClass.obj, first.obj, &value), -9589);
    // As a signed number the preset 0x80000001 is -2147483647; the cast allows it to be compared
    // in its unsigned form.
    EXPECT_EQ(static_cast<uint32_t>(value), 0x80000001u);

    ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, 1), 0);
    value = 5;
    // The class exists now but the key does not, and the answer and the preset are the same as for
    // a class that is absent.
    EXPECT_EQ(ReadSInt32(second.obj, &value), -9589);
    EXPECT_EQ(static_cast<uint32_t>(value), 0x80000001u);
    TriState triState = 5;
    EXPECT_EQ(TicketGet2ClassTriBool(ticket, classKey.obj, second.obj, &triState), -9589);
    EXPECT_EQ(triState, 0x80000001u);
    // BoolTrue() is only a convenient non-null object here. The getter has to overwrite it with
    // null, so it is neither owned nor released.
    ObjHeader* object = BoolTrue();
    EXPECT_EQ(TicketGet2ClassString(ticket, classKey.obj, second.obj, &object), -9589);
    EXPECT_EQ(object, nullptr);
    object = BoolTrue();
    EXPECT_EQ(TicketGet2ClassData(ticket, classKey.obj, second.obj, &object), -9589);
    EXPECT_EQ(object, nullptr);
    object = BoolTrue();
    EXPECT_EQ(TicketGet2ClassArray(ticket, classKey.obj, second.obj, &object), -9589);
    EXPECT_EQ(object, nullptr);
    // Not a real handle, just a non-null address that the getter must clear. It must not be
    // dereferenced or disposed of.
    Handle handle = reinterpret_cast<Handle>(&value);
    uint32_t count = 9;
    EXPECT_EQ(TicketGet2ClassSInt32Array(ticket, classKey.obj, second.obj, &handle, &count), -9589);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(count, 0u);

    // A value of another kind: the integer getter writes nothing, the copies are null.
    ASSERT_EQ(TicketSet2ClassString(ticket, classKey.obj, second.obj, ObjRef(NewString("x")).obj), 0);
    value = 5;
    // Status 0 says that the key was found, not that it held a number. The 5 is gone because the
    // preset came first, and 0x80000001 is what tells the caller that no integer was read.
    EXPECT_EQ(ReadSInt32(second.obj, &value), 0);
    EXPECT_EQ(static_cast<uint32_t>(value), 0x80000001u);
    object = BoolTrue();
    EXPECT_EQ(TicketGet2ClassData(ticket, classKey.obj, second.obj, &object), 0);
    EXPECT_EQ(object, nullptr);
    // Unlike the single-value getters above, the list getter reports a value of the wrong kind as
    // an error.
    EXPECT_EQ(TicketGet2ClassSInt32Array(ticket, classKey.obj, second.obj, &handle, &count), -9591);

    // A key that is a text item, not a class.
    ObjRef plain(NewString("Quellan.Plain"));
    ASSERT_EQ(TicketSetSInt32(ticket, plain.obj, 3), 0);
    EXPECT_EQ(TicketGet2ClassSInt32(ticket, plain.obj, first.obj, &value), -9591);
    // The setter has to read the class before it can change it. If it took the failed read for an
    // absent class, it would put a new dictionary in place of the 3 stored here.
    EXPECT_EQ(TicketSet2ClassSInt32(ticket, plain.obj, first.obj, 1), -9591) << "a text item is not replaced";
}

// Five kinds are written under five keys of one class, so a single description shows how each is
// stored before the getters turn them back.
TEST_F(ClassValuesTest, EveryValueKindRoundTrips) {
    const uint8_t bytes[] = {0xDE, 0xAD};
    ObjRef data(DataCreate(ObjDefaultAllocator(), bytes, 2));
    ObjRef list(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks));
    ObjRef element(NewString("e"));
    ArrayAppend(list.obj, element.obj);
    const int32_t numbers[] = {3, -4};
    // The value the getters use as their preset can also be stored: it is written as the text
    // "FAILURE" and comes back as 0x80000001.
    const TriState triStates[] = {0x80000001u, 0x80000001u};
    ObjRef data1(NewString("Quellan.Data"));
    ObjRef list1(NewString("Quellan.List"));
    ObjRef numbers1(NewString("Quellan.Numbers"));
    ObjRef tri1(NewString("Quellan.Tri"));
    ObjRef triList(NewString("Quellan.TriList"));
    ASSERT_EQ(TicketSet2ClassData(ticket, classKey.obj, data1.obj, data.obj), 0);
    ASSERT_EQ(TicketSet2ClassArray(ticket, classKey.obj, list1.obj, list.obj), 0);
    ASSERT_EQ(TicketSet2ClassSInt32Array(ticket, classKey.obj, numbers1.obj, numbers, 2), 0);
    ASSERT_EQ(TicketSet2ClassTriBool(ticket, classKey.obj, tri1.obj, 0), 0);
    ASSERT_EQ(TicketSet2ClassTriBoolArray(ticket, classKey.obj, triList.obj, triStates, 2), 0);
    // The bytes 0xDE 0xAD appear as the hex text "DEAD". Tri-states are stored as string elements,
    // so the 0 written above shows as string "false".
    EXPECT_EQ(Class(),
              "dict(key(\"Quellan.Data\"#6) data(\"DEAD\"#6) key(\"Quellan.List\"#6) array(string(\"e\"#7)) "
              "key(\"Quellan.Numbers\"#6) array(integer(\"3\"#6) integer(\"-4\"#6)) key(\"Quellan.Tri\"#6) string(\"false\"#7) "
              "key(\"Quellan.TriList\"#6) array(string(\"FAILURE\"#7) string(\"FAILURE\"#7)))");

    ObjHeader* object = nullptr;
    ASSERT_EQ(TicketGet2ClassData(ticket, classKey.obj, data1.obj, &object), 0);
    EXPECT_EQ(DataGetLength(object), 2u);
    ObjRelease(object);
    ASSERT_EQ(TicketGet2ClassArray(ticket, classKey.obj, list1.obj, &object), 0);
    EXPECT_EQ(StringBytes(ArrayGetValueAt(object, 0)), "e");
    // The data object needs one plain release, but an array read from a class is released deep so
    // that its elements go with it.
    ArrayReleaseDeep(object);
    // 7 is not one of the states written here, so the 0 expected below can only come from the
    // getter.
    TriState triState = 7;
    ASSERT_EQ(TicketGet2ClassTriBool(ticket, classKey.obj, tri1.obj, &triState), 0);
    EXPECT_EQ(triState, 0u);
    HandleHolder values;
    uint32_t count = 0;
    ASSERT_EQ(TicketGet2ClassSInt32Array(ticket, classKey.obj, numbers1.obj, &values.handle, &count), 0);
    // ValuesOf reads the block as unsigned numbers, so -4 comes back as 0xFFFFFFFC, or 4294967292.
    EXPECT_EQ(ValuesOf(values.handle, count), (std::vector<uint32_t>{3, static_cast<uint32_t>(-4)}));
    HandleHolder tri;
    ASSERT_EQ(TicketGet2ClassTriBoolArray(ticket, classKey.obj, triList.obj, &tri.handle, &count), 0);
    EXPECT_EQ(ValuesOf(tri.handle, count), (std::vector<uint32_t>{0x80000001u, 0x80000001u}));
}

// The code passed to the setter selects the kind of placeholder: an integer code stores
// -2147483648, and the list codes store an array with one placeholder element.
TEST_F(ClassValuesTest, UnknownAnswersInsideAClass) {
    ObjRef data1(NewString("Quellan.Data"));
    ASSERT_EQ(TicketSet2ClassUnknown(ticket, classKey.obj, first.obj, kUnknownCodeSInt32), 0);
    ASSERT_EQ(TicketSet2ClassUnknown(ticket, classKey.obj, second.obj, kUnknownCodeTriStateList), 0);
    ASSERT_EQ(TicketSet2ClassUnknown(ticket, classKey.obj, data1.obj, kUnknownCodeDataList), 0);
    // Code 3 is refused, and the description below shows that the value already stored under this
    // key is left as it was.
    EXPECT_EQ(TicketSet2ClassUnknown(ticket, classKey.obj, data1.obj, 3), -50);
    EXPECT_EQ(Class(),
              "dict(key(\"Quellan.First\"#6) integer(\"-2147483648\"#6) key(\"Quellan.Second\"#6) "
              "array(string(\"UNKNOWN\"#7)) key(\"Quellan.Data\"#6) array(data(\"\"#6)))");
    int32_t value = 0;
    EXPECT_EQ(ReadSInt32(first.obj, &value), 0);
    // A stored unknown integer reads as an ordinary value with status 0. It is 0x80000000, one
    // below the preset 0x80000001 of a missing value, so the two can be told apart.
    EXPECT_EQ(value, INT32_MIN);
}

// Each write of a class reads it, changes one value and writes it back; the replaced values and the read
// dictionaries must all be freed, and the keys read from the ticket must stay the ticket's.
TEST_F(ClassValuesTest, ReadModifyWriteLeavesTheObjectCountWhereItWas) {
    const int32_t numbers[] = {1, 2, 3};
    ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, 1), 0);
    ASSERT_EQ(TicketSet2ClassSInt32Array(ticket, classKey.obj, second.obj, numbers, 3), 0);
    // The count is taken once both keys exist. The first writes add objects, while the writes in
    // the loop only replace values and must end at the same number.
    const int64_t objects = ObjLiveCount();
    for (int32_t round = 0; round < 5; ++round) {
        ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, round), 0);
        ASSERT_EQ(TicketSet2ClassSInt32Array(ticket, classKey.obj, second.obj, numbers, 3), 0);
        int32_t value = 0;
        ASSERT_EQ(ReadSInt32(first.obj, &value), 0);
        EXPECT_EQ(value, round);
        ObjHeader* dict = nullptr;
        ASSERT_EQ(TicketGetClass(ticket, classKey.obj, &dict), 0);
        // The flag goes with the reader: a dictionary from TicketGetClass is released with 1, one
        // from TicketGetClassOrNew with 0. The count below holds only if each release matches its
        // reader.
        DictReleaseDeep(dict, 1);
        ASSERT_EQ(TicketGetClassOrNew(ticket, classKey.obj, &dict), 0);
        DictReleaseDeep(dict, 0);
        EXPECT_EQ(ObjLiveCount(), objects) << "round " << round;
    }
    // The loop ran rounds 0 to 4, so the last integer written is 4.
    EXPECT_EQ(Class(), "dict(key(\"Quellan.First\"#6) integer(\"4\"#6) key(\"Quellan.Second\"#6) "
                       "array(integer(\"1\"#6) integer(\"2\"#6) integer(\"3\"#6)))");
}

// A class that holds a dictionary (and one inside that) gives back the keys of every level it was read
// with, so changing one of its values in place leaves the object count as it was.
TEST_F(ClassValuesTest, AClassHoldingDictionariesIsChangedWithoutLosingKeys) {
    ObjRef outer(DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks));
    ObjRef inner(DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks));
    ObjRef innermost(DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks));
    ObjRef innerKey(NewString("Quellan.Inner"));
    ObjRef deepKey(NewString("Quellan.Deep"));
    // The dictionary keeps its own reference to the value, as the temporary string is released at
    // the end of this line and "deepest" is still found at the end of the test. The same key is
    // used later at the top level of the class.
    DictSetValue(innermost.obj, first.obj, ObjRef(NewString("deepest")).obj);
    DictSetValue(inner.obj, deepKey.obj, innermost.obj);
    DictSetValue(inner.obj, second.obj, ObjRef(NewString("inside")).obj);
    DictSetValue(outer.obj, innerKey.obj, inner.obj);
    // The dictionary comes before the class key here, the reverse of the order in the calls that
    // set a single value.
    ASSERT_EQ(TicketSetClass(ticket, outer.obj, classKey.obj), 0);
    // Adds the top-level key before the count is taken, so that the rounds below replace a value
    // and do not add a pair.
    ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, 0), 0);

    const int64_t objects = ObjLiveCount();
    for (int32_t round = 1; round <= 5; ++round) {
        ASSERT_EQ(TicketSet2ClassSInt32(ticket, classKey.obj, first.obj, round), 0);
        EXPECT_EQ(ObjLiveCount(), objects) << "round " << round;
    }
    // Only the top-level integer changed, to 5 from the last round. The pair with the same key two
    // levels down still holds "deepest".
    EXPECT_EQ(Class(), "dict(key(\"Quellan.Inner\"#6) dict(key(\"Quellan.Deep\"#6) dict(key(\"Quellan.First\"#6) "
                       "string(\"deepest\"#7)) key(\"Quellan.Second\"#6) string(\"inside\"#7)) "
                       "key(\"Quellan.First\"#6) integer(\"5\"#6))");
}

TEST_F(ClassValuesTest, AClassThatCannotBeReadIsNeverTakenForAbsent) {
    // The lambda returns nothing, which ASSERT_EQ requires. It makes the same two pairs for every
    // fresh ticket of a walk and for the reader loop below.
    auto prepare = [&](ObjHeader* t) {
        ASSERT_EQ(TicketSet2ClassSInt32(t, classKey.obj, first.obj, 1), 0);
        ASSERT_EQ(TicketSet2ClassString(t, classKey.obj, second.obj, ObjRef(NewString("keep")).obj), 0);
    };
    ObjRef third(NewString("Quellan.Third"));
    // Adds a third key. If a failed read passed for an absent class, the write would start from an
    // empty dictionary and lose both prepared pairs. The next walks replace an existing value and
    // store an unknown list.
    WalkWriteFailures(prepare, [&](ObjHeader* t) { return TicketSet2ClassSInt32(t, classKey.obj, third.obj, 3); });
    WalkWriteFailures(prepare, [&](ObjHeader* t) { return TicketSet2ClassSInt32(t, classKey.obj, first.obj, 9); });
    WalkWriteFailures(prepare, [&](ObjHeader* t) {
        return TicketSet2ClassUnknown(t, classKey.obj, third.obj, kUnknownCodeTextList);
    });
    // Nothing is prepared, so this write has to create the class, and a run that answers -108 must
    // leave the ticket without it.
    WalkWriteFailures([](ObjHeader*) {},
                      [&](ObjHeader* t) { return TicketSet2ClassSInt32(t, classKey.obj, first.obj, 1); });

    // The reader on its own: out of memory is -108 with no dictionary, never an empty new one.
    TicketHolder source;
    prepare(source.ticket);
    // The loop has no upper limit and ends with the first run that makes fewer than n allocations.
    // One ticket serves all the runs because the call only reads it.
    for (uint64_t n = 1;; ++n) {
        ObjHeader* dict = BoolTrue();
        const uint64_t start = platform::HeapAllocationCount();
        int32_t status = 0;
        {
            // The inner scope limits the failure to the one call, so the checks and the release
            // below allocate normally.
            platform::HeapFailureScope failNth(n);
            status = TicketGetClassOrNew(source.ticket, classKey.obj, &dict);
        }
        // If a full read makes 5 allocations, run 6 counts 5, which is less than 6. No allocation
        // was made to fail in that run, so it must succeed.
        const bool complete = platform::HeapAllocationCount() - start < n;
        if (status == 0) {
            // A run may succeed although an allocation failed, but then both prepared pairs must
            // be there; a count of 0 would mean that a new dictionary was passed off as the class.
            EXPECT_EQ(DictGetCount(dict), 2) << "allocation " << n;
            DictReleaseDeep(dict, 0);
        } else {
            EXPECT_EQ(status, -108);
            EXPECT_EQ(dict, nullptr);
        }
        if (complete) {
            EXPECT_EQ(status, 0);
            break;
        }
    }
}

// The steps share one dictionary and build on each other: the values left under the first and
// second keys are the ones replaced and counted further down.
TEST_F(ClassValuesTest, DictionaryAccessors) {
    // The dictionary holds the builders' two references per value: it is released deep at the end.
    ObjHeader* d = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    const TriState failures[] = {0x80000001u, 0x80000001u, 0x80000001u};
    ASSERT_EQ(DictSetTriBoolArray(d, first.obj, failures, 3), 0);
    HandleHolder tri;
    uint32_t count = 0;
    ASSERT_EQ(DictGetTriBoolArray(d, first.obj, &tri.handle, &count), 0);
    EXPECT_EQ(ValuesOf(tri.handle, count), (std::vector<uint32_t>{0x80000001u, 0x80000001u, 0x80000001u}));
    EXPECT_EQ(DictGetCount(d), 1) << "the list stays in the dictionary";

    // Integers of a list with a text in it: the text's slot is 0.
    ObjRef mixed(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks));
    int32_t four = 4;
    ObjRef number(NumCreate(ObjDefaultAllocator(), kNumSInt32, &four));
    // The text is "4" so that a conversion would show: the list would then read as {4, 4} instead
    // of {4, 0}.
    ObjRef text(NewString("4"));
    ArrayAppend(mixed.obj, number.obj);
    ArrayAppend(mixed.obj, text.obj);
    ASSERT_EQ(DictSetArray(d, second.obj, mixed.obj), 0);
    HandleHolder numbers;
    ASSERT_EQ(DictGetSInt32Array(d, second.obj, &numbers.handle, &count), 0);
    EXPECT_EQ(ValuesOf(numbers.handle, count), (std::vector<uint32_t>{4, 0}));

    ObjHeader* copy = BoolTrue();
    EXPECT_EQ(DictGetStringCopy(d, second.obj, &copy), 0);
    EXPECT_EQ(copy, nullptr) << "a list is not a string";
    ASSERT_EQ(DictSetString(d, second.obj, text.obj), 0);
    ASSERT_EQ(DictGetStringCopy(d, second.obj, &copy), 0);
    // The copy is an object of its own, so releasing it below affects neither the test's string
    // nor the dictionary.
    EXPECT_NE(copy, text.obj);
    EXPECT_EQ(StringBytes(copy), "4");
    ObjRelease(copy);
    int32_t value = 0;
    // The class getter gave 0x80000001 for a text; this getter has no such preset for an integer,
    // and the value is 0 after the call.
    EXPECT_EQ(DictGetSInt32(d, second.obj, &value), 0);
    EXPECT_EQ(value, 0) << "a text is not read as a number";

    // Replacing a value frees it: the count of live objects stays.
    const int64_t objects = ObjLiveCount();
    // Each key is written twice: the first write replaces a value of another kind, the second one
    // of the same kind, which must not change the count.
    ASSERT_EQ(DictSetSInt32(d, second.obj, 1), 0);
    ASSERT_EQ(DictSetSInt32(d, second.obj, 2), 0);
    ASSERT_EQ(DictSetSInt32Array(d, first.obj, &four, 1), 0);
    ASSERT_EQ(DictSetSInt32Array(d, first.obj, &four, 1), 0);
    // The old list was an array with three texts, four objects; the new one is an array with one
    // number, two objects. 4 - 2 gives the difference, and the other key swaps one object for one.
    EXPECT_EQ(ObjLiveCount(), objects - 2) << "a list of one number (two objects) replaced one of three texts";
    EXPECT_EQ(DictGetSInt32(d, second.obj, &value), 0);
    EXPECT_EQ(value, 2);

    TriState triState = 0;
    ObjRef absent(NewString("Quellan.Absent"));
    // The tri-state getter does set its output for a missing key, here from 0 to 0x80000001.
    EXPECT_EQ(DictGetTriBool(d, absent.obj, &triState), -9589);
    EXPECT_EQ(triState, 0x80000001u);
    ASSERT_EQ(DictSetTriBool(d, absent.obj, 1), 0);
    EXPECT_EQ(DictGetTriBool(d, absent.obj, &triState), 0);
    EXPECT_EQ(triState, 1u);

    ObjHeader* raw = nullptr;
    EXPECT_EQ(DictGetValueChecked(d, absent.obj, &raw), 0);
    // The raw value shows the stored form of state 1, the text "true". It still belongs to the
    // dictionary, so it is not released here.
    EXPECT_EQ(StringBytes(raw), "true");
    ObjRef other(NewString("Quellan.Other"));
    EXPECT_EQ(DictGetValueChecked(d, other.obj, &raw), -9589);
    // A null key, dictionary, string or number array is answered with -50 by the accessors
    // themselves, so callers get a status to check.
    EXPECT_EQ(DictSetValueChecked(d, nullptr, raw), -50);
    EXPECT_EQ(DictSetSInt32(nullptr, first.obj, 1), -50);
    EXPECT_EQ(DictSetString(d, first.obj, nullptr), -50);
    EXPECT_EQ(DictSetSInt32Array(d, first.obj, nullptr, 2), -50);
    DictReleaseDeep(d, 0);
}

}  // namespace

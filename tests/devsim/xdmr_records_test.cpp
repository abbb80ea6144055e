// The device logs and their collection: records and the log attributes, event 94 on a new record, the
// reserved log channel and its bindings, and AcquireRecords2's batches on the callback thread with the
// faults that drop, delay, fail or cut them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DevsimFixture.h"
#include "devsim/events.h"
#include "devsim/logs.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

const uint32_t kControl[2] = {0, 0};

// A record with a single u32, 4 + 4 = 8 bytes on the wire. Tests that pass the number the record
// will get can later match a record to its content.
std::vector<devsim::IdAttribute> OneAttribute(uint32_t n) { return {{24, V::u32(n)}}; }

// Five records go into a log that holds three, so 1 and 2 drop out while the write pointer still
// reaches 5.
TEST(DevsimLogs, RecordsAreNumberedFromOneAndTheOldestGoAtCapacity) {
    const devsim::LogSpec spec{devsim::kJobLog, 3};
    devsim::Logs logs(std::span<const devsim::LogSpec>(&spec, 1));
    // Zero can stand for failure because real record numbers start at 1.
    EXPECT_EQ(logs.append(devsim::kServiceLog, OneAttribute(0)), 0u) << "no such log";
    for (uint32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(logs.append(devsim::kJobLog, OneAttribute(n)), n);
    }
    EXPECT_EQ(logs.held(devsim::kJobLog), 3u);
    EXPECT_EQ(logs.writePointer(devsim::kJobLog), 5u);
    struct Case {
        uint32_t first, number;
        uint16_t status;
        std::vector<uint32_t> numbers;
    };
    // Records 3 to 5 are held. A range running past the end is cut, 4+10 giving 4 and 5, and one
    // starting just past the end at 6 is empty but succeeds. Starting at 2, which has dropped out,
    // or at 0, which never existed, gives status 11. Asking for none from 1 succeeds although
    // record 1 is gone, so an empty request is not held to the age rule.
    const Case cases[] = {
        {3, 3, 1, {3, 4, 5}}, {4, 10, 1, {4, 5}}, {6, 2, 1, {}}, {2, 2, 11, {}}, {0, 1, 11, {}}, {1, 0, 1, {}},
    };
    for (const Case& c : cases) {
        const devsim::RecordRange range = logs.records(devsim::kJobLog, c.first, c.number);
        EXPECT_EQ(range.status, c.status) << c.first << "+" << c.number;
        std::vector<uint32_t> numbers;
        for (const devsim::ObjectValues& record : range.records) {
            // The handle of a returned entry is its record number.
            numbers.push_back(record.handle);
            ASSERT_EQ(record.attributes.size(), 1u);
            EXPECT_EQ(record.attributes[0].second.number, record.handle) << "each record keeps its own attributes";
        }
        EXPECT_EQ(numbers, c.numbers) << c.first << "+" << c.number;
    }
    // This log was not in the specification, so the lookup itself fails, unlike a range that is
    // merely empty.
    EXPECT_EQ(logs.records(devsim::kServiceLog, 1, 1).status, 8);
}

// An attribute without a wire form would have no size to count in a batch. The two totals at the
// end pin how many attributes each kind of record carries.
TEST(DevsimLogs, TypicalRecordsHaveAWireFormForEveryAttribute) {
    for (const auto& record : {devsim::ev::jobLogRecord("report.pdf", 3, 7), devsim::ev::serviceLogRecord(0x1234)}) {
        for (const auto& [id, value] : record) {
            EXPECT_TRUE(devsim::WireImage(id, value).has_value()) << id;
        }
    }
    EXPECT_EQ(devsim::ev::jobLogRecord("a").size(), 18u);
    EXPECT_EQ(devsim::ev::serviceLogRecord(1).size(), 4u);
}

// What the records callback saw, batch by batch.
struct Collected {
    // Holds copies only, because the record is released before the callback ends. The record flag
    // tells a batch with no records from a callback that came with a null record.
    struct Seen {
        uint64_t binding;
        uint16_t number;
        uint16_t status;
        bool record;
        std::vector<uint32_t> handles;
        uint32_t dataLength;
    };
    // Guards batches, which the callback thread fills while the test runs on its own thread.
    std::mutex mutex;
    std::vector<Seen> batches;

    // Receives the binding as handle and the batch number as value. It copies what the tests
    // check, gives the record back and then stores the entry under the lock.
    static void Callback(uint64_t handle, uint16_t value, void* context, uint16_t status, void* record) {
        auto* self = static_cast<Collected*>(context);
        Seen seen{handle, value, status, record != nullptr, {}, 0};
        if (const auto* records = static_cast<const XDMR_RECORDS*>(record)) {
            for (uint16_t i = 0; i < records->count; ++i) {
                seen.handles.push_back(records->records[i].handle);
                // Holds for these tests because their job logs are filled through OneAttribute().
                EXPECT_EQ(records->records[i].attributeCount, 1);
            }
            seen.dataLength = records->dataLength;
            // The callback owns the record it is handed and must give it back once, after the last
            // read from it. Otherwise the record counter the tests compare with zero would stay
            // up.
            EXPECT_EQ(XDMR_ReleaseParam(record), XDMR_OK);
        }
        std::lock_guard<std::mutex> hold(self->mutex);
        self->batches.push_back(std::move(seen));
    }
    // Returns a copy made under the lock, so the result can be compared without holding it.
    std::vector<uint16_t> statuses() {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<uint16_t> out;
        for (const Seen& seen : batches) {
            out.push_back(seen.status);
        }
        return out;
    }
};

// A test calls addLogDevice() first, starts requests with acquire(), and waits with
// flushCallbacks() before it looks at collected_.
class XdmrRecordsTest : public DevsimFixture {
protected:
    // The version-2 profile, its job log holding `records` records of one attribute each (wire size 8,
    // so 14 per record), bound over IP.
    devsim::Device& addLogDevice(uint32_t records, devsim::DeviceBuilder builder = devsim::profileV2()) {
        devsim::Device& device = net().add(builder);
        // The records are in place before the client starts. Their values run from 1 in step with
        // their numbers.
        for (uint32_t n = 1; n <= records; ++n) {
            device.appendLogRecord(devsim::kJobLog, OneAttribute(n));
        }
        startClient();
        binding_ = bindDirect(ipProtocolAddress("192.0.2.12"));
        return device;
    }

    // The defaults make a valid request. The other arguments let a test spoil one part of the call
    // at a time: the mode, the callback or the answer pointer, which has to be null.
    XDMR_STATUS acquire(uint64_t binding, uint32_t first, uint32_t number, uint32_t log = devsim::kJobLog,
                        uint32_t mode = XDMR_MODE_CALLBACK, bool withCallback = true, void* answer = nullptr) {
        XDMR_REPLY_TARGET target{};
        target.kind = XDMR_REPLY_TARGET_KIND;
        target.callback = withCallback ? reinterpret_cast<void*>(&Collected::Callback) : nullptr;
        // Batches may arrive after this function has returned, so the context is a member of the
        // fixture and not a local.
        target.context = &collected_;
        // Request and target end with this function, while the batches they ask for may still be
        // queued.
        const XDMR_ACQUIRE_RECORDS2_REQUEST request{log, 2, first, number, 3, 0, 0, 0};
        return XDMR_AcquireRecords2(mode, &target, binding, kControl, &request, answer);
    }

    // Reserves the log channel over IP and binds it: the channel binding, 0 when that fails.
    uint64_t bindChannel(XDMR_ADDRESS& channel) {
        // The reservation travels over binding_, so the device must be bound already. The answer
        // carries the address of the channel, which then needs a binding of its own.
        const XDMR_RESERVE_REQUEST request{devsim::kClassReservation, 0, devsim::kClassReservation, XDMR_ADDR_IP_RESERVED};
        XDMR_RESERVE_ANSWER answer{};
        EXPECT_EQ(XDMR_Reserve(XDMR_MODE_SYNC, nullptr, binding_, kControl, &request, &answer), XDMR_OK);
        channel = answer.address;
        return bindDirect(channel);
    }

    // Takes the address of the channel and not a binding, and goes out over binding_, so it works
    // after the channel's own binding has ended.
    XDMR_STATUS unreserve(const XDMR_ADDRESS& channel) {
        const XDMR_UNRESERVE_REQUEST request{channel};
        uint64_t answer = 0;
        return XDMR_Unreserve(XDMR_MODE_SYNC, nullptr, binding_, kControl, &request, &answer);
    }

    uint64_t binding_ = 0;
    // Shared by the acquisitions of a test, so a test that runs several clears the batches in
    // between.
    Collected collected_;
};

TEST_F(XdmrRecordsTest, ANewRecordMovesTheLogAttributesAndEmits94ToClass2012) {
    struct Events {
        // Stores the event kind followed by the three numbers of its value, which are the log, the
        // new write pointer and 0.
        static uint16_t Callback(uint64_t, void* context, XDMR_EVENT* event) {
            auto* self = static_cast<Events*>(context);
            const XDMR_VALUE* value = event->items[0].value;
            self->seen.push_back({event->items[0].kind, value->u.items[0].u.uint, value->u.items[1].u.uint,
                                  value->u.items[2].u.uint});
            // The value points into the event, so the release has to come after the copy.
            XDMR_ReleaseParam(event);
            return 1;
        }
        std::vector<std::vector<uint64_t>> seen;
    } events;
    devsim::Device& device = addLogDevice(0);
    const uint16_t kinds[] = {devsim::kEventLog};
    const XDMR_EVENT_IDS ids{1, kinds};
    XDMR_REPLY_TARGET target{};
    target.kind = XDMR_REPLY_TARGET_KIND;
    target.callback = reinterpret_cast<void*>(&Events::Callback);
    target.context = &events;
    // The subscription comes before the first append, since only records added from here on are to
    // raise an event.
    ASSERT_EQ(XDMR_SubscribeEvent(binding_, kControl, XDMR_DELIVERY_CALLBACK, devsim::kClassLogs, &ids, 0, &target),
              XDMR_OK);
    // Each append returns the number of the new record, and the write pointer in the event moves
    // with it.
    EXPECT_EQ(device.appendLogRecord(devsim::kServiceLog, devsim::ev::serviceLogRecord(5)), 1u);
    EXPECT_EQ(device.appendLogRecord(devsim::kServiceLog, devsim::ev::serviceLogRecord(6)), 2u);
    EXPECT_EQ(device.appendLogRecord(12345, OneAttribute(1)), 0u) << "no such log, no event";
    // Waits for the queued events, after which the vector can be read without a lock.
    net().flushCallbacks();
    EXPECT_EQ(events.seen, (std::vector<std::vector<uint64_t>>{{94, devsim::kServiceLog, 1, 0}, {94, devsim::kServiceLog, 2, 0}}));
    EXPECT_EQ(device.attribute(devsim::kServiceLog, devsim::kAttrLogHeld)->number, 2u);
    EXPECT_EQ(device.attribute(devsim::kServiceLog, devsim::kAttrLogWritePointer)->number, 2u);
    // The service log moved to 2 while the job log stays at 0, so each log counts for itself.
    EXPECT_EQ(device.attribute(devsim::kJobLog, devsim::kAttrLogWritePointer)->number, 0u);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// Follows a channel through its life: reserve, bind, use, unbind, bind again, unreserve. Ending a
// binding leaves the reservation standing; only Unreserve takes the channel away.
TEST_F(XdmrRecordsTest, TheReservedChannelTakesOnlyAcquireRecords2AndLivesUntilUnreserve) {
    devsim::Device& device = addLogDevice(3);
    XDMR_ADDRESS channel{};
    const uint64_t channelBinding = bindChannel(channel);
    ASSERT_NE(channelBinding, 0u);
    EXPECT_EQ(channel.bytes[0], XDMR_ADDR_IP_RESERVED);
    EXPECT_EQ(device.reservations(), 1u);
    XDMR_ADDRESS endpoint{};
    EXPECT_EQ(XDMR_GetEPAddress(channelBinding, 1, &endpoint), XDMR_OK);
    // Compares the whole address, so the binding leads to exactly the channel that was reserved.
    EXPECT_EQ(std::memcmp(&endpoint, &channel, sizeof(channel)), 0);
    const XDMR_ECHO_REQUEST echo{nullptr, 0};
    XDMR_ECHO_ANSWER echoAnswer{};
    // The same Echo is refused on the channel and accepted on the ordinary binding, so the refusal
    // comes from the channel and not from the request.
    EXPECT_EQ(XDMR_Echo(XDMR_MODE_SYNC, nullptr, channelBinding, kControl, &echo, &echoAnswer), XDMR_NOT_SUPPORTED);
    EXPECT_EQ(XDMR_Echo(XDMR_MODE_SYNC, nullptr, binding_, kControl, &echo, &echoAnswer), XDMR_OK);
    XDMR_FreeMemory(echoAnswer.data);
    EXPECT_EQ(acquire(channelBinding, 1, 3), XDMR_OK);
    net().flushCallbacks();
    // Three records fit in one batch of eight, so a single final status arrives.
    EXPECT_EQ(collected_.statuses(), std::vector<uint16_t>{XDMR_OK});
    EXPECT_EQ(XDMR_Unbind(channelBinding), XDMR_OK);
    // An ended binding is unknown, so a second Unbind is an error and not a repeated success.
    EXPECT_EQ(XDMR_Unbind(channelBinding), XDMR_BAD_ARGUMENT);

    EXPECT_EQ(device.reservations(), 1u) << "the reservation outlives its binding";
    const uint64_t again = bindDirect(channel);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(XDMR_Unbind(again), XDMR_OK);
    EXPECT_EQ(unreserve(channel), XDMR_OK);
    EXPECT_EQ(device.reservations(), 0u);
    EXPECT_EQ(bindDirect(channel), 0u) << "the channel answers only while it is reserved";
    // bindDirect() reports failure as 0, so the reason has to be read from the call log.
    EXPECT_EQ(log().last(Op::Bind)->status, XDMR_NO_RESPONSE);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// Twenty records make batches of 8, 8 and 4, with 112, 112 and 56 bytes at 14 a record. All but
// the last carry XDMR_MORE_RECORDS.
TEST_F(XdmrRecordsTest, BatchesComeInOrderOnTheCallbackThread) {
    addLogDevice(20);
    ASSERT_EQ(acquire(binding_, 1, 20), XDMR_OK);
    net().flushCallbacks();
    // An ASSERT, as the loop indexes three batches.
    ASSERT_EQ(collected_.batches.size(), 3u);
    std::vector<uint32_t> all;
    for (size_t i = 0; i < 3; ++i) {
        const Collected::Seen& seen = collected_.batches[i];
        EXPECT_EQ(seen.binding, binding_);
        // Batches are numbered from 1.
        EXPECT_EQ(seen.number, i + 1);
        EXPECT_EQ(seen.status, i < 2 ? XDMR_MORE_RECORDS : XDMR_OK);
        EXPECT_EQ(seen.dataLength, seen.handles.size() * 14);
        all.insert(all.end(), seen.handles.begin(), seen.handles.end());
    }
    EXPECT_EQ(collected_.batches[0].handles.size(), 8u) << "eight records a batch by default";
    std::vector<uint32_t> expected;
    for (uint32_t n = 1; n <= 20; ++n) {
        expected.push_back(n);
    }
    EXPECT_EQ(all, expected);
    const auto logged = log().last(Op::AcquireRecords2);
    EXPECT_EQ(logged->object, devsim::kJobLog);
    // For this operation the logged handles hold the first record and the number asked for, not a
    // list of twenty.
    EXPECT_EQ(logged->handles, (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(log().filter([](const devsim::LoggedCall& c) { return c.callbackOf == Op::AcquireRecords2; }).size(), 3u);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// Twelve records in a log of ten leave 3 to 12, and a batch takes two. So 9+3 comes as 9 and 10,
// then 11.
TEST_F(XdmrRecordsTest, RangesEmptyPastTheEndOrGone) {
    addLogDevice(12, devsim::profileV2().log(devsim::kJobLog, 10).recordsPerBatch(2));
    struct Case {
        uint32_t first, number;
        std::vector<uint16_t> statuses;
        std::vector<bool> records;
    };
    const Case cases[] = {
        {3, 0, {XDMR_OK}, {true}},                                        // empty: one batch of none
        {13, 5, {XDMR_OK}, {true}},                                       // past the newest
        {11, 5, {XDMR_OK}, {true}},                                       // cut at the write pointer: 11, 12
        {9, 3, {XDMR_MORE_RECORDS, XDMR_OK}, {true, true}},
        {2, 3, {XDMR_BAD_ARGUMENT}, {false}},                             // older than the ten held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.number);
        // Nothing is queued at this point, because the round before ended with a flush.
        collected_.batches.clear();
        // The call succeeds even for the range that is gone; that error arrives as the status of a
        // callback without a record.
        ASSERT_EQ(acquire(binding_, c.first, c.number), XDMR_OK);
        net().flushCallbacks();
        EXPECT_EQ(collected_.statuses(), c.statuses);
        std::vector<bool> records;
        for (const Collected::Seen& seen : collected_.batches) {
            records.push_back(seen.record);
        }
        EXPECT_EQ(records, c.records);
    }
    // The last row is the failed one, so its callback brought no handles.
    EXPECT_EQ(collected_.batches.back().handles, std::vector<uint32_t>{});
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// These errors come back from the call itself, in contrast to a range that is gone, which is
// reported through the callback.
TEST_F(XdmrRecordsTest, TheFrameAndTheRequestAreChecked) {
    addLogDevice(1);
    int answer = 0;
    EXPECT_EQ(acquire(binding_, 1, 1, devsim::kJobLog, XDMR_MODE_SYNC), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(acquire(binding_, 1, 1, devsim::kJobLog, XDMR_MODE_CALLBACK, false), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(acquire(binding_, 1, 1, devsim::kJobLog, XDMR_MODE_CALLBACK, true, &answer), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(acquire(binding_ + 50, 1, 1), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(acquire(binding_, 1, 1, 600), XDMR_NO_SUCH_OBJECT);
    EXPECT_EQ(XDMR_AcquireRecords2(XDMR_MODE_CALLBACK, nullptr, binding_, kControl, nullptr, nullptr), XDMR_BAD_ARGUMENT);
    net().unreachable(*net().device(0), true);
    EXPECT_EQ(acquire(binding_, 1, 1), XDMR_NO_RESPONSE);
    net().unreachable(*net().device(0), false);
    // A refused call must leave nothing queued, or the callback would fire for a request its
    // caller believes has failed.
    EXPECT_EQ(net().counters().queuedCallbacks, 0);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
    stopClient();
    EXPECT_EQ(acquire(binding_, 1, 1), XDMR_NOT_INITIALIZED);

    // A fresh net for the version 1 profile, taken after the binding was ended and the client
    // stopped.
    ASSERT_TRUE(net().reset());
    net().add(devsim::profileV1());
    startClient();
    const uint64_t v1 = bindDirect(ipProtocolAddress("192.0.2.11"));
    EXPECT_EQ(acquire(v1, 1, 1), XDMR_NOT_SUPPORTED);
    EXPECT_EQ(XDMR_Unbind(v1), XDMR_OK);
    // Covers all the calls above, as none of them was accepted.
    EXPECT_TRUE(collected_.batches.empty());
}

TEST_F(XdmrRecordsTest, FaultsDropDelayFailOrCutTheBatches) {
    devsim::Device& device = addLogDevice(20);
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::vector<uint16_t> statuses;
    };
    // Undisturbed, the request gives three batches. A fault without batch() acts from the first
    // one on. An error or a failed allocation ends the series, so an error on batch 2 means that
    // batch 3 never comes. Dropping batch 3 leaves two XDMR_MORE_RECORDS and no final status,
    // which a caller can notice only by waiting.
    const std::vector<Case> cases = {
        {"no callback", [&] { device.on(Op::AcquireRecords2).dropCallback(); }, {}},
        {"an error on batch 2", [&] { device.on(Op::AcquireRecords2).batch(2).callbackStatus(16002); },
         {XDMR_MORE_RECORDS, 16002}},
        {"an error instead of the batches", [&] { device.on(Op::AcquireRecords2).callbackStatus(XDMR_NO_RESPONSE); },
         {XDMR_NO_RESPONSE}},
        {"batch 3 dropped", [&] { device.on(Op::AcquireRecords2).batch(3).dropCallback(); },
         {XDMR_MORE_RECORDS, XDMR_MORE_RECORDS}},
        {"no memory for batch 1", [&] { net().failAlloc(1); }, {XDMR_NO_MEMORY}},
        {"no memory for batch 2", [&] { net().failAlloc(2); }, {XDMR_MORE_RECORDS, XDMR_NO_MEMORY}},
        {"a status on the call", [&] { device.on(Op::AcquireRecords2).status(16001); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        collected_.batches.clear();
        c.fault();
        const XDMR_STATUS status = acquire(binding_, 1, 20);
        // Picks out the one row in which the call itself fails. The others are accepted, and their
        // trouble shows in the callbacks or in their absence.
        EXPECT_EQ(status, std::string(c.name) == "a status on the call" ? 16001 : XDMR_OK);
        net().flushCallbacks();
        EXPECT_EQ(collected_.statuses(), c.statuses);
        // Records of dropped or failed batches have to be given back too, not just those the
        // callback released.
        EXPECT_EQ(net().counters().records, 0);
        EXPECT_EQ(net().counters().queuedCallbacks, 0);
    }
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// Covers a single late batch first and then a whole late series that is cancelled by Unbind.
TEST_F(XdmrRecordsTest, LateBatchesWaitForTheClockAndUnbindCancelsThem) {
    devsim::Device& device = addLogDevice(20);
    device.on(Op::AcquireRecords2).batch(1).lateCallback(5000);
    ASSERT_EQ(acquire(binding_, 1, 20), XDMR_OK);
    // Returns although batch 1 is still waiting: a flush delivers what is due and does not wait
    // for the clock.
    net().flushCallbacks();
    EXPECT_EQ(collected_.statuses(), (std::vector<uint16_t>{XDMR_MORE_RECORDS, XDMR_OK}));
    platform::TestClockAdvance(5000);
    net().flushCallbacks();
    // The late batch 1 brings XDMR_MORE_RECORDS after XDMR_OK was seen, so a receiver cannot take
    // XDMR_OK as proof that nothing more will come and has to go by the batch numbers.
    EXPECT_EQ(collected_.statuses(), (std::vector<uint16_t>{XDMR_MORE_RECORDS, XDMR_OK, XDMR_MORE_RECORDS}))
        << "a late batch comes even after the last one";
    EXPECT_EQ(collected_.batches.back().number, 1);

    collected_.batches.clear();
    // Without batch() the delay holds for all three batches, so all three are still queued after
    // the flush.
    device.on(Op::AcquireRecords2).lateCallback(1000);
    ASSERT_EQ(acquire(binding_, 1, 20), XDMR_OK);
    net().flushCallbacks();
    EXPECT_EQ(net().counters().queuedCallbacks, 3);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
    // Moves past the time the batches were due, which shows that they were cancelled and not
    // merely still waiting.
    platform::TestClockAdvance(1000);
    net().flushCallbacks();
    EXPECT_TRUE(collected_.batches.empty()) << "nothing of an ended binding is delivered";
    // Compares all the counters with their starting values, so anything still held or queued would
    // show.
    EXPECT_EQ(net().counters(), devsim::Counters{});
}

// Batches delivered while other threads acquire and unbind: no batch starts after the Unbind returned,
// and every record made is given back or was never made.
class XdmrRecordsThreads : public XdmrRecordsTest {};

// The members are atomic because the callback thread updates them while the test thread reads and
// sets them.
struct Watched {
    std::atomic<bool> unbound{false};
    std::atomic<int> afterUnbind{0};
    std::atomic<int> delivered{0};
    static void Callback(uint64_t, uint16_t, void* context, uint16_t, void* record) {
        auto* self = static_cast<Watched*>(context);
        // The flag is set only after Unbind has returned. A callback still running at that moment
        // could read true as well, so a count of zero also needs Unbind to wait for the one in
        // progress.
        self->afterUnbind.fetch_add(self->unbound.load() ? 1 : 0);
        self->delivered.fetch_add(1);
        // Error callbacks come without a record, so there may be nothing to release.
        if (record) {
            XDMR_ReleaseParam(record);
        }
    }
};

TEST_F(XdmrRecordsThreads, UnbindRacingTheBatchesEndsThemExactly) {
    // One record a batch turns each accepted call into 200 callbacks, which keeps the queue busy
    // while Unbind runs.
    addLogDevice(200, devsim::profileV2().recordsPerBatch(1));
    Watched watched;
    XDMR_REPLY_TARGET target{};
    target.kind = XDMR_REPLY_TARGET_KIND;
    target.callback = reinterpret_cast<void*>(&Watched::Callback);
    target.context = &watched;
    const XDMR_ACQUIRE_RECORDS2_REQUEST request{devsim::kJobLog, 2, 1, 200, 3, 0, 0, 0};
    std::atomic<int> unexpected{0};
    std::thread acquirer([&] {
        for (int i = 0; i < 20; ++i) {
            const XDMR_STATUS status = XDMR_AcquireRecords2(XDMR_MODE_CALLBACK, &target, binding_, kControl, &request, nullptr);
            // Calls made before the Unbind are accepted and those after it find the binding
            // unknown; both are expected. Others are counted here and checked on the test thread
            // after the join.
            unexpected.fetch_add(status == XDMR_OK || status == XDMR_BAD_ARGUMENT ? 0 : 1);
        }
    });
    // Waits for the first delivery, so that Unbind meets batches on their way and not an idle
    // binding.
    while (watched.delivered.load() == 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
    watched.unbound.store(true);
    // The thread is joined before the flush, so no new request can queue batches afterwards and
    // the counters below have settled. Both also have to finish before the locals they point to go
    // away.
    acquirer.join();
    net().flushCallbacks();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(watched.afterUnbind.load(), 0) << "a batch started after its binding ended";
    EXPECT_EQ(net().counters(), devsim::Counters{});
}

}  // namespace

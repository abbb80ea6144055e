// Record collection over the simulated device: a version-2 device with its job log, the log channel
// reserved over a binding of the device and bound at the address the reservation gives, and the
// collection run on a thread of its own, so that a test can move the test clock to its deadline.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "CompositeFixture.h"
#include "devsim/logs.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/timeclock.h"

namespace composite {

class RecordsTest : public CompositeTest {
protected:
    struct Channel {
        XdmrProtocolAddress address{};
        uint64_t binding = 0;
    };

    // Puts a new device in place whose batches carry perBatch records.
    void useBatches(unsigned perBatch) {
        ASSERT_TRUE(net().reset());
        devsim::DeviceBuilder builder = Device();
        builder.recordsPerBatch(perBatch);
        device_ = &net().add(builder);
    }

    // Puts count job-log records on the device, numbered from 1.
    void addRecords(uint32_t count) {
        for (uint32_t i = 1; i <= count; ++i) {
            dev().appendLogRecord(devsim::kJobLog, devsim::ev::jobLogRecord("job", i, i));
        }
    }

    // Reserves the log channel over the session's binding and binds the address it answers.
    Channel reserve(Session& session) {
        XdmrWrapReserveRequest request{devsim::kClassLogs, 0, devsim::kClassLogs, 0};
        XdmrWrapReserveAnswer answer{};
        Channel channel;
        EXPECT_EQ(xdmrWrapReserve(session.get(), kControl, &request, &answer), kXdmrSuccess);
        channel.address = answer.address;
        EXPECT_EQ(bindChannel(channel), kXdmrSuccess);
        return channel;
    }
    // Binds the channel's address again (a collection leaves it unbound).
    static XdmrStatus bindChannel(Channel& channel) {
        XdmrProtocolAddress bound = channel.address;
        return xdmrWrapBind(nullptr, &bound, nullptr, &channel.binding);
    }
    void unreserve(Session& session, const Channel& channel) {
        XDMR_UNRESERVE_REQUEST request{channel.address};
        uint32_t answer[2] = {};
        EXPECT_EQ(xdmrWrapUnreserve(session.session.binding, kControl, &request, answer), kXdmrSuccess);
    }

    // One collection: its status, record count and the record ids of its answer (the block freed).
    struct Collected {
        XdmrStatus status = 0;
        uint16_t count = 0;
        std::vector<uint32_t> ids;
        bool blockLeft = false;
    };
    static Collected Collect(const Channel& channel, uint32_t first, uint32_t number,
                             uint32_t log = devsim::kJobLog) {
        XdmrWrapAcquireRecords2Request request{};
        request.log = log;
        request.two = 2;
        request.first = first;
        request.number = number;
        request.three = 3;
        XdmrWrapCountedAnswer answer{};
        Collected run;
        run.status = xdmrWrapAcquireRecords2(&channel.address, channel.binding, kControl, &request, &answer);
        run.count = answer.count;
        run.blockLeft = answer.block != nullptr;
        run.ids = RecordIds(answer.read, answer.length);
        xdmrWrapFree(answer.block);
        return run;
    }

    // The record ids of an answer: per record its u32 id, then its attribute list (u16 count, then per
    // attribute u16 id, u16 length and the value).
    static std::vector<uint32_t> RecordIds(const uint8_t* bytes, uint16_t length) {
        std::vector<uint32_t> ids;
        Reader read(bytes, length);
        while (bytes && !read.done() && read.ok()) {
            ids.push_back(read.u32());
            const uint16_t count = read.u16();
            for (uint16_t i = 0; i < count && read.ok(); ++i) {
                read.u16();
                const uint16_t n = read.u16();
                for (uint16_t b = 0; b < n; ++b) {
                    read.u8();
                }
            }
        }
        EXPECT_TRUE(read.ok()) << "the answer's records end inside it";
        return ids;
    }

    // A collection on a thread of its own, until that thread's wait is pending on the test clock (the
    // client's callback thread may be waiting on the clock too).
    class Pending {
    public:
        Pending(const Channel& channel, uint32_t first, uint32_t number)
            : thread_([this, channel, first, number] {
                  threadId_.store(platform::CurrentThreadId());
                  run_ = Collect(channel, first, number);
              }) {
            for (int i = 0; i < 10000 && Deadline() == 0; ++i) {
                platform::SleepMs(1);
            }
            EXPECT_NE(Deadline(), 0u) << "the collection does not wait";
        }
        ~Pending() {
            if (thread_.joinable()) {
                thread_.join();
            }
        }
        // The virtual time at which the collection's wait ends; 0 while it does not wait.
        uint64_t Deadline() const {
            platform::ClockWaiter waiters[8] = {};
            const size_t count = std::min<size_t>(platform::TestClockWaiters(waiters, 8), 8);
            for (size_t i = 0; i < count; ++i) {
                if (threadId_.load() != 0 && waiters[i].threadId == threadId_.load()) {
                    return waiters[i].deadlineMs;
                }
            }
            return 0;
        }
        Collected Finish() {
            thread_.join();
            return run_;
        }

    private:
        std::atomic<uint64_t> threadId_{0};
        Collected run_;
        std::thread thread_;
    };

    static std::vector<uint32_t> Numbers(uint32_t first, uint32_t count) {
        std::vector<uint32_t> numbers;
        for (uint32_t i = 0; i < count; ++i) {
            numbers.push_back(first + i);
        }
        return numbers;
    }
};

}  // namespace composite

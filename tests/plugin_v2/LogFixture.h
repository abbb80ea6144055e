// Version-2 sessions that read the device's logs through the exports: a device with job-log and
// service-call-log records, the log requests a host sends, what a test reads back from the class items,
// and the proof that a request left the log channel released.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Xdmr2Fixture.h"
#include "devsim/logs.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/timeclock.h"
#include "plist/ClassValues.h"
#include "plist/DictObject.h"
#include "plist/StringObject.h"
#include "plist/ValueUtil.h"

class Xdmr2LogTest : public Xdmr2Test {
protected:
    static constexpr const char* kJobNumbers = "Quellan.JobLogRecordNumber";
    static constexpr const char* kServiceNumbers = "Quellan.ServiceCallLogRecordNumber";

    void SetUp() override {
        Xdmr2Test::SetUp();
        platform::TestClockSetZone(540);
    }

    // A version-2 device (profileV2, changed by shape) and an open session to it.
    KRV_HANDLE OpenV2(const std::function<void(devsim::DeviceBuilder&)>& shape = nullptr) {
        devsim::DeviceBuilder builder = devsim::profileV2();
        if (shape) {
            shape(builder);
        }
        device_ = &net().add(builder);
        return OpenPrinter(kV2Printer);
    }
    devsim::Device& device() { return *device_; }

    // Appends count typical job-log records ("job1" ... with their number as impressions and identifier),
    // and count service-call records (code id 100 + number).
    void AddJobRecords(uint32_t count) {
        for (uint32_t i = 1; i <= count; ++i) {
            device().appendLogRecord(devsim::kJobLog, devsim::ev::jobLogRecord("job" + std::to_string(i), i, i));
        }
    }
    void AddServiceRecords(uint32_t count) {
        for (uint32_t i = 1; i <= count; ++i) {
            device().appendLogRecord(devsim::kServiceLog, devsim::ev::serviceLogRecord(100 + i));
        }
    }

    // A log request: the record-number keys (empty arrays), the write pointer and the count (left out
    // when negative).
    KRV_TICKET LogRequest(std::vector<const char*> numberKeys, int32_t end, int32_t count) {
        KRV_TICKET request = NewTicket();
        for (const char* key : numberKeys) {
            SetSInt32List(request, key, {});
        }
        if (end >= 0) {
            SetSInt32(request, "Quellan.JobLogRecordWritePointer", end);
        }
        if (count >= 0) {
            SetSInt32(request, "Quellan.LogRequireCount", count);
        }
        return request;
    }
    // One GetInfo into a new answer (in *answer): its status; the request log cleared first.
    KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminGetInfo(handle, request, *answer);
    }

    // The keys of a class item in their stored order; empty when the answer has no such class item.
    static std::vector<std::string> ClassKeys(KRV_TICKET answer, const std::string& classKey) {
        std::vector<std::string> keys;
        ObjHeader* classString = StrCreateWithCString(ObjDefaultAllocator(), classKey.c_str(), StrSystemEncoding());
        ObjHeader* dict = nullptr;
        if (classString && TicketGetClass(static_cast<ObjHeader*>(answer), classString, &dict) == 0 && dict) {
            std::vector<ObjHeader*> stored(static_cast<size_t>(DictGetCount(dict)));
            DictGetKeysAndValues(dict, stored.data(), nullptr);
            for (ObjHeader* key : stored) {
                char text[128] = {};
                StrGetCString(key, text, sizeof text, StrSystemEncoding());
                keys.emplace_back(text);
            }
        }
        if (dict) {
            DictReleaseDeep(dict, 1);
        }
        if (classString) {
            ObjRelease(classString);
        }
        return keys;
    }
    // The class items of a prefix ("JobLog-", "SVCLog-") in the answer, in the answer's order.
    static std::vector<std::string> ClassItems(KRV_TICKET answer, const std::string& prefix) {
        std::vector<std::string> items;
        const std::string described = DescribeTicket(answer);
        for (size_t at = described.find(prefix); at != std::string::npos; at = described.find(prefix, at + 1)) {
            size_t end = at + prefix.size();
            while (end < described.size() && described[end] >= '0' && described[end] <= '9') {
                ++end;
            }
            // The description names an item's key twice: count it once.
            const std::string item = described.substr(at, end - at);
            if (items.empty() || items.back() != item) {
                items.push_back(item);
            }
        }
        return items;
    }

    // The records asked of the device, as {first, number} per AcquireRecords2.
    static std::vector<std::vector<uint32_t>> Attempts() {
        std::vector<std::vector<uint32_t>> attempts;
        for (const devsim::LoggedCall& call :
             log().filter([](const devsim::LoggedCall& c) { return c.op == devsim::Op::AcquireRecords2; })) {
            attempts.push_back(call.handles);
        }
        return attempts;
    }

    // The channel is released: no reservation, and no binding but the sessions' own.
    void ExpectChannelReleased(int64_t sessions = 1) {
        EXPECT_EQ(device().reservations(), 0u) << "the log channel is still reserved";
        EXPECT_EQ(net().counters().bindings, sessions) << "a channel binding is left";
    }

    // A GetInfo on a thread of its own, until that thread waits on the test clock.
    class Pending {
    public:
        Pending(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer)
            : thread_([this, handle, request, answer] {
                  threadId_.store(platform::CurrentThreadId());
                  result_.store(KRV_AdminGetInfo(handle, request, answer));
              }) {
            for (int i = 0; i < 10000 && Deadline() == 0; ++i) {
                platform::SleepMs(1);
            }
            EXPECT_NE(Deadline(), 0u) << "the request does not wait";
        }
        ~Pending() {
            if (thread_.joinable()) {
                thread_.join();
            }
        }
        // The virtual time at which the thread's wait ends; 0 while it does not wait.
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
        KRV_STATUS Finish() {
            thread_.join();
            return result_.load();
        }

    private:
        std::atomic<uint64_t> threadId_{0};
        std::atomic<KRV_STATUS> result_{-99};
        std::thread thread_;
    };

private:
    devsim::Device* device_ = nullptr;
};

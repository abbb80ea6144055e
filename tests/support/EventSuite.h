// What the event suites of both plug-ins share (their events, allocation-failure walks and threads): the
// constant strings each plug-in's event layer makes once for the process, the host callbacks that count
// the tickets delivered and the job and component events among them, the event request, a control
// operation, the requests the device was sent, the test clock's ticks, and a session opened over IPX.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "AdminSessionFixture.h"
#include "SearchRun.h"
#include "devsim/network.h"
#include "plist/ObjRuntime.h"
#include "platform/timeclock.h"

// The keys and the ticket type each plug-in's event layer reads and writes.
inline constexpr const char* kV1EventStrings[] = {
    "Quellan.AppendJobStateEvent",   "Quellan.AppendComponentStateEvent", "Quellan.AppendStoreJobStateEvent",
    "Quellan.AppendJobCompleteEvent", "Quellan.AppendJobWarningEvent",     "com.apple.print.JobTicket",
    "UNKNOWN",                        "Quellan.EventAvailableSecStr",      "Quellan.EventReregistSec",
    "Quellan.StoreJobList",           "Quellan.FileBoxHandle",             "Quellan.FileBoxPassword",
    "Quellan.FileBoxNumber"};
inline constexpr const char* kV2EventStrings[] = {
    "Quellan.AppendJobStateEvent", "Quellan.AppendComponentStateEvent", "Quellan.AppendStoreJobStateEvent",
    "Quellan.RefreshViewEvent",    "Quellan.AppendJobLogEvent",         "Quellan.AppendSVCLogEvent",
    "com.apple.print.JobTicket",   "UNKNOWN"};

// The pieces over a plug-in's session fixture Base.
template <class Base>
class EventSuite : public Base {
protected:
    // The plug-ins' tick: 16 ms of the test clock.
    static constexpr uint64_t kTickMs = 16;

    // The tickets delivered and those among them that report a job or a component change, counted on
    // whatever thread delivers them.
    struct Reports {
        std::atomic<int> tickets{0};
        std::atomic<int> component{0};
        std::atomic<int> jobs{0};
    };

    // Base's suite set-up, then the event layer's keys made as constant strings, so that they live for the
    // process before any count.
    static void SetUpEventSuite(std::span<const char* const> strings) {
        Base::SetUpTestSuite();
        for (const char* key : strings) {
            ObjConstString(key);
        }
    }
    // Counts the tickets delivered into the int at user; reads nothing, so that it allocates nothing of
    // its own.
    static KRV_STATUS Count(void* user, KRV_TICKET) {
        ++*static_cast<int*>(user);
        return 0;
    }
    // Counts into the Reports at user each ticket, and whether it carries the job or the component event.
    static KRV_STATUS CountReports(void* user, KRV_TICKET ticket) {
        auto* reports = static_cast<Reports*>(user);
        reports->tickets.fetch_add(1);
        if (Base::AnswerText(ticket, "Quellan.AppendComponentStateEvent") == "UNKNOWN") {
            reports->component.fetch_add(1);
        }
        if (Base::AnswerText(ticket, "Quellan.AppendJobStateEvent") == "UNKNOWN") {
            reports->jobs.fetch_add(1);
        }
        return 0;
    }

    // The event keys a ticket carries, as a host's callback sees them: each of unknownKeys whose item is
    // "UNKNOWN", then each of numberKeys with an SInt32 item as "key=value", in the tables' order.
    static std::vector<std::string> EventKeysOf(KRV_TICKET ticket, std::span<const char* const> unknownKeys,
                                                std::span<const char* const> numberKeys = {}) {
        std::vector<std::string> keys;
        for (const char* key : unknownKeys) {
            if (Base::AnswerText(ticket, key) == "UNKNOWN") {
                keys.push_back(key);
            }
        }
        for (const char* key : numberKeys) {
            if (const std::optional<int32_t> value = Base::AnswerSInt32(ticket, key)) {
                keys.push_back(std::string(key) + "=" + std::to_string(*value));
            }
        }
        return keys;
    }
    // Sets CountReports as the callback of an event request of the job and the component events (60
    // ticks each), into *request, and runs the first polls before the counts start from 0.
    void CountReportsFrom(KRV_HANDLE handle, Reports* reports, KRV_TICKET* request) {
        *request = this->NewTicket();
        Base::SetSInt32(*request, "Quellan.AppendJobStateEvent", 60);
        Base::SetSInt32(*request, "Quellan.AppendComponentStateEvent", 60);
        ASSERT_EQ(KRV_AdminSetEventCallBack(handle, *request, CountReports, reports), 0);
        ASSERT_EQ(KRV_AdminIdleProc(handle), 0);
        reports->tickets = 0;
        reports->component = 0;
        reports->jobs = 0;
    }

    // The event request of the keys with their SInt32 values, then the text keys.
    KRV_TICKET EventRequest(std::vector<std::pair<const char*, int32_t>> numbers,
                            std::vector<std::pair<const char*, const char*>> texts = {}) {
        KRV_TICKET ticket = this->NewTicket();
        for (const auto& [key, value] : numbers) {
            Base::SetSInt32(ticket, key, value);
        }
        for (const auto& [key, text] : texts) {
            Base::SetText(ticket, key, text);
        }
        return ticket;
    }
    // The requests made, without the endpoint queries and callbacks.
    static std::vector<devsim::Op> Requests() {
        std::vector<devsim::Op> ops;
        for (const devsim::Op op : Base::log().ops()) {
            if (op != devsim::Op::Callback) {
                ops.push_back(op);
            }
        }
        return ops;
    }
    // One control operation through ControlInfo, which must succeed.
    void Control(KRV_HANDLE handle, const char* key, int32_t value) {
        KRV_TICKET request = this->NewTicket();
        Base::SetSInt32(request, key, value);
        EXPECT_EQ(KRV_AdminControlInfo(handle, request, this->NewTicket()), 0) << key;
    }
    // Moves the test clock on by ticks of the plug-ins.
    static void Advance(uint64_t ticks) { platform::TestClockAdvance(ticks * kTickMs); }

    // The first printer of a NetWare search for "SimPrinter" opened into *handle, which must be bound over
    // IPX; the search's list in *list, which the caller disposes after the close.
    void OpenOverIpx(KRV_PRINTERLIST* list, KRV_HANDLE* handle) {
        ASSERT_EQ(SearchOnClock("NetWare", "SimPrinter", list), 0);
        ASSERT_GE(KRV_PrinterListGetCount(*list), 1u);
        char name[1025] = {};
        PrinterAddress* address = nullptr;
        ASSERT_EQ(KRV_PrinterListGetAddress(*list, 0, name, &address), 0);
        ASSERT_EQ(Base::Open(address, handle), 0) << name;
        ASSERT_TRUE(Base::log().last(devsim::Op::Bind).has_value());
        EXPECT_EQ(Base::log().last(devsim::Op::Bind)->addressType(), 3) << "bound over IPX";
    }
};

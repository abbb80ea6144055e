// The fixture of the version-2 job-list and calibration-list tests: requests that name columns in a
// list key's class item, the answers' data columns, and the requests the device was sent.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Xdmr2Fixture.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"

// One column to ask for: its key inside the class item and the type code of the unknown value put
// there. The key is a bare pointer, so it must outlive the ask; the lists below use string
// literals.
struct ColumnAsk {
    const char* key;
    UnknownTypeCode code;
};

// A test builds a request with AskColumns, sends it with GetInfo, then reads the answer's columns
// and checks through Calls or ObjectReads what the device was asked. The log holds the latest
// GetInfo alone, so it must be read before the next one.
class V2JobListsTest : public Xdmr2Test {
protected:
    static constexpr const char* kJobList = "Quellan.JobList";
    static constexpr const char* kJobListNotComm = "Quellan.JobListNotComm";
    static constexpr const char* kJobAttrFromPrn = "Quellan.JobAttrFromPrn";
    static constexpr const char* kCalibration = "Quellan.CalibrationHandleList";

    // The value kinds of the class items made once for the process, before any count.
    static void SetUpTestSuite() {
        Xdmr2Test::SetUpTestSuite();
        WarmClassUnknowns({kUnknownCodeTextList, kUnknownCodeSInt32List, kUnknownCodeDataList});
    }
    // All the columns go under the one class key, in the order given; an empty list gives a ticket
    // with no class item.
    KRV_TICKET AskColumns(const char* key, const std::vector<ColumnAsk>& columns) {
        KRV_TICKET ticket = NewTicket();
        for (const ColumnAsk& column : columns) {
            SetClassUnknown(ticket, key, column.key, column.code);
        }
        return ticket;
    }
    // *answer is a new ticket whatever status comes back, so a failed request can be inspected
    // too. A ticket the caller already had in *answer is overwritten, not disposed of.
    KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        // Cleared just before the request, so setup traffic such as opening the session does not
        // count.
        log().clear();
        return KRV_AdminGetInfo(handle, request, *answer);
    }
    // The requests of the op since the log was cleared.
    static std::vector<devsim::LoggedCall> Calls(devsim::Op op) {
        return log().filter([op](const devsim::LoggedCall& call) { return call.op == op; });
    }
    // The Get2 requests of objects, not of the class objects the capability masks are read from.
    static std::vector<devsim::LoggedCall> ObjectReads() {
        // The first handle decides: 0x10000 is counted, 0xFFFF is not. The empty check must come
        // before handles[0] is read.
        return log().filter([](const devsim::LoggedCall& call) {
            return call.op == devsim::Op::Get2 && !call.handles.empty() && call.handles[0] >= 0x10000;
        });
    }
    // A class item's data column, one string of bytes per element.
    static std::optional<std::vector<std::string>> AnswerClassDataList(KRV_TICKET ticket, const char* classKey,
                                                                       const char* key) {
        // No value means the column is missing or an element could not be read; an empty vector
        // means the column is there with no elements.
        KRV_ARRAY array = nullptr;
        if (KRV_TicketGet2ClassArray(ticket, classKey, key, &array) != 0) {
            return std::nullopt;
        }
        std::vector<std::string> values;
        for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
            int32_t size = 0;
            // The first call passes no buffer and asks for the size alone; the second fills a
            // string of that size. An element of 8 bytes gives size 8, then 8 bytes copied. A size
            // of 0 or less becomes an empty string without a second call.
            KRV_ArrayGetData(array, i, nullptr, &size);
            std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
            if (size > 0 && KRV_ArrayGetData(array, i, bytes.data(), &size) != 0) {
                // The array is the caller's to dispose of once it has been fetched, so this early
                // way out releases it as the normal end does.
                KRV_ArrayDispose(array);
                return std::nullopt;
            }
            values.push_back(bytes);
        }
        KRV_ArrayDispose(array);
        return values;
    }
};

// Every job, binder and document column.
inline const std::vector<ColumnAsk>& EveryJobColumn() {
    // Built at the first call and shared from then on; the function is inline, so every source
    // file that includes the header gets the same vector. JobHandleCount is the one single number,
    // the rest are lists with one element per row.
    static const std::vector<ColumnAsk> columns = {
        {"JobHandleCount", kUnknownCodeSInt32},       {"JobHandle", kUnknownCodeSInt32List},
        {"JobName", kUnknownCodeTextList},            {"JobNameByData", kUnknownCodeDataList},
        {"JobOwner", kUnknownCodeTextList},           {"JobOwnerByData", kUnknownCodeDataList},
        {"JobStatus", kUnknownCodeSInt32List},        {"JobReason", kUnknownCodeSInt32List},
        {"JobPrevStatus", kUnknownCodeSInt32List},    {"ImpressionCount", kUnknownCodeSInt32List},
        {"CompleteImpressionCount", kUnknownCodeSInt32List}, {"JobDataSize", kUnknownCodeSInt32List},
        {"JobTime", kUnknownCodeTextList},            {"JobTimeData", kUnknownCodeDataList},
        {"JobNumberOnClient", kUnknownCodeTextList},  {"ClientJobIDData", kUnknownCodeDataList},
        {"BinderHandle", kUnknownCodeSInt32List},     {"BinderCopy", kUnknownCodeSInt32List},
        {"BinderOutput", kUnknownCodeSInt32List},     {"DocumentHandle", kUnknownCodeSInt32List},
        {"DocumentCopy", kUnknownCodeSInt32List},
    };
    return columns;
}

// Every calibration column.
inline const std::vector<ColumnAsk>& EveryCalibrationColumn() {
    // The count is again a single number. The time stamp and the eight DHalf columns are data
    // lists, the kind AnswerClassDataList reads; the other four are number lists.
    static const std::vector<ColumnAsk> columns = {
        {"CalibrationHandleCount", kUnknownCodeSInt32},
        {"CalibrationHandle", kUnknownCodeSInt32List},
        {"CalibrationDataSize", kUnknownCodeSInt32List},
        {"CalibrationTimeStamp", kUnknownCodeDataList},
        {"CalibrationCharacteristic", kUnknownCodeSInt32List},
        {"CalibrationHalftoneType", kUnknownCodeSInt32List},
        {"CalibrationCyanDHalf", kUnknownCodeDataList},
        {"CalibrationMagentaDHalf", kUnknownCodeDataList},
        {"CalibrationYellowDHalf", kUnknownCodeDataList},
        {"CalibrationBlackDHalf", kUnknownCodeDataList},
        {"CalibrationCyanDHalfLite", kUnknownCodeDataList},
        {"CalibrationMagentaDHalfLite", kUnknownCodeDataList},
        {"CalibrationYellowDHalfLite", kUnknownCodeDataList},
        {"CalibrationBlackDHalfLite", kUnknownCodeDataList},
    };
    return columns;
}

// The logs of a version-2 device: the job log (500001) and the service-call log (500002), each a
// capacity and records numbered from 1, the newest number being the write pointer. A record is an
// attribute list. AcquireRecords2 reads ranges of them; the builders make typical records.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "devsim/value.h"

namespace devsim {

inline constexpr uint32_t kJobLog = 500001;
inline constexpr uint32_t kServiceLog = 500002;
// The log's attributes: the number of records held (at most the capacity) and the write pointer.
inline constexpr uint16_t kAttrLogHeld = 11510;
inline constexpr uint16_t kAttrLogWritePointer = 11512;
// The class whose subscribers hear of new records (event 94).
inline constexpr uint32_t kClassLogs = 2012;
inline constexpr uint16_t kEventLog = 94;
// Records per AcquireRecords2 batch unless the builder says otherwise.
inline constexpr unsigned kDefaultRecordsPerBatch = 8;

struct LogSpec {
    uint32_t object = 0;
    uint32_t capacity = 0;
};

// What a range of records gives: 1 and the records (handle = record number), 8 for no such log, 11 when
// the range starts before the oldest record held.
struct RecordRange {
    uint16_t status = 1;
    std::vector<ObjectValues> records;
};

class Logs {
public:
    explicit Logs(std::span<const LogSpec> specs);

    // Appends a record: its number (the new write pointer), 0 when there is no such log. The oldest
    // record goes once the log holds its capacity.
    uint32_t append(uint32_t log, std::vector<IdAttribute> attributes);
    uint32_t held(uint32_t log) const;
    uint32_t writePointer(uint32_t log) const;
    // The records first .. first + number - 1 that exist; those beyond the write pointer are left out, so
    // a range past it (or of number 0) is empty.
    RecordRange records(uint32_t log, uint32_t first, uint32_t number) const;

private:
    struct Log {
        uint32_t object = 0;
        uint32_t capacity = 0;
        uint32_t writePointer = 0;
        std::deque<std::vector<IdAttribute>> records;  // oldest first
    };
    const Log* find(uint32_t log) const;

    mutable std::mutex mutex_;
    std::vector<Log> logs_;
};

namespace ev {
// A job-log record with every attribute the job log carries: record time and format (6001), read mark
// (6003), the job's name (4), detail name (279), owner (6), client job identifier (280), the submission,
// processing and completion times (9, 29, 30), user (20), completion state (6004), identifier (24),
// resource totals and details (6011, 6012), medium (2029), completed impressions (277), ink use (6020)
// and ink density (320).
std::vector<IdAttribute> jobLogRecord(std::string_view jobName, uint32_t impressions = 1, uint32_t identifier = 1);
// A service-call record: record and revert times with state and format (6002), the object (23), resource
// totals (6011) and the code (6015).
std::vector<IdAttribute> serviceLogRecord(uint32_t codeId, uint8_t state = 1);
}  // namespace ev

}  // namespace devsim

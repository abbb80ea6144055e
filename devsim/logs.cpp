// The device logs and the typical records tests append to them.
#include "devsim/logs.h"

#include <algorithm>

#include "devsim/events.h"

namespace devsim {

// Keeps a bounded run of numbered records per log and builds sample records to put in them. The
// constructor fixes the set of logs and their capacities, with no records and write pointers at 0.
// Record numbers are not stored: they follow from the write pointer and the count held, so
// append() must change both under the same lock that the readers take.
Logs::Logs(std::span<const LogSpec> specs) {
    for (const LogSpec& spec : specs) {
        Log log;
        log.object = spec.object;
        log.capacity = spec.capacity;
        logs_.push_back(std::move(log));
    }
}

// The caller must hold mutex_, also for as long as it uses the returned pointer.
const Logs::Log* Logs::find(uint32_t log) const {
    const auto found = std::find_if(logs_.begin(), logs_.end(), [log](const Log& l) { return l.object == log; });
    return found == logs_.end() ? nullptr : &*found;
}

uint32_t Logs::append(uint32_t log, std::vector<IdAttribute> attributes) {
    std::lock_guard<std::mutex> hold(mutex_);
    Log* found = const_cast<Log*>(find(log));
    if (!found) {
        return 0;
    }
    found->records.push_back(std::move(attributes));
    // Trimming drops old records but never lowers the write pointer. With capacity 3, the fourth
    // append leaves records 2 to 4 and returns 4. With capacity 0 nothing is kept, yet the numbers
    // still rise.
    while (found->records.size() > found->capacity) {
        found->records.pop_front();
    }
    return ++found->writePointer;
}

uint32_t Logs::held(uint32_t log) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const Log* found = find(log);
    return found ? static_cast<uint32_t>(found->records.size()) : 0;
}

uint32_t Logs::writePointer(uint32_t log) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const Log* found = find(log);
    return found ? found->writePointer : 0;
}

RecordRange Logs::records(uint32_t log, uint32_t first, uint32_t number) const {
    constexpr uint16_t kNoSuchObject = 8;
    constexpr uint16_t kGone = 11;
    std::lock_guard<std::mutex> hold(mutex_);
    RecordRange range;
    const Log* found = find(log);
    if (!found) {
        range.status = kNoSuchObject;
        return range;
    }
    // Tested before the age check, so a range of no records gives status 1 even where its start is
    // long gone. It also keeps the "number - 1" below from going under zero.
    if (number == 0) {
        return range;
    }
    // With write pointer 10 and 8 records held, the oldest is 10 - 8 + 1 = 3, so a start of 2
    // gives 11. An empty new log has oldest 1.
    const uint64_t oldest = static_cast<uint64_t>(found->writePointer) - found->records.size() + 1;
    if (first < oldest) {
        range.status = kGone;
        return range;
    }
    // The sum is made in 64 bits so that a large first plus number cannot wrap. With write pointer
    // 10, first 9 and number 5, last is min(13, 10) = 10 and records 9 and 10 are returned.
    const uint64_t last = std::min<uint64_t>(static_cast<uint64_t>(first) + number - 1, found->writePointer);
    for (uint64_t n = first; n <= last; ++n) {
        range.records.push_back({static_cast<uint32_t>(n), found->records[static_cast<size_t>(n - oldest)]});
    }
    return range;
}

namespace ev {

namespace {

// A fixed time keeps the built records the same from run to run.
Value RecordTime() { return V::time(2030, 6, 1, 6, 14, 30, 0, 0); }

}  // namespace

// The impressions value goes into 6011, 6012 and 277 alike, so totals, details and completed count
// agree.
std::vector<IdAttribute> jobLogRecord(std::string_view jobName, uint32_t impressions, uint32_t identifier) {
    return {
        {6001, V::rec({RecordTime(), V::u8(1)})},
        {6003, V::u8(0)},
        {4, V::text(0, jobName)},
        {279, V::text(0, "")},
        {6, V::text(0, "owner")},
        {280, group280("")},
        {9, V::time(2030, 6, 1, 6, 14, 0, 0, 0)},
        {20, V::u32(1)},
        {29, V::time(2030, 6, 1, 6, 14, 1, 0, 0)},
        {30, V::time(2030, 6, 1, 6, 14, 2, 0, 0)},
        {6004, V::u8(1)},
        {24, V::u32(identifier)},
        {6011, V::list8({V::rec({V::u8(1), V::u32(impressions)})})},
        {6012, V::list8({V::rec({V::u8(1), V::u16(0), V::u8(0), V::u32(impressions)})})},
        {2029, V::rec({V::u8(1), V::u8(0), V::u16(4), V::u32(2100), V::u32(2970), V::u8(0)})},
        {277, V::u32(impressions)},
        {6020, V::list8({V::rec({V::u8(1), V::u32(10), V::u8(1)})})},
        {320, V::list8({V::rec({V::u8(1), V::u8(50)})})},
    };
}

// Both times in 6002 are the same fixed value, whatever the state.
std::vector<IdAttribute> serviceLogRecord(uint32_t codeId, uint8_t state) {
    return {
        {6002, V::rec({RecordTime(), RecordTime(), V::u8(state), V::u8(1)})},
        {23, V::u16(601)},
        {6011, V::list8({V::rec({V::u8(1), V::u32(1)})})},
        {6015, V::rec({V::u8(1), V::u32(codeId), V::u32(0), V::u8(0)})},
    };
}

}  // namespace ev

}  // namespace devsim

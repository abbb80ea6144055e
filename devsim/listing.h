// Paged listings of a device: the lists a device answers (objects of a class, objects in a container,
// print and stored jobs, file boxes, forms and a box's stored jobs, the elements of a list attribute,
// ListEx items, element lists) and the open listings with their continuation values, per binding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "devsim/request_log.h"
#include "devsim/value.h"

namespace devsim {

class DeviceState;

// Builder records: an attribute listed by ListEx with its value type (4 u16, 24 u8, 25 bytes), and an
// element list that GetListElement pages through.
struct ListExSpec {
    uint32_t object = 0;
    uint16_t id = 0;
    uint16_t valueType = 0;
    std::vector<Value> items;
};
struct ElementListSpec {
    uint32_t object = 0;
    uint16_t id = 0;
    std::vector<Value> elements;
};

// Listing kinds and containers the lists know by number.
inline constexpr uint8_t kListKindPrintJobs = 22;
inline constexpr uint8_t kListKindStoredJobs = 20;
inline constexpr uint32_t kContainerForms = 4037;
inline constexpr uint32_t kClassForm = 1015;

// States of a paged request and of its answer.
inline constexpr uint8_t kPageStateFirstAlt = 0;  // a first request as the version-1 job-attribute list sends it
inline constexpr uint8_t kPageStateFirst = 1;
inline constexpr uint8_t kPageStateContinue = 3;
inline constexpr uint8_t kPageStateEnd = 4;
inline constexpr uint8_t kListingOpenState = 1;
inline constexpr uint8_t kListingClosedState = 4;

// One paged request as the listing sees it.
struct PageRequest {
    uint64_t binding = 0;
    Op op = Op::List;
    uint16_t continuation = 0;
    uint8_t state = kPageStateFirst;
    uint16_t maxSize = 0;
    bool ignoreMaxSize = false;  // answer whole entries whatever maxSize says
    bool alwaysMore = false;     // say "more" with continuation 0 (nothing is left open)
};

// What a page answers: the status (1, the op's "more" status, 5 when the first entry alone exceeds
// maxSize, 11 for an unknown continuation or state), the entries [first, end), the continuation value
// (0 when nothing follows) and the answer's state; `ended` for a request that closed the listing.
struct Page {
    uint16_t status = 1;
    size_t first = 0;
    size_t end = 0;
    uint16_t continuation = 0;
    uint8_t state = kListingClosedState;
    bool ended = false;
};

class Listings {
public:
    // Pages a list whose entries have these wire sizes. A first request (state 1 or 0) opens a listing;
    // state 3 continues the listing of that continuation value on the binding; state 4 closes it and
    // answers 1 without entries. A listing that has more entries stays open under a non-zero value
    // unique among the open listings; completion closes it.
    Page page(const PageRequest& request, std::span<const size_t> sizes, uint16_t moreStatus);
    // Closes every listing of a binding (at Unbind).
    void closeBinding(uint64_t binding);
    size_t open() const;

private:
    struct Open {
        uint64_t binding;
        Op op;
        size_t position;
    };
    mutable std::mutex mutex_;
    std::map<uint16_t, Open> open_;
    uint16_t next_ = 0;
};

// One object as the lists see it.
struct ListedObject {
    uint32_t handle = 0;
    uint32_t cls = 0;
    uint32_t container = 0;
    std::optional<uint32_t> password;
    uint8_t state = 0;
    std::optional<uint16_t> boxNumber;  // attribute 10617 of a file box
};

// The handles a list answers, or the device's refusal: 8 for an unknown container or box, 11 for a
// listing kind the device has not, 30 for a wrong box password.
struct HandleList {
    uint16_t status = 1;
    std::vector<uint32_t> handles;
};
// ListObjects: every object of the class, in creation order.
HandleList ListObjectsOf(const DeviceState& state, uint32_t cls);
// ListObjects2: the objects of the class in the container; for kind 20 `start` must be the box's password.
HandleList ListObjectsIn(const DeviceState& state, uint32_t cls, uint8_t kind, uint32_t container, uint32_t start);
// ListJobs: print jobs (kind 22) or stored jobs (kind 20) of class 501.
HandleList ListJobsOf(const DeviceState& state, uint8_t kind, uint32_t cls);
// ListFiles: 4033 the file boxes, 4037 the forms, another value the stored jobs of the box of that number.
HandleList ListFilesOf(const DeviceState& state, uint32_t container, uint32_t password);

// The wire size of one listed value (4 for a value with no wire form).
size_t ListedWireSize(const Value& value);

// Answers over several objects.
struct ObjectsAnswer {
    uint16_t status = 1;
    std::vector<ObjectValues> objects;
};
// The attributes the object has among the ids, in request order (none for an unknown object).
std::vector<IdAttribute> AttributesOf(const DeviceState& state, uint32_t object, std::span<const uint16_t> ids);
// Get2 with capacity S = maxSize: 11 for any unknown object; 9 when no object has any of the
// attributes; else the objects in request order, each with the attributes it has, while their cumulative
// wire size is at most S (all of them with ignoreMaxSize); 34 (and none) when the first does not fit; 33
// when some objects did not fit or some attributes were missing; else 1.
ObjectsAnswer Get2Of(const DeviceState& state, std::span<const uint32_t> objects, std::span<const uint16_t> ids,
                     uint16_t maxSize, bool ignoreMaxSize);
// ListHandleAttributes: the handles that exist, in request order, with the attributes they have, while
// they fit the packet size (at least one); 1 when all were answered, 4 when some were left; 8 when no
// handle exists.
ObjectsAnswer HandleAttributesOf(const DeviceState& state, std::span<const uint32_t> handles,
                                 std::span<const uint16_t> ids, size_t packetSize);
// ListObjectAttributes' entries: per object of the class (creation order) that has any of the
// attributes, its values tagged with its handle.
std::vector<std::vector<TaggedValue>> ObjectAttributesOf(const DeviceState& state, uint32_t cls,
                                                         std::span<const uint16_t> ids);
// The packet size of a binding made at an address of this type: 1024 over a local port of type 6 or
// 15, else 480.
size_t PacketSizeOf(uint16_t addressType);

}  // namespace devsim

// Paged listings: which objects each list answers, how a page is cut by maxSize, and the open listings
// with their continuation values.
#include "devsim/listing.h"

#include "devsim/device.h"
#include "devsim/objects.h"

#include <algorithm>

namespace devsim {

namespace {

// Answers list requests from a copy of the device's objects and cuts long answers into pages. The
// list functions filter the snapshot that listed() takes and give handles with a status, while
// page() sees just the wire sizes of the entries and returns a range of indexes. Between pages,
// open_ holds the binding, the op and the next position under a continuation value, guarded by
// mutex_. The sizes are passed in afresh for each page, so they must describe the same list in the
// same order. The answers over several objects cut by size themselves and leave no listing open.
constexpr uint16_t kMore = 4;
constexpr uint16_t kTooLarge = 5;
constexpr uint16_t kNoSuchObject = 8;
constexpr uint16_t kUnknownAttribute = 9;
constexpr uint16_t kBadArgument = 11;
constexpr uint16_t kPartial = 33;
constexpr uint16_t kGet2TooLarge = 34;
constexpr uint16_t kRefused = 30;
constexpr uint16_t kAttrBoxNumber = 10617;
constexpr size_t kUnknownWireSize = 4;

// Keeps the order of the objects. The status stays 1 when nothing matches, so an empty list is not
// a refusal.
template <class Keep>
HandleList Collect(const std::vector<ListedObject>& objects, Keep keep) {
    HandleList list;
    for (const ListedObject& object : objects) {
        if (keep(object)) {
            list.handles.push_back(object.handle);
        }
    }
    return list;
}

// The result points into the vector, so it is valid only while that vector lives unchanged.
const ListedObject* Find(const std::vector<ListedObject>& objects, uint32_t handle) {
    const auto found =
        std::find_if(objects.begin(), objects.end(), [&](const ListedObject& o) { return o.handle == handle; });
    return found == objects.end() ? nullptr : &*found;
}

// The stored jobs of a box, after its password check.
HandleList StoredJobsOf(const std::vector<ListedObject>& objects, const ListedObject* box, uint32_t password) {
    // A box that was not found arrives as null and gets the same 8 as an object of another class.
    if (!box || box->cls != kClassFileBox) {
        return {kNoSuchObject, {}};
    }
    // A box without a password accepts whatever value was sent.
    if (box->password && *box->password != password) {
        return {kRefused, {}};
    }
    return Collect(objects, [&](const ListedObject& o) {
        return o.cls == kClassJob && o.container == box->handle && o.state == kJobStored;
    });
}

}  // namespace

// Finds the start position, takes as many whole entries as fit, then closes or saves the listing,
// all under one lock. With sizes {10, 10, 10} and maxSize 25, the first page is [0, 2) and
// position 2 is saved under a new continuation value; the next page is [2, 3), answers status 1
// with continuation 0, and the listing is erased.
Page Listings::page(const PageRequest& request, std::span<const size_t> sizes, uint16_t moreStatus) {
    std::lock_guard<std::mutex> hold(mutex_);
    Page page;
    std::optional<uint16_t> listing;
    size_t position = 0;
    switch (request.state) {
    case kPageStateFirst:
    case kPageStateFirstAlt:
        break;
    case kPageStateContinue:
    case kPageStateEnd: {
        const auto found = open_.find(request.continuation);
        // A continuation value works only for the binding and op that opened it; a mismatch
        // answers like an unknown value and leaves the listing open.
        if (found == open_.end() || found->second.binding != request.binding || found->second.op != request.op) {
            // Ending a listing that never opened asks nothing of the device.
            if (request.state == kPageStateEnd && request.continuation == 0) {
                page.ended = true;
                return page;
            }
            page.status = kBadArgument;
            return page;
        }
        if (request.state == kPageStateEnd) {
            open_.erase(found);
            page.ended = true;
            return page;
        }
        listing = found->first;
        position = found->second.position;
        break;
    }
    default:
        page.status = kBadArgument;
        return page;
    }
    // The list may have shrunk since the last page. Clamping gives an empty final page instead of
    // indexes past the end.
    position = std::min(position, sizes.size());
    size_t end = position;
    size_t wire = 0;
    // The byte count starts at 0 on each page, and an entry that fills maxSize exactly still fits.
    while (end < sizes.size() && (request.ignoreMaxSize || wire + sizes[end] <= request.maxSize)) {
        wire += sizes[end];
        ++end;
    }
    // Not even one entry fits, so continuing could make no progress. The listing is closed as
    // well, and a retry with a larger maxSize must start with a first request.
    if (end == position && end < sizes.size()) {
        if (listing) {
            open_.erase(*listing);
        }
        page.status = kTooLarge;
        return page;
    }
    page.first = position;
    page.end = end;
    const bool more = end < sizes.size();
    // Tested before the check for remaining entries, so the "more" status is given even when this
    // page reached the end of the list.
    if (request.alwaysMore) {
        // More is announced, but nothing is left to continue.
        if (listing) {
            open_.erase(*listing);
        }
        page.status = moreStatus;
        page.state = kListingOpenState;
        return page;
    }
    if (!more) {
        if (listing) {
            open_.erase(*listing);
        }
        return page;
    }
    if (!listing) {
        // The 16-bit counter wraps from 65535 to 0. Zero is skipped because it tells the client
        // that nothing follows, and values still in use are skipped so that no open listing is
        // overwritten.
        do {
            ++next_;
        } while (next_ == 0 || open_.count(next_) != 0);
        listing = next_;
    }
    // A continued listing keeps its value and only its position moves, so sending the same
    // continuation again gives the next page, not a repeat.
    open_[*listing] = Open{request.binding, request.op, end};
    page.status = moreStatus;
    page.continuation = *listing;
    page.state = kListingOpenState;
    return page;
}

void Listings::closeBinding(uint64_t binding) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(open_, [&](const auto& entry) { return entry.second.binding == binding; });
}

size_t Listings::open() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return open_.size();
}

// Copies what the lists need while holding the lock, so callers can filter and keep pointers into
// their own copy without it. Later changes to the device do not show in that copy.
std::vector<ListedObject> DeviceState::listed() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<ListedObject> out;
    out.reserve(objects_.size());
    for (const Object& object : objects_) {
        ListedObject listed{object.handle, object.cls, object.container, object.password, object.state, std::nullopt};
        for (const Attribute& attribute : object.attributes) {
            if (attribute.id == kAttrBoxNumber) {
                listed.boxNumber = static_cast<uint16_t>(attribute.value.number);
            }
        }
        out.push_back(std::move(listed));
    }
    return out;
}

HandleList ListObjectsOf(const DeviceState& state, uint32_t cls) {
    return Collect(state.listed(), [&](const ListedObject& o) { return o.cls == cls; });
}

HandleList ListObjectsIn(const DeviceState& state, uint32_t cls, uint8_t kind, uint32_t container, uint32_t start) {
    const std::vector<ListedObject> objects = state.listed();
    // Only this kind looks the container up and checks a password. With other kinds an unknown
    // container gives status 1 and no handles.
    if (kind == kListKindStoredJobs) {
        const ListedObject* box = Find(objects, container);
        if (!box) {
            return {kNoSuchObject, {}};
        }
        if (box->password && *box->password != start) {
            return {kRefused, {}};
        }
    }
    return Collect(objects, [&](const ListedObject& o) { return o.cls == cls && o.container == container; });
}

HandleList ListJobsOf(const DeviceState& state, uint8_t kind, uint32_t cls) {
    if (cls != kClassJobService) {
        return {kNoSuchObject, {}};
    }
    const std::vector<ListedObject> objects = state.listed();
    switch (kind) {
    case kListKindPrintJobs:
        // The class number of the job service also serves as the container value of its print
        // jobs.
        return Collect(objects, [](const ListedObject& o) { return o.cls == kClassJob && o.container == kClassJobService; });
    case kListKindStoredJobs:
        // Stored jobs are picked by state alone, whichever container holds them.
        return Collect(objects, [](const ListedObject& o) { return o.cls == kClassJob && o.state == kJobStored; });
    default:
        return {kBadArgument, {}};
    }
}

HandleList ListFilesOf(const DeviceState& state, uint32_t container, uint32_t password) {
    const std::vector<ListedObject> objects = state.listed();
    switch (container) {
    case kContainerFileBoxes:
        return Collect(objects, [](const ListedObject& o) { return o.cls == kClassFileBox && o.container == kContainerFileBoxes; });
    case kContainerForms:
        return Collect(objects, [](const ListedObject& o) { return o.cls == kClassForm && o.container == kContainerForms; });
    default: {
        // The container value is compared with the box number, not with the handle. The two values
        // handled above never reach this search, so a box with such a number cannot be listed this
        // way.
        const auto box = std::find_if(objects.begin(), objects.end(), [&](const ListedObject& o) {
            return o.cls == kClassFileBox && o.boxNumber && *o.boxNumber == container;
        });
        return StoredJobsOf(objects, box == objects.end() ? nullptr : &*box, password);
    }
    }
}

size_t ListedWireSize(const Value& value) {
    const std::optional<std::vector<uint8_t>> image = WireImage(value);
    return image ? image->size() : kUnknownWireSize;
}

std::vector<IdAttribute> AttributesOf(const DeviceState& state, uint32_t object, std::span<const uint16_t> ids) {
    std::vector<IdAttribute> found;
    // With no ids the device is not asked and the result is empty.
    if (!ids.empty()) {
        state.listAttributes(object, ids, found);
    }
    return found;
}

// Gathers the values of all objects before measuring any, so an unknown handle anywhere in the
// request gives 11 with no objects, whatever the sizes. With three objects of 40 bytes and maxSize
// 100, the running sizes are 40, 80 and 120, so two are answered with status 33.
ObjectsAnswer Get2Of(const DeviceState& state, std::span<const uint32_t> objects, std::span<const uint16_t> ids,
                     uint16_t maxSize, bool ignoreMaxSize) {
    ObjectsAnswer answer;
    std::vector<ObjectValues> all;
    bool anyAttribute = false;
    bool anyMissing = false;
    for (uint32_t handle : objects) {
        if (!state.hasObject(handle)) {
            answer.status = kBadArgument;
            return answer;
        }
        ObjectValues object{handle, AttributesOf(state, handle, ids)};
        anyAttribute = anyAttribute || !object.attributes.empty();
        anyMissing = anyMissing || object.attributes.size() < ids.size();
        all.push_back(std::move(object));
    }
    // An empty request, without objects or without ids, ends here too.
    if (!anyAttribute) {
        answer.status = kUnknownAttribute;
        return answer;
    }
    size_t wire = 0;
    for (ObjectValues& object : all) {
        const size_t size = ObjectWireSize(object);
        // Stops at the first object that does not fit, even if a later one is smaller, so the
        // answer is an unbroken run from the start of the request.
        if (!ignoreMaxSize && wire + size > maxSize) {
            break;
        }
        wire += size;
        answer.objects.push_back(std::move(object));
    }
    // At least one object was gathered by now, so an empty answer means that the first one was too
    // large.
    if (answer.objects.empty()) {
        answer.status = kGet2TooLarge;
    } else if (answer.objects.size() < all.size() || anyMissing) {
        answer.status = kPartial;
    }
    return answer;
}

// Unlike Get2Of, this skips unknown handles and answers the first existing one even when it
// exceeds the packet. With packetSize 480 and three objects of 200 bytes, two are answered (400)
// and the third would make 600, so the status is 4.
ObjectsAnswer HandleAttributesOf(const DeviceState& state, std::span<const uint32_t> handles,
                                 std::span<const uint16_t> ids, size_t packetSize) {
    ObjectsAnswer answer;
    size_t existing = 0;
    size_t wire = 0;
    bool full = false;
    for (uint32_t handle : handles) {
        if (!state.hasObject(handle)) {
            continue;
        }
        // Counting goes on after the packet is full, because the status depends on how many
        // existing handles were left out.
        ++existing;
        if (full) {
            continue;
        }
        ObjectValues object{handle, AttributesOf(state, handle, ids)};
        const size_t size = ObjectWireSize(object);
        // Once set, this stays set, so no smaller object further on is taken out of turn.
        full = !answer.objects.empty() && wire + size > packetSize;
        if (!full) {
            wire += size;
            answer.objects.push_back(std::move(object));
        }
    }
    if (existing == 0) {
        answer.status = kNoSuchObject;
    } else if (answer.objects.size() < existing) {
        answer.status = kMore;
    }
    return answer;
}

std::vector<std::vector<TaggedValue>> ObjectAttributesOf(const DeviceState& state, uint32_t cls,
                                                         std::span<const uint16_t> ids) {
    std::vector<std::vector<TaggedValue>> entries;
    // The loop's reference to the member keeps the whole returned HandleList alive until the loop
    // ends.
    for (uint32_t handle : ListObjectsOf(state, cls).handles) {
        std::vector<TaggedValue> values;
        for (IdAttribute& attribute : AttributesOf(state, handle, ids)) {
            values.push_back({handle, std::move(attribute)});
        }
        if (!values.empty()) {
            entries.push_back(std::move(values));
        }
    }
    return entries;
}

size_t PacketSizeOf(uint16_t addressType) {
    constexpr size_t kPacket = 480;
    constexpr size_t kLocalPacket = 1024;
    constexpr uint16_t kPort = 6;
    constexpr uint16_t kUsb = 15;
    return addressType == kPort || addressType == kUsb ? kLocalPacket : kPacket;
}

// The first match wins if the spec repeats an object and id. The pointer refers into spec_, and
// null means there is no such list.
const ListExSpec* Device::listEx(uint32_t object, uint16_t id) const {
    for (const ListExSpec& list : spec_.listExs) {
        if (list.object == object && list.id == id) {
            return &list;
        }
    }
    return nullptr;
}

const ElementListSpec* Device::elementList(uint32_t object, uint16_t id) const {
    for (const ElementListSpec& list : spec_.elementLists) {
        if (list.object == object && list.id == id) {
            return &list;
        }
    }
    return nullptr;
}

}  // namespace devsim

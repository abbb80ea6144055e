// A device's objects and control state.
#include "devsim/objects.h"

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// Holds a device's state as one flat list of objects found by handle; jobs and file boxes are
// objects too, told apart by class, and a job's container says whether it is in the job service or
// in a box. Operations lock mutex_, look the object up, check class, state or password, and mostly
// answer with the status numbers below. The private helpers expect the caller to hold the mutex,
// except changeJob, which locks it itself. Pointers and references to objects point into the list,
// so they end when it grows or an object is erased.
constexpr uint16_t kOk = 1;
constexpr uint16_t kNoSuchObject = 8;
constexpr uint16_t kUnknownAttribute = 9;
constexpr uint16_t kBadArgument = 11;
constexpr uint16_t kDenied = 12;
constexpr uint16_t kNoSuchMethod = 14;
constexpr uint16_t kRefused = 30;

constexpr uint16_t kAttrJobName = 4;
constexpr uint16_t kAttrCopies = 2007;
// The version-1 job, document and binder attributes.
constexpr uint16_t kAttrJobOwner = 6;
constexpr uint16_t kAttrClientNumber = 8;
constexpr uint16_t kAttrJobTime = 9;
constexpr uint16_t kAttrJobState = 27;
constexpr uint16_t kAttrImpressions = 2004;
constexpr uint16_t kAttrDataSize = 2006;
constexpr uint16_t kAttrDocuments = 2018;
constexpr uint16_t kAttrCompleted = 2023;
constexpr uint16_t kAttrBinders = 2027;
constexpr uint16_t kAttrHoldingJob = 36;
constexpr uint16_t kAttrBinderOutput = 2008;
constexpr uint16_t kAttrBinderTray = 2158;
constexpr uint16_t kAttrBinderMedium = 2029;
constexpr uint16_t kAttrBinderMediumEx = 2214;
constexpr uint16_t kAttrDocumentKind = 2009;
constexpr uint16_t kAttrOptions = 2010;
constexpr uint16_t kAttrKindNames = 2121;
constexpr uint16_t kAttrPartition = 2122;
constexpr uint16_t kAttrFace = 2123;
constexpr uint16_t kAttrRole = 2227;
// The version-2 job attributes.
constexpr uint16_t kAttrImpressionsV2 = 275;
constexpr uint16_t kAttrCompletedV2 = 277;
constexpr uint16_t kAttrClientId = 280;
constexpr uint16_t kAttrJobStateV2 = 283;
constexpr uint16_t kAttrStoredSize = 263;
constexpr size_t kClientIdBytes = 48;   // the identifier's last field: 48 bytes, the client number in its last 16
constexpr size_t kClientNumberAt = 32;
constexpr size_t kClientNumberBytes = 16;

// Attribute 280: {u32, u16, u16, u64, 48 bytes}, the client number at bytes 48 to 63 of the whole.
Value ClientIdValue(const std::string& clientNumber) {
    std::string tail(kClientIdBytes, '\0');
    tail.replace(kClientNumberAt, std::min(clientNumber.size(), kClientNumberBytes),
                 clientNumber.substr(0, kClientNumberBytes));
    return V::rec({V::u32(0), V::u16(0), V::u16(0), V::u64(0), V::fixedBytes(tail)});
}

Value HandleListValue(std::vector<uint32_t> handles) {
    std::vector<Value> values;
    for (uint32_t handle : handles) {
        values.push_back(V::u32(handle));
    }
    return V::list16(std::move(values));
}
constexpr uint16_t kAttrBoxNumber = 10617;
// The version-1 state records: 219 of the device {u8, u32 status, u8, u32 detail, u32 online, codes} and
// 126 of the printer {u8, u8, byte string whose first byte is the online byte}.
constexpr uint16_t kAttrDeviceState = 219;
constexpr size_t kDeviceStateOnlineField = 4;
constexpr uint16_t kAttrPrinterState = 126;
constexpr size_t kPrinterStateMoreField = 2;
constexpr uint16_t kAttrBoxName = 10601;
// The version-2 printer state 282 {u8 state, u8 reason, detail codes, u32 detail, u8 status, attributes}:
// its status byte is 3 while the printer is offline, 1 online.
constexpr uint16_t kAttrPrinterStateV2 = 282;
constexpr size_t kPrinterStateV2StatusField = 4;
constexpr uint8_t kStatusOffline = 3;
constexpr uint8_t kStatusOnline = 1;

}  // namespace

// Boxes come last, so a box whose handle was also declared as an object takes over that object:
// class and container become those of a file box, while its other attributes stay. No lock is
// needed, since no other thread can know the state yet.
DeviceState::DeviceState(const ObjectsSpec& spec) {
    for (const ObjectSpec& object : spec.objects) {
        make(object.handle, object.cls, object.container);
    }
    for (const AttributeSpec& attribute : spec.attributes) {
        // An attribute of an object not declared is an attribute of the class object of that number.
        Object* object = find(attribute.object);
        setAttribute(object ? *object : make(attribute.object, attribute.object, 0), attribute.id, attribute.value,
                     attribute.settable);
    }
    for (const MethodSpec& method : spec.methods) {
        // execute looks for the object before the method, so a method on an undeclared object
        // would answer 8 if the object were not made here. A method for 501 alone creates object
        // 501 of class 501 in container 0.
        if (!find(method.object)) {
            make(method.object, method.object, 0);
        }
        methods_[{method.object, method.method}] = method.call;
    }
    users_ = spec.users;
    for (const FileBoxSpec& box : spec.boxes) {
        Object& object = make(box.handle, kClassFileBox, kContainerFileBoxes);
        object.password = box.password;
        // The number is not settable and the name is, so a host can rename a box through setText
        // but gets 12 when it tries to write the number.
        setAttribute(object, kAttrBoxNumber, V::u16(box.number), false);
        setAttribute(object, kAttrBoxName, V::text(0, box.name), true);
    }
}

DeviceState::Object* DeviceState::find(uint32_t handle) {
    const auto found = std::find_if(objects_.begin(), objects_.end(), [&](const Object& o) { return o.handle == handle; });
    return found == objects_.end() ? nullptr : &*found;
}

const DeviceState::Object* DeviceState::find(uint32_t handle) const {
    return const_cast<DeviceState*>(this)->find(handle);
}

// Keeps handles unique: a known handle gets the new class and container but keeps its attributes,
// password, state and copies. A new one is appended, which may move the whole list and ends
// earlier pointers into it.
DeviceState::Object& DeviceState::make(uint32_t handle, uint32_t cls, uint32_t container) {
    if (Object* existing = find(handle)) {
        existing->cls = cls;
        existing->container = container;
        return *existing;
    }
    Object object;
    object.handle = handle;
    object.cls = cls;
    object.container = container;
    objects_.push_back(std::move(object));
    return objects_.back();
}

// Keeps ids unique within an object, which lets the lookups stop at the first match. An existing
// attribute keeps its place in the order but takes over both the new value and the new settable
// flag.
void DeviceState::setAttribute(Object& object, uint16_t id, Value value, bool settable) {
    for (Attribute& attribute : object.attributes) {
        if (attribute.id == id) {
            attribute.value = std::move(value);
            attribute.settable = settable;
            return;
        }
    }
    object.attributes.push_back(Attribute{id, std::move(value), settable});
}

uint16_t DeviceState::listAttributes(uint32_t handle, std::span<const uint16_t> ids,
                                     std::vector<std::pair<uint16_t, Value>>& out) const {
    std::lock_guard<std::mutex> hold(mutex_);
    out.clear();
    const Object* object = find(handle);
    if (!object) {
        return kNoSuchObject;
    }
    if (ids.empty()) {
        for (const Attribute& attribute : object->attributes) {
            out.emplace_back(attribute.id, attribute.value);
        }
    }
    // Runs zero times when no ids were given. Ids the object lacks are skipped and an id named
    // twice is answered twice: asking a job for 2007, 999 and 4 gives its copies and then its
    // name, with status 1.
    for (uint16_t id : ids) {
        for (const Attribute& attribute : object->attributes) {
            if (attribute.id == id) {
                out.emplace_back(id, attribute.value);
            }
        }
    }
    // An object without attributes also ends here with 9 when all of them are asked for.
    return out.empty() ? kUnknownAttribute : kOk;
}

std::optional<Value> DeviceState::attribute(uint32_t handle, uint16_t id) const {
    std::lock_guard<std::mutex> hold(mutex_);
    if (const Object* object = find(handle)) {
        for (const Attribute& attribute : object->attributes) {
            if (attribute.id == id) {
                return attribute.value;
            }
        }
    }
    return std::nullopt;
}

// The value is stored as not settable, so setText answers 12 for this attribute afterwards, even
// if it was declared settable.
void DeviceState::put(uint32_t handle, uint16_t id, Value value) {
    std::lock_guard<std::mutex> hold(mutex_);
    Object* object = find(handle);
    setAttribute(object ? *object : make(handle, handle, 0), id, std::move(value), false);
}

bool DeviceState::hasObject(uint32_t handle) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return find(handle) != nullptr;
}

uint16_t DeviceState::setText(uint32_t handle, uint16_t id, uint16_t charset, std::string_view bytes,
                              std::optional<uint32_t> extra, bool checkBoxPassword) {
    std::lock_guard<std::mutex> hold(mutex_);
    Object* object = find(handle);
    if (!object) {
        return kNoSuchObject;
    }
    // Compares two optionals, so a missing extra differs from a password that is set and is
    // refused. The check comes before the attribute lookup: a wrong password answers 30 even when
    // the attribute does not exist.
    if (checkBoxPassword && object->password && extra != object->password) {
        return kRefused;
    }
    for (Attribute& attribute : object->attributes) {
        if (attribute.id == id) {
            if (!attribute.settable || attribute.value.kind != Value::Kind::kText) {
                return kDenied;
            }
            attribute.value = V::text(charset, bytes);
            return kOk;
        }
    }
    // An attribute the object does not have answers 12 here, not the 9 that listAttributes gives.
    return kDenied;
}

MethodResult DeviceState::execute(uint32_t handle, uint16_t method, std::vector<uint8_t> params, uint8_t kind) {
    Method call;
    MethodCall arguments;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!find(handle)) {
            return MethodResult{kNoSuchObject, {}, 0};
        }
        const auto found = methods_.find({handle, method});
        if (found == methods_.end()) {
            return MethodResult{kNoSuchMethod, {}, 0};
        }
        // Copies the callable, because the map may change once the lock is released.
        call = found->second;
    }
    // The method runs outside the lock on a copy of its store, which is written back afterwards.
    std::vector<uint8_t> store = stored(handle, method);
    arguments.object = handle;
    arguments.method = method;
    arguments.params = std::move(params);
    arguments.kind = kind;
    // Points at the local copy, so a method may use the store during the call but must not keep
    // the pointer.
    arguments.store = &store;
    MethodResult result = call(arguments);
    std::lock_guard<std::mutex> hold(mutex_);
    stores_[{handle, method}] = std::move(store);
    return result;
}

std::vector<uint8_t> DeviceState::stored(uint32_t handle, uint16_t method) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto found = stores_.find({handle, method});
    return found == stores_.end() ? std::vector<uint8_t>{} : found->second;
}

uint32_t DeviceState::newJob(uint32_t container, uint8_t state, const JobSpec& job) {
    const uint32_t handle = ++nextJob_;
    Object& object = make(handle, kClassJob, container);
    object.state = state;
    object.copies = job.copies;
    setAttribute(object, kAttrJobName, V::text(0, job.name), !job.nameRefused);
    setAttribute(object, kAttrCopies, V::u16(job.copies), false);
    if (jobVersion_ == 1) {
        addVersion1Parts(object, job);
    } else {
        addVersion2Parts(object, job);
    }
    return handle;
}

void DeviceState::addVersion1Parts(Object& job, const JobSpec& spec) {
    const uint32_t jobHandle = job.handle;
    const JobTime& t = spec.time;
    setAttribute(job, kAttrJobOwner, V::text(0, spec.owner), false);
    setAttribute(job, kAttrClientNumber, V::bytes(spec.clientNumber), false);
    setAttribute(job, kAttrJobTime, V::time(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.ms),
                 false);
    setAttribute(job, kAttrImpressions, V::u16(spec.impressions), false);
    setAttribute(job, kAttrCompleted, V::u16(0), false);
    setAttribute(job, kAttrDataSize, V::u32(spec.dataSize), false);
    applyState(job, job.state, 0);
    std::vector<uint32_t> documents;
    for (size_t i = 0; i < spec.documents.size(); ++i) {
        documents.push_back(++nextJob_);
    }
    const uint32_t binder = ++nextJob_;
    setAttribute(job, kAttrDocuments, HandleListValue(documents), false);
    setAttribute(job, kAttrBinders, HandleListValue({binder}), false);
    // make() may move the job: it is not touched after this point.
    for (size_t i = 0; i < spec.documents.size(); ++i) {
        const DocumentSpec& document = spec.documents[i];
        Object& object = make(documents[i], kClassDocument, jobHandle);
        setAttribute(object, kAttrHoldingJob, V::u32(jobHandle), false);
        setAttribute(object, kAttrCopies, V::u16(document.copies), false);
        const Value kind = V::rec({V::u8(document.kind), V::u8(0), V::bytes(""), V::u8(0), V::u8(0)});
        setAttribute(object, kAttrDocumentKind, kind, false);
        setAttribute(object, kAttrOptions, V::list8({}), false);
        setAttribute(object, kAttrBinderOutput, V::u8(1), false);
        setAttribute(object, kAttrKindNames, V::list16({}), false);
        setAttribute(object, kAttrFace, V::u8(1), false);
        setAttribute(object, kAttrPartition, V::u8(1), false);
        setAttribute(object, kAttrRole, V::u8(document.role), false);
        setAttribute(object, kAttrBinders, HandleListValue({binder}), false);
    }
    Object& object = make(binder, kClassBinder, jobHandle);
    setAttribute(object, kAttrHoldingJob, V::u32(jobHandle), false);
    setAttribute(object, kAttrCopies, V::u16(spec.copies), false);
}

void DeviceState::addVersion2Parts(Object& job, const JobSpec& spec) {
    const uint32_t jobHandle = job.handle;
    const bool stored = job.container != kClassJobService;
    const JobTime& t = spec.time;
    setAttribute(job, kAttrJobOwner, V::text(0, spec.owner), false);
    setAttribute(job, kAttrJobTime, V::time(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.ms),
                 false);
    setAttribute(job, kAttrImpressionsV2, V::u32(spec.impressions), false);
    setAttribute(job, kAttrCompletedV2, V::u32(spec.completedImpressions), false);
    setAttribute(job, kAttrClientId, ClientIdValue(spec.clientNumber), false);
    setAttribute(job, kAttrDataSize, V::u32(spec.dataSize), false);
    if (stored) {
        setAttribute(job, kAttrStoredSize, V::rec({V::u32(spec.dataSize), V::u8(0)}), false);
    }
    applyState(job, job.state, 0);
    std::vector<uint32_t> documents;
    for (size_t i = 0; i < spec.documents.size(); ++i) {
        documents.push_back(++nextJob_);
    }
    std::vector<uint32_t> binders;
    for (size_t i = 0; i < spec.binders.size(); ++i) {
        binders.push_back(++nextJob_);
    }
    setAttribute(job, kAttrDocuments, HandleListValue(documents), false);
    setAttribute(job, kAttrBinders, HandleListValue(binders), false);
    // make() may move the job: it is not touched after this point.
    for (size_t i = 0; i < spec.documents.size(); ++i) {
        const DocumentSpec& document = spec.documents[i];
        Object& object = make(documents[i], kClassDocument, jobHandle);
        setAttribute(object, kAttrHoldingJob, V::u32(jobHandle), false);
        setAttribute(object, kAttrCopies, V::u16(document.copies), false);
        setAttribute(object, kAttrBinderOutput, V::u8(document.binderOutput), false);
        setAttribute(object, kAttrRole, V::u8(document.role), false);
        setAttribute(object, kAttrBinders, HandleListValue(binders), false);
    }
    for (size_t i = 0; i < spec.binders.size(); ++i) {
        Object& object = make(binders[i], kClassBinder, jobHandle);
        setAttribute(object, kAttrHoldingJob, V::u32(jobHandle), false);
        const BinderSpec& binder = spec.binders[i];
        setAttribute(object, kAttrCopies, V::u16(binder.copies), false);
        setAttribute(object, kAttrBinderTray,
                     V::list8({V::rec({V::u8(binder.trayAlias), V::u8(binder.trayNumber), V::bytes("")})}), false);
        setAttribute(object, kAttrBinderMedium,
                     V::rec({V::u8(binder.mediumType), V::u8(binder.mediumColour), V::u16(binder.mediumSizeId),
                             V::u32(binder.mediumWidth), V::u32(binder.mediumHeight), V::u8(binder.mediumOrientation)}),
                     false);
        setAttribute(object, kAttrBinderMediumEx, V::rec({V::u8(0), V::u16(binder.extendedMediumType)}), false);
    }
}

void DeviceState::applyState(Object& job, uint8_t state, uint8_t reason) {
    const uint8_t previous = job.state;
    job.state = state;
    job.reason = reason;
    if (jobVersion_ == 1) {
        setAttribute(job, kAttrJobState, V::rec({V::u8(state), V::u8(reason), V::u8(previous), V::bytes("")}), false);
    } else {
        // {status, reason, previous, u8 n state reasons, u32, the job-state detail list}.
        setAttribute(job, kAttrJobStateV2,
                     V::rec({V::u8(state), V::u8(reason), V::u8(previous), V::list8({}), V::u32(0), V::attrs({})}),
                     false);
    }
}

uint32_t DeviceState::addJob(const JobSpec& job) {
    std::lock_guard<std::mutex> hold(mutex_);
    return newJob(kClassJobService, kJobPending, job);
}

// The box is not looked up, so any number is taken as the container. Because that container is
// normally not the job service, the job controls answer 8 for a stored job.
uint32_t DeviceState::addStoredJob(uint32_t box, const JobSpec& job) {
    std::lock_guard<std::mutex> hold(mutex_);
    return newJob(box, kJobStored, job);
}

std::optional<uint8_t> DeviceState::jobState(uint32_t job) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const Object* object = find(job);
    // Other objects carry a state field as well, left at 0, so the class is checked before the
    // state is reported.
    return object && object->cls == kClassJob ? std::optional<uint8_t>(object->state) : std::nullopt;
}

void DeviceState::setJobState(uint32_t job, uint8_t state, uint8_t reason) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (Object* object = find(job); object && object->cls == kClassJob) {
        applyState(*object, state, reason);
    }
}

void DeviceState::progress(uint32_t job, uint32_t done, uint32_t total) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (Object* object = find(job); object && object->cls == kClassJob) {
        setAttribute(*object, kAttrCompleted, V::u16(std::min<uint32_t>(done, 0xFFFF)), false);
        setAttribute(*object, kAttrImpressions, V::u16(std::min<uint32_t>(total, 0xFFFF)), false);
    }
}

void DeviceState::removeJob(uint32_t job) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(objects_, [&](const Object& o) { return o.handle == job && o.cls == kClassJob; });
}

uint16_t DeviceState::changeJob(uint32_t job, uint8_t from1, uint8_t from2, uint8_t to) {
    std::lock_guard<std::mutex> hold(mutex_);
    Object* object = find(job);
    if (!object || object->cls != kClassJob || object->container != kClassJobService) {
        return kNoSuchObject;
    }
    if (object->state != from1 && object->state != from2) {
        return kDenied;
    }
    applyState(*object, to, 0);
    return kOk;
}

// A cancelled job leaves the list instead of going to state 18, so jobState then has no value for
// it and a second cancel answers 8. The inner block ends the lock before removeJob takes it again;
// holding it across that call would lock the same mutex twice.
uint16_t DeviceState::cancelJob(uint32_t job) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        Object* object = find(job);
        if (!object || object->cls != kClassJob || object->container != kClassJobService) {
            return kNoSuchObject;
        }
        if (object->state == kJobCompleted || object->state == kJobCancelled || object->state == kJobAborted) {
            return kDenied;
        }
    }
    removeJob(job);
    return kOk;
}

uint16_t DeviceState::pauseJob(uint32_t job) { return changeJob(job, kJobPending, kJobProcessing, kJobPaused); }

// The state before the pause is not remembered, so a job paused while pending also resumes as
// processing.
uint16_t DeviceState::resumeJob(uint32_t job) { return changeJob(job, kJobPaused, kJobPaused, kJobProcessing); }

// Goes from pending to pending, so this is purely a check that the job is still waiting; the order
// of the jobs does not change.
uint16_t DeviceState::promoteJob(uint32_t job) { return changeJob(job, kJobPending, kJobPending, kJobPending); }

uint16_t DeviceState::interruptJob(uint32_t job) {
    return changeJob(job, kJobProcessing, kJobPrinting, kJobPaused);
}

// Recognises a stored job by its state rather than its container, which can be any box.
uint16_t DeviceState::deleteStoredJob(uint32_t job) {
    std::lock_guard<std::mutex> hold(mutex_);
    Object* object = find(job);
    if (!object || object->cls != kClassJob || object->state != kJobStored) {
        return kNoSuchObject;
    }
    std::erase_if(objects_, [&](const Object& o) { return o.handle == job; });
    return kOk;
}

uint16_t DeviceState::setOnline(uint32_t handle, bool online) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!find(handle)) {
        return kNoSuchObject;
    }
    showOnline(online);
    return kOk;
}

void DeviceState::showOnline(bool online) {
    online_ = online;
    // A version-1 device reports it in the online word of the device's state (219) and in the online
    // byte of the printer's state (126, inside its byte string, when that string carries more than the
    // state bytes).
    if (Object* device = find(kClassDevice)) {
        for (Attribute& attribute : device->attributes) {
            if (attribute.id == kAttrDeviceState && attribute.value.kind == Value::Kind::kRecord &&
                attribute.value.items.size() > kDeviceStateOnlineField &&
                attribute.value.items[kDeviceStateOnlineField].kind == Value::Kind::kU32) {
                attribute.value.items[kDeviceStateOnlineField].number = online ? 1 : 0;
            }
        }
    }
    if (Object* printer = find(kClassPrinter)) {
        for (Attribute& attribute : printer->attributes) {
            if (attribute.id == kAttrPrinterState && attribute.value.kind == Value::Kind::kRecord &&
                attribute.value.items.size() > kPrinterStateMoreField &&
                attribute.value.items[kPrinterStateMoreField].kind == Value::Kind::kBytes &&
                !attribute.value.items[kPrinterStateMoreField].bytes.empty()) {
                attribute.value.items[kPrinterStateMoreField].bytes[0] = online ? 1 : 0;
            }
            // A version-2 device reports it in the status byte of its printer state.
            if (attribute.id == kAttrPrinterStateV2 && attribute.value.kind == Value::Kind::kRecord &&
                attribute.value.items.size() > kPrinterStateV2StatusField &&
                attribute.value.items[kPrinterStateV2StatusField].kind == Value::Kind::kU8) {
                attribute.value.items[kPrinterStateV2StatusField].number = online ? kStatusOnline : kStatusOffline;
            }
        }
    }
}

uint16_t DeviceState::reset(uint32_t handle, uint8_t kind) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!find(handle)) {
        return kNoSuchObject;
    }
    lastReset_ = kind;
    showOnline(true);
    return kOk;
}

bool DeviceState::online() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return online_;
}

std::optional<uint8_t> DeviceState::lastReset() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lastReset_;
}

// The two results tell an unknown user (both false) from a wrong password (known alone). The loop
// does not stop at a match, so if an id is listed twice the last entry decides.
void DeviceState::checkUserPassword(uint32_t user, uint32_t password, bool& known, bool& accepted) const {
    std::lock_guard<std::mutex> hold(mutex_);
    known = accepted = false;
    for (const UserSpec& entry : users_) {
        if (entry.id == user) {
            known = true;
            accepted = entry.password == password;
        }
    }
}

bool DeviceState::checkBoxPassword(uint32_t box, uint32_t password) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const Object* object = find(box);
    // A box without a password accepts any value, while a handle that is no file box is rejected.
    return object && object->cls == kClassFileBox && (!object->password || *object->password == password);
}

uint16_t DeviceState::changeBoxPassword(uint32_t box, uint32_t current, uint32_t next, uint32_t confirm) {
    std::lock_guard<std::mutex> hold(mutex_);
    Object* object = find(box);
    if (!object || object->cls != kClassFileBox) {
        return kNoSuchObject;
    }
    // A box without a password counts as 0. With the password 1234, the values 1234, 5, 5 set it
    // to 5 and 1234, 5, 6 answer 11; 0, 1234, 1234 answer 1 and change nothing, and a current
    // value of 99 answers 30. A box without a password answers 1 only to three zeros.
    const uint32_t password = object->password.value_or(0);
    if (current == password && current != 0) {
        if (next != confirm) {
            return kBadArgument;
        }
        object->password = next;
        return kOk;
    }
    if (current == 0) {
        // A check of the password without a change: the new value and its confirmation name it.
        return next == confirm && next == password ? kOk : kRefused;
    }
    return kRefused;
}

// Deletes the files when box is empty and moves them into that box otherwise, with one result per
// id in the order given, so one failure does not stop the rest. The caller holds the mutex. When
// deleting, an id named twice answers 1 and then 8, because the job is already gone.
std::vector<uint32_t> DeviceState::storedResults(std::optional<uint32_t> box, uint32_t password,
                                                 std::span<const uint32_t> ids, uint32_t password2) {
    std::vector<uint32_t> results;
    Object* target = box ? find(*box) : nullptr;
    for (uint32_t id : ids) {
        Object* job = find(id);
        // A target that is missing or is no file box makes every id answer 8, even when the stored
        // job itself exists.
        if (!job || job->cls != kClassJob || job->state != kJobStored || (box && (!target || target->cls != kClassFileBox))) {
            results.push_back(kNoSuchObject);
            continue;
        }
        const Object* holder = find(job->container);
        // The first password belongs to the box the job is in now. A container that is not an
        // object or has no password lets the job through.
        if (holder && holder->password && *holder->password != password) {
            results.push_back(kRefused);
            continue;
        }
        if (box) {
            if (target->password && *target->password != password2) {
                results.push_back(kRefused);
                continue;
            }
            // Moving changes only the container and leaves the list in place, so target stays
            // valid for the next id.
            job->container = *box;
        } else {
            std::erase_if(objects_, [&](const Object& o) { return o.handle == id; });
        }
        results.push_back(kOk);
    }
    return results;
}

std::vector<uint32_t> DeviceState::deleteFiles(uint32_t password, std::span<const uint32_t> ids) {
    std::lock_guard<std::mutex> hold(mutex_);
    return storedResults(std::nullopt, password, ids, 0);
}

std::vector<uint32_t> DeviceState::replaceFiles(uint32_t box, uint32_t password1, uint32_t password2,
                                                std::span<const uint32_t> ids) {
    std::lock_guard<std::mutex> hold(mutex_);
    return storedResults(box, password1, ids, password2);
}

uint16_t DeviceState::executeFile(uint32_t storedJob, uint16_t copies, uint32_t& newJobHandle) {
    std::lock_guard<std::mutex> hold(mutex_);
    newJobHandle = 0;
    const Object* stored = find(storedJob);
    if (!stored || stored->cls != kClassJob || stored->state != kJobStored) {
        return kNoSuchObject;
    }
    JobSpec job;
    // The copies are taken from the stored job before newJob runs, because adding a job can move
    // the list and leave stored dangling. With 0 asked for and 3 on the stored job, the new job
    // gets 3.
    job.copies = copies != 0 ? copies : stored->copies;
    newJobHandle = newJob(kClassJobService, kJobPending, job);
    return kOk;
}

uint16_t DeviceState::reserve(const std::array<uint8_t, 32>& address, uint32_t& reservation) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (channel_) {
        return kReserveBusy;
    }
    channel_ = address;
    // Counts successful reservations, so the number rises by one each time and is not reused after
    // a release. A busy answer leaves the caller's value untouched.
    reservation = ++reservation_;
    return kOk;
}

uint16_t DeviceState::unreserve(const uint8_t* address32) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Compares all 32 bytes, so the caller must pass at least that many. With no channel open the
    // answer is 8 as well, so releasing twice does no further change.
    if (!channel_ || std::memcmp(channel_->data(), address32, channel_->size()) != 0) {
        return kNoSuchObject;
    }
    channel_.reset();
    return kOk;
}

size_t DeviceState::reservations() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return channel_ ? 1 : 0;
}

bool DeviceState::isChannel(const uint8_t* address32) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return channel_ && std::memcmp(channel_->data(), address32, channel_->size()) == 0;
}

}  // namespace devsim

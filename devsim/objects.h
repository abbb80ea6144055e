// A device's objects and control state: objects with classes, containers and attributes (texts written
// back by Set), methods per object, jobs and stored jobs, users, file boxes with passwords, and the one
// log channel that Reserve opens. Every operation takes the state's own lock; no callback runs under it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devsim/listing.h"
#include "devsim/methods.h"
#include "devsim/value.h"

namespace devsim {

// What the builder records; the device's state is made from it.
struct ObjectSpec {
    uint32_t handle = 0;
    uint32_t cls = 0;
    uint32_t container = 0;
};
struct AttributeSpec {
    uint32_t object = 0;
    uint16_t id = 0;
    Value value;
    bool settable = false;
};
struct MethodSpec {
    uint32_t object = 0;
    uint16_t method = 0;
    Method call;
};
struct UserSpec {
    uint32_t id = 0;
    uint32_t password = 0;
    bool card = false;
};
struct FileBoxSpec {
    uint32_t handle = 0;
    uint16_t number = 0;
    std::string name;
    std::optional<uint32_t> password;
};
struct ObjectsSpec {
    std::vector<ObjectSpec> objects;
    std::vector<AttributeSpec> attributes;
    std::vector<MethodSpec> methods;
    std::vector<UserSpec> users;
    std::vector<FileBoxSpec> boxes;
};

// One document of a job: its copies (2007), its role (2227: 0 plain, 2 one of several copy documents),
// the kind code that leads its kind block (2009, version 1) and its binder output (2008).
struct DocumentSpec {
    uint16_t copies = 1;
    uint8_t role = 0;
    uint8_t kind = 1;
    uint8_t binderOutput = 1;
};

// One binder of a version-2 job: its copies (2007), the tray it prints from (2158, one entry {alias,
// number}), its medium (2029 {type, colour, size id, width, height, orientation}) and its extended
// medium type (2214 {0, type}).
struct BinderSpec {
    uint16_t copies = 1;
    uint8_t trayAlias = 1;
    uint8_t trayNumber = 1;
    uint8_t mediumType = 1;
    uint8_t mediumColour = 1;
    uint16_t mediumSizeId = 4;
    uint32_t mediumWidth = 2100;
    uint32_t mediumHeight = 2970;
    uint8_t mediumOrientation = 0;
    uint16_t extendedMediumType = 1;
};

// The time a job was taken in (attribute 9), as the device's universal time.
struct JobTime {
    int year = 2026;
    int month = 3;
    int day = 14;
    int dayOfWeek = 6;
    int hour = 9;
    int minute = 26;
    int second = 53;
    int ms = 0;
};

// A job a test puts on the device. On a version-1 device the job also gets its owner, client number,
// time, state, impressions, data size, its documents (none when the list is empty) and one binder. On a
// version-2 device it gets 4, 6, 9, 283, 275, 277, 280 (the client number at bytes 48 to 63), 2006 and
// 2007, its documents (class 301: 36, 2007, 2008, 2227 and 2027 naming the job's binders) and binders
// (class 401: 36, 2007) listed in its 2018 and 2027, and as a stored job 263 (the data size, unit 0). Its
// name (attribute 4) is a text the host may set unless nameRefused.
struct JobSpec {
    std::string name = "job";
    uint16_t copies = 1;
    std::string owner = {};
    std::string clientNumber = {};
    JobTime time = {};
    uint16_t impressions = 0;
    uint32_t completedImpressions = 0;
    uint32_t dataSize = 0;
    std::vector<DocumentSpec> documents = {DocumentSpec{}};
    bool nameRefused = false;
    std::vector<BinderSpec> binders = {BinderSpec{}};
};

// Job-state codes the device reports.
enum JobState : uint8_t {
    kJobPending = 4,
    kJobProcessing = 5,
    kJobPaused = 6,
    kJobPrinting = 7,
    kJobCompleted = 9,
    kJobCancelled = 18,
    kJobAborted = 19,
    kJobStored = 20,
};

// Classes and containers the state knows by number.
inline constexpr uint32_t kClassDevice = 101;
inline constexpr uint32_t kClassJobService = 501;
inline constexpr uint32_t kClassPrinter = 601;
inline constexpr uint32_t kClassJob = 201;
inline constexpr uint32_t kClassDocument = 301;
inline constexpr uint32_t kClassBinder = 401;
inline constexpr uint32_t kClassFileBox = 1002;
inline constexpr uint32_t kContainerFileBoxes = 4033;
inline constexpr uint32_t kClassReservation = 2012;
// The port a reserved log channel answers at.
inline constexpr uint16_t kLogChannelPort = 47546;
// The status of a second Reserve while the channel is held.
inline constexpr uint16_t kReserveBusy = 16001;

class DeviceState {
public:
    DeviceState() = default;
    explicit DeviceState(const ObjectsSpec& spec);
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

    // Reads. ListAttributes answers the named attributes the object has, in request order (no ids: every
    // attribute): 1, 9 when it has none of them, 8 for an unknown object.
    uint16_t listAttributes(uint32_t object, std::span<const uint16_t> ids,
                            std::vector<std::pair<uint16_t, Value>>& out) const;
    std::optional<Value> attribute(uint32_t object, uint16_t id) const;
    bool hasObject(uint32_t object) const;
    // Sets an attribute the device itself maintains (the class object of that number when the object is
    // not declared).
    void put(uint32_t object, uint16_t id, Value value);

    // Writes a text the host may set: 1, 8 for an unknown object, 12 for an attribute that is not
    // settable or not a text, 30 when the object is a file box with a password and extra is not it.
    uint16_t setText(uint32_t object, uint16_t id, uint16_t charset, std::string_view bytes,
                     std::optional<uint32_t> extra, bool checkBoxPassword);

    // Runs a method: its result, or 14 when the object has no such method (8 for an unknown object).
    MethodResult execute(uint32_t object, uint16_t method, std::vector<uint8_t> params, uint8_t kind);
    // The bytes a storing method kept.
    std::vector<uint8_t> stored(uint32_t object, uint16_t method) const;

    // Jobs.
    uint32_t addJob(const JobSpec& job);
    uint32_t addStoredJob(uint32_t box, const JobSpec& job);
    std::optional<uint8_t> jobState(uint32_t job) const;
    // The job's state; on a version-1 device attribute 27 follows with the reason and the state before.
    void setJobState(uint32_t job, uint8_t state, uint8_t reason = 0);
    // The job's impressions printed and to print (attributes 2023 and 2004, u16 on the wire: held at
    // 65535).
    void progress(uint32_t job, uint32_t done, uint32_t total);
    // The version whose job attributes new jobs get (1 unless the device says otherwise).
    void setJobVersion(int version) { jobVersion_ = version; }
    void removeJob(uint32_t job);
    // The job controls: 1, 8 for an unknown job, 12 when the job's state forbids the change.
    uint16_t cancelJob(uint32_t job);
    uint16_t pauseJob(uint32_t job);
    uint16_t resumeJob(uint32_t job);
    uint16_t promoteJob(uint32_t job);
    uint16_t interruptJob(uint32_t job);
    // Removes a stored job: 1, 8 when there is none.
    uint16_t deleteStoredJob(uint32_t job);
    // Printer online or offline, and the reset kind last asked for.
    uint16_t setOnline(uint32_t object, bool online);
    uint16_t reset(uint32_t object, uint8_t kind);
    bool online() const;
    std::optional<uint8_t> lastReset() const;

    // Passwords.
    void checkUserPassword(uint32_t user, uint32_t password, bool& known, bool& accepted) const;
    bool checkBoxPassword(uint32_t box, uint32_t password) const;
    uint16_t changeBoxPassword(uint32_t box, uint32_t current, uint32_t next, uint32_t confirm);

    // Per-file results of deleting stored jobs, or moving them into a box: 1, 8 unknown, 30 password.
    std::vector<uint32_t> deleteFiles(uint32_t password, std::span<const uint32_t> ids);
    std::vector<uint32_t> replaceFiles(uint32_t box, uint32_t password1, uint32_t password2,
                                       std::span<const uint32_t> ids);
    // Prints a stored job as a new print job with the copies given (0: the stored job's): 1 and the new
    // job, 8 for an unknown stored job.
    uint16_t executeFile(uint32_t storedJob, uint16_t copies, uint32_t& newJob);

    // The log channel, opened at the address the device answers for it: 1 and the reservation number,
    // 16001 while it is held; released by that address (8 when it is not the reserved one).
    uint16_t reserve(const std::array<uint8_t, 32>& address, uint32_t& reservation);
    uint16_t unreserve(const uint8_t* address32);
    size_t reservations() const;
    // True when the address is the reserved channel's.
    bool isChannel(const uint8_t* address32) const;

    // Every object in creation order, as the paged lists see them.
    std::vector<ListedObject> listed() const;

private:
    struct Attribute {
        uint16_t id;
        Value value;
        bool settable;
    };
    struct Object {
        uint32_t handle = 0;
        uint32_t cls = 0;
        uint32_t container = 0;
        std::vector<Attribute> attributes;
        std::optional<uint32_t> password;  // file boxes
        uint8_t state = 0;                 // jobs
        uint8_t reason = 0;
        uint16_t copies = 1;
    };
    Object* find(uint32_t handle);
    const Object* find(uint32_t handle) const;
    Object& make(uint32_t handle, uint32_t cls, uint32_t container);
    void setAttribute(Object& object, uint16_t id, Value value, bool settable);
    uint32_t newJob(uint32_t container, uint8_t state, const JobSpec& job);
    void addVersion1Parts(Object& job, const JobSpec& spec);
    void addVersion2Parts(Object& job, const JobSpec& spec);
    void applyState(Object& job, uint8_t state, uint8_t reason);
    uint16_t changeJob(uint32_t job, uint8_t from1, uint8_t from2, uint8_t to);
    // The online flag, and the state attributes that show it (under the lock).
    void showOnline(bool online);
    std::vector<uint32_t> storedResults(std::optional<uint32_t> box, uint32_t password,
                                        std::span<const uint32_t> ids, uint32_t password2);

    mutable std::mutex mutex_;
    std::vector<Object> objects_;
    std::map<std::pair<uint32_t, uint16_t>, Method> methods_;
    std::map<std::pair<uint32_t, uint16_t>, std::vector<uint8_t>> stores_;
    std::vector<UserSpec> users_;
    uint32_t nextJob_ = 0x10000;
    int jobVersion_ = 1;
    bool online_ = true;
    std::optional<uint8_t> lastReset_;
    std::optional<std::array<uint8_t, 32>> channel_;
    uint32_t reservation_ = 0;
};

}  // namespace devsim

// Device methods as callables: each takes the call (object, method, parameters in device form, the
// device's store for the method) and gives a status, device-form result bytes and the method's own
// result code. BeReader and BeWriter read and write the big-endian numbers of the reordered methods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

struct MethodCall {
    uint32_t object = 0;
    uint16_t method = 0;
    std::vector<uint8_t> params;   // device form; for 104 the bytes of its block
    uint8_t kind = 0;              // 104: the kind of its block
    std::vector<uint8_t>* store = nullptr;  // kept by the device for this object and method
};

struct MethodResult {
    uint16_t status = 1;
    std::vector<uint8_t> bytes;
    uint16_t resultCode = 0;
};

using Method = std::function<MethodResult(const MethodCall&)>;

// Reads big-endian numbers front to back; a read past the end gives 0 and clears ok().
class BeReader {
public:
    explicit BeReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t read(unsigned width);
    uint8_t u8() { return static_cast<uint8_t>(read(1)); }
    uint16_t u16() { return static_cast<uint16_t>(read(2)); }
    uint32_t u32() { return static_cast<uint32_t>(read(4)); }
    bool ok() const { return ok_; }
    size_t left() const { return bytes_.size() - position_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

// Appends big-endian numbers.
class BeWriter {
public:
    BeWriter& write(uint64_t value, unsigned width);
    BeWriter& u8(uint8_t v) { return write(v, 1); }
    BeWriter& u16(uint16_t v) { return write(v, 2); }
    BeWriter& u32(uint32_t v) { return write(v, 4); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

namespace methods {
// Recorded only: answers 1 with no bytes (test print 103, head cleaning 104).
Method recorded();
// 16391, paper amount: {u32, u16, u16, u8} big-endian. A parameter whose last byte is not 0 stores the
// record, one whose last byte is 0 (the query) stores nothing; the result is the stored record (zeros
// before the first), big-endian. A parameter of another size gives 11.
Method paperAmount();
// The same with the record the device holds before any is stored.
Method paperAmount(uint32_t a, uint16_t b, uint16_t c, uint8_t d);
// {colour code, value} pairs as the consumable methods carry them.
using ColourValues = std::vector<std::pair<uint8_t, uint16_t>>;
// 16386, ranks: no parameter; the result is {u8 n, n x {u8 colour, u16 rank}}, big-endian.
Method ranks(ColourValues ranks);
// 16388, calibration: the parameter {0} asks for the values, {u8 n, n x {u8 colour, u16 value}}
// (big-endian) sets those colours' values; the result is the values held, in the same form. A
// parameter of another size gives 11.
Method calibration(ColourValues values);
// 16389 and 16390, adjustments: the parameter {0} asks for the values, {u8 n, n x u16} stores them; the
// result is {u8 n, n x u16} held (little-endian, as the wrapper hands these on). A parameter of another
// size gives 11.
Method adjustments(std::vector<uint16_t> values);
// 12560, fonts present: the parameter {u8 1, u8 0, Pascal "KVRD", Pascal font}; the result repeats it
// and adds a byte, 1 when the font is one of names. A parameter of another shape gives 11.
Method fonts(std::vector<std::string> names);
// 0x2010 of 0x01910000, named settings: the parameter {u8 operation, u8 0, Pascal name} (11 for another
// shape); the result {u8 operation, Pascal name, Pascal "", u8 value kind, u8 value, Pascal value text}
// (little-endian, as the wrapper hands it on); a name missing from the table answers status 8.
struct NamedSetting {
    uint8_t kind = 0;
    uint8_t value = 0;
    std::string text;
};
Method namedSettings(std::map<std::string, NamedSetting> table);
// 16394, pre-information: stores the parameter bytes (at least 23) and answers 1 with no bytes.
Method preInfo();
// One stored byte (16400, the media list number): a one-byte parameter is stored and answered back; a
// parameter of another size gives 11.
Method storedByte();
// 8211, numbered items: parameter eight little-endian u32 {700, 0, 20, 1, item, row, 0, 0}; the result
// is little-endian u32 words {700, 0, 0, item status, value word, data length} and the data from byte
// 24. An item missing from the table answers item status 8 with no data.
struct NumberedItem {
    uint32_t status = 0;
    uint32_t value = 0;
    std::vector<uint8_t> data;
};
// A number item's data: the u32, little-endian.
NumberedItem numberItem(uint32_t number, uint32_t status = 0);
// A text item's data: the text's bytes.
NumberedItem textItem(const std::string& text, uint32_t status = 0);
Method numberedItems(std::map<std::pair<uint32_t, uint32_t>, NumberedItem> table);
// 16393, parts level: no parameter; the result {u32, u8, u8} little-endian.
Method partsLevel(uint32_t level, uint8_t second, uint8_t third);
// 16402, ink tanks: no parameter; the result {u8 n, n x {u8 colour, u16 amount}}, big-endian.
Method inkTanks(ColourValues amounts);
// 16405 and 16406, word lists: the result {u16 n, n x u16}, big-endian, whatever the parameter.
Method wordList(std::vector<uint16_t> words);
// The disk methods: 16396 answers {checkResult}; 16397 answers {0} and starts a format whose progress
// 16398 answers, 0 then 50 more each time up to 100 (100 before any format); 16399 answers the
// parameter's byte back (11 without one).
struct DiskMethods {
    Method check;
    Method normalFormat;
    Method progress;
    Method quickFormat;
};
DiskMethods disks(uint8_t checkResult);
// 148 of the font service, paged by its own continuation: the parameter {u16 continuation, u16 size,
// u8, u8, u8 kind, 2 bytes} (little-endian, 11 for another size); each page {u16 next (0 on the
// last), u8 0, u16 n, n x {u16 0, Pascal name}} with perPage names.
Method fontList(std::vector<std::string> names, size_t perPage);
// 16403, calibration information: the result {u8 mode, u8 n, n x {u8 list id, u8 type, u16 medium
// type, u8 calibrated, u32 date word, u32 time word, u8 extended mode}}, big-endian.
struct CalibrationEntry {
    uint8_t listId = 0;
    uint8_t type = 0;
    uint16_t mediumType = 0;
    uint8_t calibrated = 0;
    uint32_t dateWord = 0;
    uint32_t timeWord = 0;
    uint8_t extendedMode = 0;
};
Method calibrationInfo(uint8_t mode, std::vector<CalibrationEntry> entries);
// 14849 of the device object, card users: the parameter {10 zero bytes, Pascal card id of 8 characters}
// (little-endian, as the wrapper hands it on); a card id of the table answers its u32 user number
// (little-endian), an unknown one status 8 with no bytes, a parameter of another shape 11.
Method cardUsers(std::map<std::string, uint32_t> table);

// 144, tray medium names: the parameter {u8 1, u8 255, Pascal setting name} (little-endian, 11 for
// another shape); the result {3 zero bytes, the Pascal setting name, 5 zero bytes, Pascal value} of
// the setting in the table (setting name → value), status 8 for a setting the table lacks.
Method trayMediumNames(std::map<std::string, std::string> names);
}  // namespace methods

}  // namespace devsim

// The fixture of administration sessions through the exports: library start and stop around each test,
// the installed printers, and the request builders and answer readers.
#include "AdminSessionFixture.h"

#include <array>
#include <thread>

#include "ObjRef.h"
#include "TreeDescribe.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItems.h"
#include "plist/TreeNode.h"

namespace {

constexpr uint32_t kTextBufferSize = 1025;

ObjHeader* AsObject(KRV_TICKET ticket) { return static_cast<ObjHeader*>(ticket); }

// A new string of the text in the system code page, released at the end of the scope.
struct Text : ObjRef {
    explicit Text(const char* text) : ObjRef(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding())) {}
};

// A new array of strings that holds its elements, for the class setter; released at the end of the scope.
struct TextArray : ObjRef {
    explicit TextArray(const std::vector<std::string>& texts)
        : ObjRef(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks)) {
        ok = obj != nullptr;
        for (const std::string& text : texts) {
            ObjRef element(StrCreateWithCString(ObjDefaultAllocator(), text.c_str(), StrSystemEncoding()));
            ok = ok && element.obj && ArrayAppend(obj, element.obj);
        }
    }
    bool ok = true;
};

int32_t Checked(int32_t status, const char* key) {
    EXPECT_EQ(status, 0) << "the request item " << key << " was not written";
    return status;
}

void Report(KRV_STATUS* status, KRV_STATUS value) {
    if (status) {
        *status = value;
    }
}

std::string StatusText(KRV_STATUS status) { return "<status " + std::to_string(status) + ">"; }

// Reads a data value by the data-copy rule: the size first, then the bytes.
template <class Read>
std::optional<std::string> ReadData(Read read, KRV_STATUS* status) {
    int32_t size = 0;
    KRV_STATUS result = read(nullptr, &size);
    std::string bytes;
    if (result == 0 && size > 0) {
        bytes.resize(static_cast<size_t>(size));
        result = read(bytes.data(), &size);
        bytes.resize(static_cast<size_t>(size < 0 ? 0 : size));
    }
    Report(status, result);
    if (result != 0) {
        return std::nullopt;
    }
    return bytes;
}

// Reads a list value and its elements; the array goes back to KRV_ArrayDispose.
template <class Elements, class Read>
auto ReadList(Read read, Elements elements, KRV_STATUS* status) -> decltype(elements(KRV_ARRAY{})) {
    KRV_ARRAY array = nullptr;
    const KRV_STATUS result = read(&array);
    Report(status, result);
    if (result != 0) {
        return std::nullopt;
    }
    auto values = elements(array);
    KRV_ArrayDispose(array);
    return values;
}

}  // namespace

void AdminSessionTest::SetUpTestSuite() {
    KRV_Initialize();
    KRV_Terminate();
    // Every builder and reader once: the constant strings they make live for the process.
    KRV_TICKET ticket = nullptr;
    KRV_TicketCreate(&ticket);
    SetText(ticket, "Warm.Text", "a");
    SetSInt32(ticket, "Warm.SInt32", 1);
    SetSInt32List(ticket, "Warm.SInt32List", {1});
    SetTextList(ticket, "Warm.TextList", {"a"});
    SetTriStateList(ticket, "Warm.TriStateList", {kTriTrue});
    SetUnknown(ticket, "Warm.Unknown", kUnknownCodeText);
    SetUnknown(ticket, "Warm.UnknownData", kUnknownCodeData);
    SetClassText(ticket, "Warm.Class", "Text", "a");
    SetClassSInt32(ticket, "Warm.Class", "SInt32", 1);
    SetClassSInt32List(ticket, "Warm.Class", "SInt32List", {1});
    SetClassTextList(ticket, "Warm.Class", "TextList", {"a"});
    SetClassUnknown(ticket, "Warm.Class", "Unknown", kUnknownCodeTriState);
    AnswerText(ticket, "Warm.Text");
    AnswerSInt32(ticket, "Warm.SInt32");
    AnswerBoolean(ticket, "Warm.Unknown");
    AnswerData(ticket, "Warm.Text");
    AnswerTextList(ticket, "Warm.TextList");
    AnswerSInt32List(ticket, "Warm.SInt32List");
    AnswerBooleanList(ticket, "Warm.TriStateList");
    AnswerClassText(ticket, "Warm.Class", "Text");
    AnswerClassSInt32(ticket, "Warm.Class", "SInt32");
    AnswerClassBoolean(ticket, "Warm.Class", "Unknown");
    AnswerClassData(ticket, "Warm.Class", "Text");
    AnswerClassTextList(ticket, "Warm.Class", "TextList");
    AnswerClassSInt32List(ticket, "Warm.Class", "SInt32List");
    HoldsNoItem(ticket);
    KRV_TicketDispose(ticket);
}

void AdminSessionTest::WarmClassUnknowns(std::initializer_list<UnknownTypeCode> codes) {
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
        return;
    }
    ObjHeader* classKey = StrCreateWithCString(ObjDefaultAllocator(), "Warm.Class", StrSystemEncoding());
    ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), "Warm", StrSystemEncoding());
    for (UnknownTypeCode code : codes) {
        TicketSet2ClassUnknown(ticket, classKey, key, code);
    }
    ObjRelease(classKey);
    ObjRelease(key);
    TicketDispose(ticket);
}

KRV_STATUS AdminSessionTest::GetInfoOnce(KRV_HANDLE handle, KRV_TICKET request) {
    KRV_TICKET answer = nullptr;
    const KRV_STATUS created = KRV_TicketCreate(&answer);
    if (created != 0) {
        return created;
    }
    const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
    KRV_TicketDispose(answer);
    return result;
}

devsim::Counters AdminSessionTest::OneBinding() {
    devsim::Counters counters;
    counters.bindings = 1;
    return counters;
}

AdminSessionTest::TwoThreadRuns AdminSessionTest::GetInfoOnTwoThreads(KRV_HANDLE handle, int rounds,
                                                                       const std::function<KRV_TICKET()>& request) {
    std::array<std::vector<KRV_TICKET>, 2> requests;
    TwoThreadRuns runs;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < rounds; ++i) {
            requests[t].push_back(request());
            runs.answers[t].push_back(NewTicket());
        }
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                runs.results[t].push_back(KRV_AdminGetInfo(handle, requests[t][i], runs.answers[t][i]));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return runs;
}

void AdminSessionTest::SetUp() {
    DevsimFixture::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    ipPort_ = UniquePortName("IP_192.0.2.11");
    spooler_.Port(ipPort_, "TCPMON.DLL", "Standard TCP/IP Port")
        .Registry("Standard TCP/IP Port", ipPort_, "IPAddress", kIpAddress)
        .Port("USB001", "USB Monitor", "Virtual printer port for USB")
        .Port("MVK1394_1", "MVK1394 Monitor", "IEEE 1394 port")
        .Printer(kIpPrinter, ipPort_, "Morvek LaserDrive 5000")
        .Printer(kUsbPrinter, "USB001", "Morvek InkDrive")
        .Printer(k1394Printer, "MVK1394_1", "Morvek LaserDrive");
    spooler_.Apply();
    ASSERT_EQ(KRV_Initialize(), 0);
}

void AdminSessionTest::TearDown() {
    for (KRV_TICKET ticket : tickets_) {
        KRV_TicketDispose(ticket);
    }
    tickets_.clear();
    for (PrinterAddress* address : addresses_) {
        KRV_PrinterAddressDispose(address);
    }
    addresses_.clear();
    // The count may already be 0 when the test stopped the library itself.
    KRV_Terminate();
    DevsimFixture::TearDown();
}

void AdminSessionTest::AddIpPrinter(const std::string& name, const std::string& dotted) {
    const std::string port = UniquePortName("IP_" + dotted);
    spooler_.Port(port, "TCPMON.DLL", "Standard TCP/IP Port")
        .Registry("Standard TCP/IP Port", port, "IPAddress", dotted)
        .Printer(name, port, "Morvek LaserDrive 5000");
    spooler_.Apply();
}

void AdminSessionTest::AddPortPrinter(const std::string& name, const std::string& port) {
    spooler_.Port(port, "", "").Printer(name, port, "Morvek InkDrive");
    spooler_.Apply();
}

PrinterAddress* AdminSessionTest::Address(const char* printerName) {
    PrinterAddress* address = nullptr;
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, printerName, nullptr, nullptr, &address), 0)
        << "no address for " << printerName;
    if (address) {
        addresses_.push_back(address);
    }
    return address;
}

KRV_STATUS AdminSessionTest::Open(const PrinterAddress* address, KRV_HANDLE* handle, KRV_TICKET openTicket) {
    return KRV_AdminOpen(handle, address, openTicket);
}

KRV_HANDLE AdminSessionTest::OpenPrinter(const char* printerName, KRV_TICKET openTicket) {
    const PrinterAddress* address = Address(printerName);
    if (!address) {
        return 0;
    }
    KRV_HANDLE handle = 0;
    EXPECT_EQ(Open(address, &handle, openTicket), 0) << "the open of " << printerName;
    return handle;
}

KRV_TICKET AdminSessionTest::NewTicket() {
    KRV_TICKET ticket = nullptr;
    EXPECT_EQ(KRV_TicketCreate(&ticket), 0);
    if (ticket) {
        tickets_.push_back(ticket);
    }
    return ticket;
}

KRV_TICKET AdminSessionTest::Request(std::initializer_list<const char*> textKeys) {
    KRV_TICKET ticket = NewTicket();
    for (const char* key : textKeys) {
        SetUnknown(ticket, key, kUnknownCodeText);
    }
    return ticket;
}

// ---- Request builders

int32_t AdminSessionTest::SetText(KRV_TICKET ticket, const char* key, const char* text) {
    Text keyString(key);
    Text value(text);
    return Checked(TicketSetString(AsObject(ticket), keyString.obj, value.obj), key);
}

int32_t AdminSessionTest::SetSInt32(KRV_TICKET ticket, const char* key, int32_t value) {
    Text keyString(key);
    return Checked(TicketSetSInt32(AsObject(ticket), keyString.obj, value), key);
}

int32_t AdminSessionTest::SetSInt32List(KRV_TICKET ticket, const char* key, const std::vector<int32_t>& values) {
    Text keyString(key);
    return Checked(TicketSetSInt32Array(AsObject(ticket), keyString.obj, values.data(),
                                        static_cast<uint32_t>(values.size())),
                   key);
}

int32_t AdminSessionTest::SetTextList(KRV_TICKET ticket, const char* key, const std::vector<std::string>& texts) {
    Text keyString(key);
    std::vector<const char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(text.c_str());
    }
    return Checked(TicketItemSetCStringArray(AsObject(ticket), TicketAgentCreator(), keyString.obj,
                                             pointers.empty() ? nullptr : pointers.data(),
                                             static_cast<uint32_t>(pointers.size()), 0),
                   key);
}

int32_t AdminSessionTest::SetTriStateList(KRV_TICKET ticket, const char* key, const std::vector<TriState>& values) {
    Text keyString(key);
    return Checked(TicketSetTriBoolArray(AsObject(ticket), keyString.obj, values.data(),
                                         static_cast<int32_t>(values.size())),
                   key);
}

int32_t AdminSessionTest::SetUnknown(KRV_TICKET ticket, const char* key, UnknownTypeCode code) {
    Text keyString(key);
    return Checked(TicketSetUnknown(AsObject(ticket), keyString.obj, code), key);
}

int32_t AdminSessionTest::SetClassText(KRV_TICKET ticket, const char* classKey, const char* key, const char* text) {
    Text classString(classKey);
    Text keyString(key);
    Text value(text);
    return Checked(TicketSet2ClassString(AsObject(ticket), classString.obj, keyString.obj, value.obj), key);
}

int32_t AdminSessionTest::SetClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key, int32_t value) {
    Text classString(classKey);
    Text keyString(key);
    return Checked(TicketSet2ClassSInt32(AsObject(ticket), classString.obj, keyString.obj, value), key);
}

int32_t AdminSessionTest::SetClassSInt32List(KRV_TICKET ticket, const char* classKey, const char* key,
                                             const std::vector<int32_t>& values) {
    Text classString(classKey);
    Text keyString(key);
    return Checked(TicketSet2ClassSInt32Array(AsObject(ticket), classString.obj, keyString.obj, values.data(),
                                              static_cast<int32_t>(values.size())),
                   key);
}

int32_t AdminSessionTest::SetClassTextList(KRV_TICKET ticket, const char* classKey, const char* key,
                                           const std::vector<std::string>& texts) {
    Text classString(classKey);
    Text keyString(key);
    TextArray array(texts);
    if (!array.ok) {
        return Checked(-108, key);
    }
    return Checked(TicketSet2ClassArray(AsObject(ticket), classString.obj, keyString.obj, array.obj), key);
}

int32_t AdminSessionTest::SetClassUnknown(KRV_TICKET ticket, const char* classKey, const char* key,
                                          UnknownTypeCode code) {
    Text classString(classKey);
    Text keyString(key);
    return Checked(TicketSet2ClassUnknown(AsObject(ticket), classString.obj, keyString.obj, code), key);
}

// ---- Answer readers

std::string AdminSessionTest::AnswerText(KRV_TICKET ticket, const char* key, KRV_STATUS* status) {
    std::array<char, kTextBufferSize> buffer{};
    const KRV_STATUS result = KRV_TicketGetCString(ticket, key, buffer.data(), kTextBufferSize);
    Report(status, result);
    return result == 0 ? std::string(buffer.data()) : StatusText(result);
}

std::optional<int32_t> AdminSessionTest::AnswerSInt32(KRV_TICKET ticket, const char* key, KRV_STATUS* status) {
    int32_t value = 0;
    const KRV_STATUS result = KRV_TicketGetSInt32(ticket, key, &value);
    Report(status, result);
    return result == 0 ? std::optional<int32_t>(value) : std::nullopt;
}

std::optional<uint8_t> AdminSessionTest::AnswerBoolean(KRV_TICKET ticket, const char* key, KRV_STATUS* status) {
    uint8_t value = 0;
    const KRV_STATUS result = KRV_TicketGetBoolean(ticket, key, &value);
    Report(status, result);
    return result == 0 ? std::optional<uint8_t>(value) : std::nullopt;
}

std::optional<std::string> AdminSessionTest::AnswerData(KRV_TICKET ticket, const char* key, KRV_STATUS* status) {
    return ReadData([&](void* buffer, int32_t* size) { return KRV_TicketGetData(ticket, key, buffer, size); },
                    status);
}

std::optional<std::vector<std::string>> AdminSessionTest::AnswerTextList(KRV_TICKET ticket, const char* key,
                                                                         KRV_STATUS* status) {
    return ReadList([&](KRV_ARRAY* array) { return KRV_TicketGetArray(ticket, key, array); }, ArrayTexts, status);
}

std::optional<std::vector<int32_t>> AdminSessionTest::AnswerSInt32List(KRV_TICKET ticket, const char* key,
                                                                       KRV_STATUS* status) {
    return ReadList([&](KRV_ARRAY* array) { return KRV_TicketGetArray(ticket, key, array); }, ArraySInt32s, status);
}

std::optional<std::vector<uint8_t>> AdminSessionTest::AnswerBooleanList(KRV_TICKET ticket, const char* key,
                                                                        KRV_STATUS* status) {
    return ReadList([&](KRV_ARRAY* array) { return KRV_TicketGetArray(ticket, key, array); }, ArrayBooleans,
                    status);
}

std::string AdminSessionTest::AnswerClassText(KRV_TICKET ticket, const char* classKey, const char* key,
                                              KRV_STATUS* status) {
    std::array<char, kTextBufferSize> buffer{};
    const KRV_STATUS result = KRV_TicketGet2ClassCString(ticket, classKey, key, buffer.data(), kTextBufferSize);
    Report(status, result);
    return result == 0 ? std::string(buffer.data()) : StatusText(result);
}

std::optional<int32_t> AdminSessionTest::AnswerClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key,
                                                           KRV_STATUS* status) {
    int32_t value = 0;
    const KRV_STATUS result = KRV_TicketGet2ClassSInt32(ticket, classKey, key, &value);
    Report(status, result);
    return result == 0 ? std::optional<int32_t>(value) : std::nullopt;
}

std::optional<uint8_t> AdminSessionTest::AnswerClassBoolean(KRV_TICKET ticket, const char* classKey, const char* key,
                                                            KRV_STATUS* status) {
    uint8_t value = 0;
    const KRV_STATUS result = KRV_TicketGet2ClassBoolean(ticket, classKey, key, &value);
    Report(status, result);
    return result == 0 ? std::optional<uint8_t>(value) : std::nullopt;
}

std::optional<std::string> AdminSessionTest::AnswerClassData(KRV_TICKET ticket, const char* classKey,
                                                             const char* key, KRV_STATUS* status) {
    return ReadData(
        [&](void* buffer, int32_t* size) { return KRV_TicketGet2ClassData(ticket, classKey, key, buffer, size); },
        status);
}

std::optional<std::vector<std::string>> AdminSessionTest::AnswerClassTextList(KRV_TICKET ticket, const char* classKey,
                                                                              const char* key, KRV_STATUS* status) {
    return ReadList([&](KRV_ARRAY* array) { return KRV_TicketGet2ClassArray(ticket, classKey, key, array); },
                    ArrayTexts, status);
}

std::optional<std::vector<int32_t>> AdminSessionTest::AnswerClassSInt32List(KRV_TICKET ticket, const char* classKey,
                                                                            const char* key, KRV_STATUS* status) {
    return ReadList([&](KRV_ARRAY* array) { return KRV_TicketGet2ClassArray(ticket, classKey, key, array); },
                    ArraySInt32s, status);
}

std::string AdminSessionTest::DescribeTicket(KRV_TICKET ticket) {
    return ticket ? DescribeTree(TreeFindRoot(AsObject(ticket))) : "<null>";
}

bool AdminSessionTest::HoldsNoItem(KRV_TICKET ticket) {
    KRV_TICKET fresh = nullptr;
    if (KRV_TicketCreate(&fresh) != 0) {
        ADD_FAILURE() << "no ticket to compare with";
        return false;
    }
    const bool same = DescribeTicket(ticket) == DescribeTicket(fresh);
    KRV_TicketDispose(fresh);
    return same;
}

// ---- Array elements

std::optional<std::vector<std::string>> ArrayTexts(KRV_ARRAY array) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
        std::array<char, kTextBufferSize> buffer{};
        if (KRV_ArrayGetCString(array, i, buffer.data(), kTextBufferSize) != 0) {
            return std::nullopt;
        }
        texts.emplace_back(buffer.data());
    }
    return texts;
}

std::optional<std::vector<int32_t>> ArraySInt32s(KRV_ARRAY array) {
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
        int32_t value = 0;
        if (KRV_ArrayGetSInt32(array, i, &value) != 0) {
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

std::optional<std::vector<uint8_t>> ArrayBooleans(KRV_ARRAY array) {
    std::vector<uint8_t> values;
    for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
        uint8_t value = 0;
        if (KRV_ArrayGetBoolean(array, i, &value) != 0) {
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

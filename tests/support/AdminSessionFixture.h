// Administration sessions as a host holds them, over the simulated network: the test builds the network
// (DevsimFixture), the library is started around each test, installed printers lead to the devices
// (SpoolerSetup: the emulation file on Linux, the spooler seam on Windows), and addresses, sessions,
// request tickets and answers go through the exports, with the request builders of the ticket engine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "SpoolerSetup.h"
#include "krvsrvc/krvsrvc.h"
#include "plist/TicketAnswers.h"

class AdminSessionTest : public DevsimFixture {
protected:
    // The installed printers of every test: one on a Standard TCP/IP port at 192.0.2.11 (profileV1's
    // address), one on USB001 (profileV1's port) and one on the IEEE 1394 port MVK1394_1.
    static constexpr const char* kIpPrinter = "Sim IP Printer";
    static constexpr const char* kUsbPrinter = "Sim USB Printer";
    static constexpr const char* k1394Printer = "Sim 1394 Printer";
    static constexpr const char* kIpAddress = "192.0.2.11";

    // Starts and stops the library once and runs every request builder and answer reader once, so that
    // what lives for the whole process is made before any baseline.
    static void SetUpTestSuite();
    // Makes the "UNKNOWN" value of each code once inside a class item of a ticket made and disposed again,
    // so that what lives for the process for those value kinds is made before any count.
    static void WarmClassUnknowns(std::initializer_list<UnknownTypeCode> codes);
    void SetUp() override;
    // Disposes the fixture's tickets and addresses, stops the library (which closes the sessions still
    // open), then checks the client, the wrapper and the leak counts.
    void TearDown() override;

    // Installs one more printer on a Standard TCP/IP port whose IPAddress is dotted / on a port of this
    // name (monitor and description as the port kind's own), and applies the spooler again.
    void AddIpPrinter(const std::string& name, const std::string& dotted);
    void AddPortPrinter(const std::string& name, const std::string& port);

    // The address of an installed printer from KRV_PrinterAddressCreate, disposed at tear-down; null,
    // with a failure, when the export does not answer 0.
    PrinterAddress* Address(const char* printerName);
    // KRV_AdminOpen on address with openTicket (null by default); the handle in *handle.
    static KRV_STATUS Open(const PrinterAddress* address, KRV_HANDLE* handle, KRV_TICKET openTicket = nullptr);
    // The address of printerName opened: the handle, 0 (with a failure) when the open does not answer 0.
    KRV_HANDLE OpenPrinter(const char* printerName, KRV_TICKET openTicket = nullptr);
    // A new empty ticket from KRV_TicketCreate, disposed at tear-down.
    KRV_TICKET NewTicket();

    // ---- Request builders: each writes one item under "Quellan.krvagent" through the ticket engine and
    // answers its status (a failure is reported; the test may look at the status too).
    static int32_t SetText(KRV_TICKET ticket, const char* key, const char* text);
    static int32_t SetSInt32(KRV_TICKET ticket, const char* key, int32_t value);
    static int32_t SetSInt32List(KRV_TICKET ticket, const char* key, const std::vector<int32_t>& values);
    static int32_t SetTextList(KRV_TICKET ticket, const char* key, const std::vector<std::string>& texts);
    static int32_t SetTriStateList(KRV_TICKET ticket, const char* key, const std::vector<TriState>& values);
    // The "UNKNOWN" value of a type code (1 text, 2 integer, 4 tri-state, 8 data, 257... their lists): how a
    // host asks for a key.
    static int32_t SetUnknown(KRV_TICKET ticket, const char* key, UnknownTypeCode code);
    // One value inside the class item classKey, keeping the class's other values.
    static int32_t SetClassText(KRV_TICKET ticket, const char* classKey, const char* key, const char* text);
    static int32_t SetClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key, int32_t value);
    static int32_t SetClassSInt32List(KRV_TICKET ticket, const char* classKey, const char* key,
                                      const std::vector<int32_t>& values);
    static int32_t SetClassTextList(KRV_TICKET ticket, const char* classKey, const char* key,
                                    const std::vector<std::string>& texts);
    static int32_t SetClassUnknown(KRV_TICKET ticket, const char* classKey, const char* key, UnknownTypeCode code);
    // A new request ticket that asks for each key with the "UNKNOWN" text; disposed at tear-down.
    KRV_TICKET Request(std::initializer_list<const char*> textKeys);

    // ---- Answer readers, through the KRV_Ticket*, KRV_TicketGet2Class* and KRV_Array* exports. The export's
    // status goes to *status when given; a text reader answers "<status N>" when the export fails, the
    // others nothing.
    static std::string AnswerText(KRV_TICKET ticket, const char* key, KRV_STATUS* status = nullptr);
    static std::optional<int32_t> AnswerSInt32(KRV_TICKET ticket, const char* key, KRV_STATUS* status = nullptr);
    static std::optional<uint8_t> AnswerBoolean(KRV_TICKET ticket, const char* key, KRV_STATUS* status = nullptr);
    static std::optional<std::string> AnswerData(KRV_TICKET ticket, const char* key, KRV_STATUS* status = nullptr);
    static std::optional<std::vector<std::string>> AnswerTextList(KRV_TICKET ticket, const char* key,
                                                                  KRV_STATUS* status = nullptr);
    static std::optional<std::vector<int32_t>> AnswerSInt32List(KRV_TICKET ticket, const char* key,
                                                                KRV_STATUS* status = nullptr);
    static std::optional<std::vector<uint8_t>> AnswerBooleanList(KRV_TICKET ticket, const char* key,
                                                                 KRV_STATUS* status = nullptr);
    static std::string AnswerClassText(KRV_TICKET ticket, const char* classKey, const char* key,
                                       KRV_STATUS* status = nullptr);
    static std::optional<int32_t> AnswerClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key,
                                                    KRV_STATUS* status = nullptr);
    static std::optional<uint8_t> AnswerClassBoolean(KRV_TICKET ticket, const char* classKey, const char* key,
                                                     KRV_STATUS* status = nullptr);
    static std::optional<std::string> AnswerClassData(KRV_TICKET ticket, const char* classKey, const char* key,
                                                      KRV_STATUS* status = nullptr);
    static std::optional<std::vector<std::string>> AnswerClassTextList(KRV_TICKET ticket, const char* classKey,
                                                                       const char* key, KRV_STATUS* status = nullptr);
    static std::optional<std::vector<int32_t>> AnswerClassSInt32List(KRV_TICKET ticket, const char* classKey,
                                                                     const char* key, KRV_STATUS* status = nullptr);

    // ---- Runs of GetInfo for the failure walks and the threads suites.
    // One GetInfo of request into an answer of its own, disposed again: its result (KRV_TicketCreate's when
    // the answer cannot be made).
    static KRV_STATUS GetInfoOnce(KRV_HANDLE handle, KRV_TICKET request);
    // What the client holds for one open session: its binding.
    static devsim::Counters OneBinding();
    // Two threads asking GetInfo of one session at once, rounds times each; each thread has tickets of its
    // own (request() makes each request; the answers are new tickets), so that no ticket is changed by two
    // threads at a time. Thread t's answer and result of round i are answers[t][i] and results[t][i].
    struct TwoThreadRuns {
        std::array<std::vector<KRV_TICKET>, 2> answers;
        std::array<std::vector<KRV_STATUS>, 2> results;
    };
    TwoThreadRuns GetInfoOnTwoThreads(KRV_HANDLE handle, int rounds, const std::function<KRV_TICKET()>& request);

    // The whole ticket as one line (DescribeTree of its root), to show that a call left it unchanged.
    static std::string DescribeTicket(KRV_TICKET ticket);
    // True when the ticket holds no item: it reads as a ticket fresh from KRV_TicketCreate.
    static bool HoldsNoItem(KRV_TICKET ticket);

    SpoolerSetup spooler_;
    std::string ipPort_;

private:
    std::vector<PrinterAddress*> addresses_;
    std::vector<KRV_TICKET> tickets_;
};

// The elements of a list answer read through KRV_ArrayGet*, one reader per element kind.
std::optional<std::vector<std::string>> ArrayTexts(KRV_ARRAY array);
std::optional<std::vector<int32_t>> ArraySInt32s(KRV_ARRAY array);
std::optional<std::vector<uint8_t>> ArrayBooleans(KRV_ARRAY array);

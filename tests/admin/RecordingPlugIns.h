// Recording plug-in tables for the administration tests: both versions' 13 entries write what they were
// called with into one ordered list, answer what the test sets, and can hold the get entry in a gate.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "krvsrvc/krvsrvc.h"

class RecordingPlugIns {
public:
    // What each entry answers, by version (index 1 or 2); all 0 after Reset.
    struct Results {
        KRV_STATUS create = 0;
        KRV_STATUS dispose = 0;
        KRV_STATUS open = 0;
        KRV_STATUS close = 0;
        KRV_STATUS get = 0;
        KRV_STATUS set = 0;
        KRV_STATUS control = 0;
        KRV_STATUS setEvent = 0;
        KRV_STATUS resetEvent = 0;
        KRV_STATUS idle = 0;
    };

    static RecordingPlugIns& Get();

    // Puts the recording tables in the plug-ins' place (and back); Reset forgets calls and settings.
    void Install();
    void Uninstall();
    void Reset();

    // The calls so far, one line each: "v1 create -> #1", "v1 open #1 bind 2", "v2 get #2", ...
    // Contexts are numbered in the order they were made.
    std::vector<std::string> Calls();
    // Contexts made and not yet disposed.
    int LiveContexts();

    Results& Answers(int version) { return results_[version]; }

    // Called inside every entry that gets a context (null: none); its text is added to the entry's line.
    void SetProbe(std::function<std::string()> probe);
    // The idle entry dispatches this ticket through the block (null: it dispatches nothing).
    void SetIdleEventTicket(KRV_TICKET ticket);

    // The last open's address pointer and bytes, and its open ticket.
    const PrinterAddress* LastOpenAddressPointer();
    PrinterAddress LastOpenAddress();
    KRV_TICKET LastOpenTicket();

    // The gate: while closed, the get entry waits in it. WaitInGate returns true once a get waits there
    // (false after 30 s).
    void CloseGate();
    bool WaitInGate();
    void OpenGate();

    // Used by the entries.
    std::string Probe();
    void Record(const std::string& line);
    std::string ContextName(const void* context);
    int NewContextId();
    void OnOpen(const PrinterAddress* address, KRV_TICKET ticket);
    void EnterGate();
    KRV_TICKET IdleEventTicket();
    void ContextDisposed();

private:
    std::mutex lock_;
    std::condition_variable gateChanged_;
    std::vector<std::string> calls_;
    Results results_[3];
    std::function<std::string()> probe_;
    KRV_TICKET idleEventTicket_ = nullptr;
    const PrinterAddress* lastOpenPointer_ = nullptr;
    PrinterAddress lastOpen_{};
    KRV_TICKET lastOpenTicket_ = nullptr;
    int nextContextId_ = 1;
    int liveContexts_ = 0;
    bool gateClosed_ = false;
    int inGate_ = 0;
};

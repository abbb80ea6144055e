// The fixture of the ticket tests: it makes the constant texts of the ticket layout before the leak check
// starts (they live as long as the process), and offers short forms for strings, tickets and items.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "platform/heap.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

inline constexpr char kKrvAgent[] = "Quellan.krvagent";

// Runs step with its n-th allocation failing, for n = 1, 2, ... until a run in which none failed. After
// each run, with no failure armed any more, check(failed, n) is told whether an allocation failed, and may
// release what the step made. The fixture's leak check covers the whole walk.
template <class Step, class Check>
void WalkStepFailures(Step&& step, Check&& check) {
    for (uint64_t n = 1; n < 100000; ++n) {
        const uint64_t start = platform::HeapAllocationCount();
        {
            platform::HeapFailureScope failNth(n);
            step();
        }
        const bool failed = platform::HeapAllocationCount() - start >= n;
        check(failed, n);
        if (!failed) {
            return;
        }
    }
    ADD_FAILURE() << "the step never ran out of allocations to fail";
}

class TicketTest : public LeakCheckedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new string that the fixture releases at the end of the test.
    ObjHeader* S(const std::string& bytes);
    // The constant string of a text; its blocks are declared permanent.
    ObjHeader* C(const char* text);
    // A new ticket of the type (none for null) that the fixture disposes of at the end of the test.
    ObjHeader* NewTicket(const char* type = "com.apple.print.JobTicket");
    // Keeps a ticket made elsewhere for disposal at the end of the test.
    ObjHeader* Keep(ObjHeader* ticket);

    // TicketReplaceItem of a text value (kind 7 "string" unless told otherwise).
    TicketStatus SetText(ObjHeader* ticket, const char* key, const std::string& text, const char* creator = kKrvAgent,
                         const char* valueName = "string", uint32_t kind = 7);
    // TicketReplaceItem of an empty "true" or "false".
    TicketStatus SetFlag(ObjHeader* ticket, const char* key, bool value, const char* creator = kKrvAgent);
    // TicketReplaceContainerItem filled with ArrayWriteElements or DictWriteElements.
    TicketStatus SetContainer(ObjHeader* ticket, const char* key, ObjHeader* container,
                              const char* creator = kKrvAgent);

    // The text value of an item ("" when absent) and TicketFindItem's code.
    std::string Text(ObjHeader* ticket, const char* key, TicketStatus* status = nullptr);

private:
    std::vector<ObjHeader*> strings_;
    std::vector<ObjHeader*> tickets_;
};

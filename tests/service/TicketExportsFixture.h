// The fixture of the ticket and array export tests: one ticket made through KRV_TicketCreate per test,
// disposed before the leak check, and the helpers that put items the exports cannot set into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "LeakCheck.h"
#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"

class TicketExportsTest : public LeakCheckedTest {
protected:
    // Runs every export once, so that the constant strings and texts the library keeps for the life of the
    // process exist before the first leak baseline.
    static void SetUpTestSuite();

    void SetUp() override {
        LeakCheckedTest::SetUp();
        ASSERT_EQ(KRV_TicketCreate(&ticket_), KRV_OK);
        ASSERT_NE(ticket_, nullptr);
    }
    void TearDown() override {
        KRV_TicketDispose(ticket_);
        LeakCheckedTest::TearDown();
    }

    ObjHeader* Ticket() const { return static_cast<ObjHeader*>(ticket_); }

    // Writes a list item whose elements are the given objects, each released here after the write.
    void SetList(const char* key, std::initializer_list<ObjHeader*> elements);
    // Writes a text / data / list value inside the class item classKey.
    void SetClassText(const char* classKey, const char* key, const std::string& text);
    void SetClassData(const char* classKey, const char* key, const std::string& bytes);
    void SetClassList(const char* classKey, const char* key, std::initializer_list<ObjHeader*> elements);

    KRV_TICKET ticket_ = nullptr;
};

// New value objects for list fixtures, each with one reference for SetList to release.
ObjHeader* TextElement(const std::string& text);
ObjHeader* IntegerElement(int32_t value);
ObjHeader* DataElement(const std::string& bytes);

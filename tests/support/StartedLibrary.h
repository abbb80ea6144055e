// A leak-checked fixture with the library started for each test and stopped after it. The library is
// started and stopped once before any baseline, so what it keeps for the life of the process is not
// counted against a test.
#pragma once

#include <gtest/gtest.h>

#include "LeakCheck.h"
#include "krvsrvc/krvsrvc.h"

class StartedLibraryTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        KRV_Initialize();
        KRV_Terminate();
    }
    void SetUp() override {
        LeakCheckedTest::SetUp();
        ASSERT_EQ(KRV_Initialize(), 0);
    }
    void TearDown() override {
        KRV_Terminate();
        LeakCheckedTest::TearDown();
    }
};

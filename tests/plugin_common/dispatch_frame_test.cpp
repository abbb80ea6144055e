// The dispatch frame: its checks, the session it chooses, and the walk of a handler table that the first
// non-zero result ends.
#include <gtest/gtest.h>

#include <string>

#include "plugin_common/Dispatch.h"

namespace {

struct FakeSession {
    std::string* trace;
    char name;
};

struct FakeContext {
    FakeSession* session;
    FakeSession* bindOnlySession;
};

// Each handler notes "<session><row>" in the trace; row 2 answers the session's wish.
intptr_t gRow2Result = 0;

intptr_t Row1(FakeSession* s, ObjHeader*, ObjHeader*) {
    *s->trace += std::string{s->name} + "1";
    return 0;
}
intptr_t Row2(FakeSession* s, ObjHeader*, ObjHeader*) {
    *s->trace += std::string{s->name} + "2";
    return gRow2Result;
}
intptr_t Row3(FakeSession* s, ObjHeader*, ObjHeader*) {
    *s->trace += std::string{s->name} + "3";
    return 0;
}

constexpr plugin::HandlerRow<FakeSession> kRows[] = {{"one", Row1}, {"two", Row2}, {"three", Row3}};

TEST(DispatchFrame, ChecksChoosesTheSessionAndStopsAtTheFirstError) {
    std::string trace;
    FakeSession admin{&trace, 'a'};
    FakeSession bindOnly{&trace, 'b'};
    int request = 0;
    int answer = 0;
    struct Case {
        const char* what;
        FakeSession* session;
        FakeSession* bindOnly;
        bool nullRequest;
        intptr_t row2;
        intptr_t result;
        const char* trace;
    };
    const Case cases[] = {
        {"administration session first", &admin, &bindOnly, false, 0, 0, "a1a2a3"},
        {"else the bind-only session", nullptr, &bindOnly, false, 0, 0, "b1b2b3"},
        {"no session: no handler runs", nullptr, nullptr, false, 0, 15831, ""},
        {"the first error ends the walk", &admin, nullptr, false, 15834, 15834, "a1a2"},
        {"a null ticket", &admin, nullptr, true, 0, -50, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        gRow2Result = c.row2;
        FakeContext context{c.session, c.bindOnly};
        EXPECT_EQ((plugin::Dispatch<FakeContext, FakeSession>(&context, c.nullRequest ? nullptr : &request, &answer,
                                                              kRows)),
                  c.result);
        EXPECT_EQ(trace, c.trace);
    }
    EXPECT_EQ((plugin::Dispatch<FakeContext, FakeSession>(nullptr, &request, &answer, kRows)), -50);
    FakeContext context{&admin, nullptr};
    EXPECT_EQ((plugin::Dispatch<FakeContext, FakeSession>(&context, &request, nullptr, kRows)), -50);
}

}  // namespace

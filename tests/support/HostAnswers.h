// Host names as the tests resolve them. The test main sets the default answers ("localhost" is
// 127.0.0.1, no other name resolves) before any test runs, so no test asks the system's resolver and no
// name query leaves the machine; a test that needs other names sets its own for its length.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/net.h"

// The answers every test starts with.
inline const platform::NetTestAnswers& DefaultHostAnswers() {
    static const platform::NetTestAnswers answers{{{"localhost", {127, 0, 0, 1}}}};
    return answers;
}

inline void UseDefaultHostAnswers() { platform::NetSetTestAnswers(&DefaultHostAnswers()); }

// Only the given names resolve while this lives; then the default answers again.
class ScopedHostAnswers {
public:
    explicit ScopedHostAnswers(std::vector<std::pair<std::string, platform::Ipv4Bytes>> hosts)
        : answers_{std::move(hosts)} {
        platform::NetSetTestAnswers(&answers_);
    }
    ~ScopedHostAnswers() { UseDefaultHostAnswers(); }
    ScopedHostAnswers(const ScopedHostAnswers&) = delete;
    ScopedHostAnswers& operator=(const ScopedHostAnswers&) = delete;

private:
    platform::NetTestAnswers answers_;
};

// The system's resolver answers while this lives; then the default answers again. Only for a name that
// the machine's hosts file answers, so that nothing is sent.
class ScopedSystemResolver {
public:
    ScopedSystemResolver() { platform::NetSetTestAnswers(nullptr); }
    ~ScopedSystemResolver() { UseDefaultHostAnswers(); }
    ScopedSystemResolver(const ScopedSystemResolver&) = delete;
    ScopedSystemResolver& operator=(const ScopedSystemResolver&) = delete;
};

// The write rule of the version-2 key handlers: the first failed write is the handler's result; later
// writes still happen but no longer hide it.
#pragma once

#include <cstdint>

class Xdmr2Writes {
public:
    void operator+=(intptr_t status) {
        if (result_ == 0) {
            result_ = status;
        }
    }
    intptr_t result() const { return result_; }

private:
    intptr_t result_ = 0;
};

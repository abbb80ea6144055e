// The entry point of every test executable.
#include <gtest/gtest.h>

#include "WrapXdmr/XdmrWrapClass.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The wrapper's session object lives from the first protocol start to the end of the process. Made
    // here, before any test counts heap blocks, so that a test that starts the protocol first does not
    // count it as a leak.
    XdmrWrapClass::GetInstance();
    return RUN_ALL_TESTS();
}

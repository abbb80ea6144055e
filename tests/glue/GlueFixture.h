// Shared helpers of the Glue tests: a leak-checked fixture whose wrapper log is on and readable, byte
// vectors written as hex, and one conversion that measures first and then writes into a block of exactly
// the measured size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "TempFolder.h"
#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "devsim/value.h"
#include "platform/module.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(std::initializer_list<int> values) { return Bytes(values.begin(), values.end()); }

inline std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// The wrapper log on, in a folder of the test's own.
class GlueTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        hostPath_ = folder_.File("host.exe");
        platform::SetHostExecutablePathForTest(hostPath_.c_str());
        WriteTextFile(folder_.File("PXdmr.ini"), "[Log]\nLog=1\n");
        xdmrLogSwitch();
    }
    void TearDown() override {
        platform::SetHostExecutablePathForTest("");
        xdmrLogSwitch();
        platform::SetHostExecutablePathForTest(nullptr);
        LeakCheckedTest::TearDown();
    }
    std::vector<std::string> LogLines() const { return ReadLines(folder_.File("PXdmr.Log")); }
    // The log lines of one category, by its name, without the time stamp.
    std::vector<std::string> LogOf(const std::string& category) const {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.rfind(category + ": ", 0) == 0) {
                const std::string rest = line.substr(category.size() + 2);
                found.push_back(rest.substr(0, rest.find(" (")));
            }
        }
        return found;
    }

    TempFolder folder_;
    std::string hostPath_;
};

struct Converted {
    XdmrStatus status = 0;
    Bytes bytes;
};

// write(sink) runs once measuring and once into a block of exactly the measured size; the two must agree
// on status and length.
template <class Write>
Converted MeasureThenWrite(Write&& write) {
    GlueSink measure = GlueSink::Measure();
    const XdmrStatus measured = write(measure);
    Bytes block(measure.offset(), 0);
    GlueSink sink = GlueSink::Into(block.data(), block.size());
    Converted result;
    result.status = write(sink);
    EXPECT_EQ(result.status, measured) << "the measure and the write disagree on the status";
    EXPECT_EQ(sink.offset(), measure.offset()) << "the measure and the write disagree on the length";
    block.resize(sink.offset());
    result.bytes = block;
    return result;
}

inline Converted AttributeToGlue(uint16_t id, const devsim::Value& value, bool withLength) {
    devsim::ClientTree tree(value, id);
    EXPECT_TRUE(tree.ok());
    return MeasureThenWrite([&](GlueSink& sink) { return GlueWriteAttribute(sink, id, tree.root(), withLength); });
}

inline Converted ValueToGlue(uint16_t id, const devsim::Value& value) {
    devsim::ClientTree tree(value, id);
    EXPECT_TRUE(tree.ok());
    return MeasureThenWrite([&](GlueSink& sink) { return XdmrToGlue(sink, id, tree.root()); });
}

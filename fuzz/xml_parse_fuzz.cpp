// Fuzzes the XML parse: any bytes are refused or parsed; what parses writes back to a text that parses to
// a document that writes the same text again; nothing leaks. A broken property aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/heap.h"
#include "siblings/qmx/qmx.h"

namespace {

// The document's text through the two steps; the caller frees it. Null when the write fails.
char* WriteText(qmx::DOMParser& parser, const qmx::Document* document, size_t* size) {
    if (!parser.write(document, nullptr, size)) {
        return nullptr;
    }
    char* text = static_cast<char*>(std::malloc(*size + 1));
    size_t length = *size;
    if (!text || !parser.write(document, text, &length) || length != *size) {
        std::abort();
    }
    return text;
}

void CheckDomRoundTrip(const uint8_t* data, size_t size) {
    qmx::DOMParser parser;
    qmx::Document* document = parser.parse(reinterpret_cast<const char*>(data), size);
    if (!document) {
        return;
    }
    size_t firstSize = 0;
    char* first = WriteText(parser, document, &firstSize);
    if (!first) {
        std::abort();  // whatever parses is within the depth cap, so it writes
    }
    parser.free(document);
    qmx::Document* again = parser.parse(first, firstSize);
    if (!again) {
        std::abort();
    }
    size_t secondSize = 0;
    char* second = WriteText(parser, again, &secondSize);
    if (!second || secondSize != firstSize || std::memcmp(first, second, firstSize) != 0) {
        std::abort();
    }
    parser.free(again);
    std::free(first);
    std::free(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int64_t blocks = platform::HeapLiveBlocks();
    CheckDomRoundTrip(data, size);
    if (platform::HeapLiveBlocks() != blocks) {
        std::abort();
    }
    return 0;
}

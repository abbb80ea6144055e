// Fuzzes the XML parse, in the DOM and through the bridge into value-object trees: any bytes are refused or
// parsed; what parses writes back to a text that parses again and writes the same text, and a copy made
// straight from the parsed tree is the tree that text parses into; nothing leaks and no object is left
// alive. A broken property aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/heap.h"
#include "plist/DataObject.h"
#include "plist/ObjRuntime.h"
#include "plist/XmlBridge.h"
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

// The text of a tree parsed from the data object, written back; null when the parse refused the text.
ObjHeader* BridgeRoundTrip(ObjHeader* text) {
    ObjHeader* tree = PlistParseData(ObjDefaultAllocator(), text, nullptr, 0, 1);
    if (!tree) {
        return nullptr;
    }
    ObjHeader* written = PlistCreateXmlData(ObjDefaultAllocator(), tree);
    ObjHeader* throughDom = PlistCreateXmlDataThroughDom(ObjDefaultAllocator(), tree);
    ObjHeader* copy = nullptr;
    const PlistCopyResult copied = PlistCopyTree(tree, &copy);
    ObjRelease(tree);
    if (copied == PlistCopyResult::kFailed || (copied == PlistCopyResult::kCopied) != (copy != nullptr)) {
        std::abort();
    }
    if (copy) {
        // A copy straight from the tree is the tree its text parses into: it writes the same text again.
        ObjHeader* reparsed = written ? PlistParseData(ObjDefaultAllocator(), written, nullptr, 0, 1) : nullptr;
        ObjHeader* fromCopy = PlistCreateXmlData(ObjDefaultAllocator(), copy);
        ObjHeader* fromParse = reparsed ? PlistCreateXmlData(ObjDefaultAllocator(), reparsed) : nullptr;
        if (!fromCopy || !fromParse || DataGetLength(fromCopy) != DataGetLength(fromParse) ||
            std::memcmp(DataGetBytePtr(fromCopy), DataGetBytePtr(fromParse), DataGetLength(fromCopy)) != 0) {
            std::abort();
        }
        ObjRelease(copy);
        ObjRelease(reparsed);
        ObjRelease(fromCopy);
        ObjRelease(fromParse);
    }
    if (!written || !throughDom) {
        std::abort();  // every parsed tree can be written
    }
    // The write straight from the tree gives the bytes of the write through a DOM.
    if (DataGetLength(written) != DataGetLength(throughDom) ||
        std::memcmp(DataGetBytePtr(written), DataGetBytePtr(throughDom), DataGetLength(written)) != 0) {
        std::abort();
    }
    ObjRelease(throughDom);
    return written;
}

void CheckBridgeRoundTrip(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) {
        return;
    }
    ObjHeader* input = DataCreate(ObjDefaultAllocator(), data, static_cast<uint32_t>(size));
    if (!input) {
        std::abort();
    }
    ObjHeader* first = BridgeRoundTrip(input);
    ObjRelease(input);
    if (!first) {
        return;
    }
    ObjHeader* second = BridgeRoundTrip(first);
    if (!second || DataGetLength(second) != DataGetLength(first) ||
        std::memcmp(DataGetBytePtr(second), DataGetBytePtr(first), DataGetLength(first)) != 0) {
        std::abort();
    }
    ObjRelease(first);
    ObjRelease(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int64_t blocks = platform::HeapLiveBlocks();
    const int64_t objects = ObjLiveCount();
    CheckDomRoundTrip(data, size);
    CheckBridgeRoundTrip(data, size);
    if (platform::HeapLiveBlocks() != blocks || ObjLiveCount() != objects) {
        std::abort();
    }
    return 0;
}

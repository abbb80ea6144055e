// The DOM's writer: the document as XML text, in one walk that either counts the bytes or writes them, so
// the size it reports is exactly what it writes. It puts no white space between nodes and escapes text so
// that the parser gives back every byte: & < > by name, control bytes as numeric references.
#include "siblings/qmx/qmx.h"

#include <cstring>

namespace qmx {
namespace {

// Where the text goes: nowhere (counting) or a buffer of a fixed capacity.
struct Sink {
    char* out;
    size_t capacity;
    size_t size = 0;
    bool failed = false;

    void Put(const char* bytes, size_t count) {
        if (failed || count == 0) {
            return;
        }
        if (count > SIZE_MAX - size || (out && count > capacity - size)) {
            failed = true;
            return;
        }
        if (out) {
            std::memcpy(out + size, bytes, count);
        }
        size += count;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const Xstring& text) { Put(text.jis_str(), text.length()); }

    void PutEscapedText(const Xstring& text) {
        const char* bytes = text.jis_str();
        const size_t length = text.length();
        size_t run = 0;  // start of the bytes not yet put
        for (size_t i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const char* escape = nullptr;
            char reference[6];
            if (c == '&') {
                escape = "&amp;";
            } else if (c == '<') {
                escape = "&lt;";
            } else if (c == '>') {
                escape = "&gt;";
            } else if (c < 0x20) {
                // Tabs and line ends too: a reference keeps them exactly as they were.
                size_t n = 0;
                reference[n++] = '&';
                reference[n++] = '#';
                if (c >= 10) {
                    reference[n++] = static_cast<char>('0' + c / 10);
                }
                reference[n++] = static_cast<char>('0' + c % 10);
                reference[n++] = ';';
                reference[n] = '\0';
                escape = reference;
            } else {
                continue;
            }
            Put(bytes + run, i - run);
            Put(escape);
            run = i + 1;
        }
        Put(bytes + run, length - run);
    }
};

// Walks the document without recursion; the stack of open elements is bounded by kMaxDepth.
bool WriteDocument(const Document& document, Sink& sink) {
    struct Frame {
        const Node* node;
        uint32_t next;  // index of the next child to write
    };
    Frame stack[kMaxDepth + 1];
    uint32_t top = 0;
    stack[0] = {&document, 0};
    while (!sink.failed) {
        Frame& frame = stack[top];
        const NodeList& children = frame.node->getChildNodes();
        if (frame.next == children.getLength()) {
            if (top == 0) {
                break;
            }
            sink.Put("</");
            sink.Put(frame.node->getNodeName());
            sink.Put(">");
            --top;
            continue;
        }
        const Node* child = children.item(frame.next++);
        switch (child->getNodeType()) {
            case TEXT_NODE:
                sink.PutEscapedText(child->getNodeValue());
                break;
            case PROCESSING_INSTRUCTION_NODE:
                sink.Put("<?");
                sink.Put(child->getNodeName());
                if (child->getNodeValue().length() > 0) {
                    sink.Put(" ");
                    sink.Put(child->getNodeValue());
                }
                sink.Put("?>");
                break;
            case ELEMENT_NODE:
                if (top + 1 > kMaxDepth) {
                    return false;
                }
                sink.Put("<");
                sink.Put(child->getNodeName());
                if (child->getChildNodes().getLength() == 0) {
                    sink.Put("/>");
                } else {
                    sink.Put(">");
                    stack[++top] = {child, 0};
                }
                break;
            default:
                return false;
        }
    }
    return !sink.failed;
}

}  // namespace

bool DOMParser::write(const Document* document, char* buffer, size_t* length) noexcept {
    if (!document || !length) {
        return false;
    }
    Sink sink{buffer, buffer ? *length : 0};
    if (!WriteDocument(*document, sink)) {
        return false;
    }
    *length = sink.size;
    return true;
}

}  // namespace qmx

// The DOM's writer: the document as XML text, in one walk that counts the bytes, writes them into the
// caller's buffer, or writes them into a text of its own that doubles as it fills, so the size it reports
// is exactly what it writes. It puts no white space between nodes and escapes text so that the parser
// gives back every byte: & < > by name, control bytes as numeric references.
#include "siblings/qmx/qmx.h"

#include "siblings/qmx/TextSink.h"

namespace qmx {
namespace {

using text::Sink;

// Walks the document without recursion; the stack of open elements is bounded by kMaxDepth.
bool WriteDocument(const Document& document, Sink& sink) {
    struct Frame {
        const Node* node;
        uint32_t next;  // index of the next child to write
    };
    Frame stack[kMaxDepth + 1];
    uint32_t top = 0;
    stack[0] = {&document, 0};
    while (!sink.Failed()) {
        Frame& frame = stack[top];
        const NodeList& children = frame.node->getChildNodes();
        if (frame.next == children.getLength()) {
            if (top == 0) {
                break;
            }
            sink.PutTag("</", 2, frame.node->getNodeName(), ">", 1);
            --top;
            continue;
        }
        const Node* child = children.item(frame.next++);
        switch (child->getNodeType()) {
            case TEXT_NODE:
                sink.PutEscapedText(child->getNodeValue());
                break;
            case PROCESSING_INSTRUCTION_NODE:
                if (child->getNodeValue().length() > 0) {
                    sink.PutTag("<?", 2, child->getNodeName(), " ", 1);
                    sink.Put(child->getNodeValue());
                    sink.Put("?>", 2);
                } else {
                    sink.PutTag("<?", 2, child->getNodeName(), "?>", 2);
                }
                break;
            case ELEMENT_NODE:
                if (top + 1 > kMaxDepth) {
                    return false;
                }
                if (child->getChildNodes().getLength() == 0) {
                    sink.PutTag("<", 1, child->getNodeName(), "/>", 2);
                } else {
                    sink.PutTag("<", 1, child->getNodeName(), ">", 1);
                    stack[++top] = {child, 0};
                }
                break;
            default:
                return false;
        }
    }
    return !sink.Failed();
}

}  // namespace

bool DOMParser::write(const Document* document, char* buffer, size_t* length) noexcept {
    if (!document || !length) {
        return false;
    }
    Sink sink(buffer ? Sink::Mode::kFixed : Sink::Mode::kCount, buffer, buffer ? *length : 0);
    if (!WriteDocument(*document, sink)) {
        return false;
    }
    *length = sink.Size();
    return true;
}

bool DOMParser::writeText(const Document* document, Xstring* text) noexcept {
    if (!document || !text) {
        return false;
    }
    Sink sink(Sink::Mode::kGrowing, nullptr, 0);
    if (!WriteDocument(*document, sink)) {
        return false;
    }
    const size_t size = sink.Size();
    if (size > Xstring::kMaxLength) {
        return false;
    }
    char* bytes = sink.Release();
    if (!bytes) {
        return false;
    }
    *text = Xstring::Adopt(bytes, size);
    return true;
}

}  // namespace qmx

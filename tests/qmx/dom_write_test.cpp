// The DOM's writer and node creators: canonical texts write back byte for byte, the two-step size and
// text and the one-pass text (always the same bytes), what the creators and appendChild refuse, nodes
// added to a parsed document, the depth cap on writing, and allocation failures.
#include <gtest/gtest.h>

#include <string>

#include "DomDescribe.h"
#include "LeakCheck.h"
#include "platform/heap.h"
#include "siblings/qmx/qmx.h"

namespace {

// Compares the bytes the writer produces for documents that were parsed or built by hand. A
// document comes from parse, or from createDocument and appendChild; Write and Reparse turn it
// back into text for the comparison. The document owns the nodes its creators hand out, placed or
// not, so a single parser_.free releases them and must run before the test ends. The allocation
// tests repeat one scenario while a HeapFailureScope fails the first allocation, then the second
// and so on, until a round gets through.
class DomWriteTest : public LeakCheckedTest {
protected:
    qmx::DOMParser parser_;

    // The text of a document through the two steps, or "<failed>". The one-pass write must give the
    // same bytes, followed by a NUL.
    std::string Write(const qmx::Document* document) {
        size_t size = 0;
        // With a null buffer the call only reports the size. If it refuses, the one-pass write has
        // to refuse the same document.
        if (!parser_.write(document, nullptr, &size)) {
            EXPECT_FALSE(parser_.writeText(document, &unused_)) << "the one-pass write accepts what the two steps refuse";
            return "<failed>";
        }
        std::string text(size, '\0');
        size_t length = size;
        // For an empty document size is 0, but data() of an empty string is still non-null, so
        // this remains a write and is not taken for a size query. The length that comes back must
        // equal the size announced before.
        if (!parser_.write(document, text.data(), &length) || length != size) {
            return "<failed>";
        }
        if (platform::HeapFailArmed()) {
            return text;  // a test walking allocation failures: the one-pass write would take one of them
        }
        qmx::Xstring onePass;
        EXPECT_TRUE(parser_.writeText(document, &onePass));
        EXPECT_EQ(std::string(onePass.jis_str(), onePass.length()), text) << "the one-pass write differs";
        EXPECT_EQ(onePass.jis_str()[onePass.length()], '\0');
        return text;
    }

    // Receives text only if a one-pass write succeeds where the two-step write failed.
    qmx::Xstring unused_;

    // Parses and writes back. "<refused>" means the parse failed and "<failed>" that the write
    // did, so a mismatch shows which half went wrong.
    std::string Reparse(const std::string& text) {
        qmx::Document* document = parser_.parse(text.data(), text.size());
        if (!document) {
            return "<refused>";
        }
        std::string written = Write(document);
        parser_.free(document);
        return written;
    }
};

TEST_F(DomWriteTest, CanonicalTextsWriteBackUnchanged) {
    // Both <a/> and <a></a> are listed because the two forms must stay distinct through a parse.
    // Control characters are written as decimal references, NUL included, while bytes from 0x7F up
    // and quotes in text go out raw. White space between elements is kept as text.
    const std::string texts[] = {
        "<a/>",
        "<a></a>",
        "<?xml version=\"1.0\"?><plist><dict><key>k</key><string>v</string><date/><array/></dict></plist>",
        "<?xml?><a/>",
        "<a>&amp;&lt;&gt;\"'</a>",
        "<a>&#0;&#1;&#9;&#10;&#13;&#31;</a>",
        "<a>\x80\x82\xA0\xFF\x7F</a>",
        "<a> <b/> </a>",
        "<a>t<b>u</b>v<?p d?></a><?q?>",
        std::string(100000, 'x').insert(0, "<a>").append("</a>"),
    };
    // The last text is 100007 bytes long, one run of 100000 characters between its tags.
    for (const std::string& text : texts) {
        EXPECT_EQ(Reparse(text), text);
    }
}

TEST_F(DomWriteTest, OtherFormsWriteInTheWritersForm) {
    // Spaces inside tags and white space around the document element are dropped. References to
    // printable characters become the characters themselves: &#x41; and &#065; are both 65, "A". A
    // raw CR LF is not folded into one line end but gives &#13;&#10;. A comment vanishes and a
    // CDATA section becomes escaped text, so x, y and <z> join into one run. An empty CDATA
    // section still leaves the start and end tag form.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"<a />", "<a/>"},
        {"<a ></a >", "<a></a>"},
        {" <a/>\n", "<a/>"},
        {"<a>&#x41;&#065;&quot;&apos;</a>", "<a>AA\"'</a>"},
        {"<a>\t\r\n\x01</a>", "<a>&#9;&#13;&#10;&#1;</a>"},
        {"<a>x<!--c-->y<![CDATA[<z>]]></a>", "<a>xy&lt;z&gt;</a>"},
        {"<a><![CDATA[]]></a>", "<a></a>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reparse(c.text), c.written) << c.text;
    }
}

TEST_F(DomWriteTest, TwoStepWriteReportsTheSizeAndRefusesSmallBuffers) {
    qmx::Document* document = parser_.createDocument();
    ASSERT_NE(document, nullptr);
    // Starts at 99 so that the 0 expected below must have been stored by the call.
    size_t size = 99;
    EXPECT_TRUE(parser_.write(document, nullptr, &size));
    EXPECT_EQ(size, 0u) << "an empty document is an empty text";

    qmx::Node* pi = document->createProcessingInstruction(qmx::Xstring("xml"), qmx::Xstring("version=\"1.0\""));
    ASSERT_NE(document->appendChild(pi), nullptr);
    qmx::Node* root = document->appendChild(document->createElement(qmx::Xstring("plist")));
    ASSERT_NE(root, nullptr);
    qmx::Node* leaf = root->appendChild(document->createElement(qmx::Xstring("string")));
    ASSERT_NE(leaf, nullptr);
    // The text is stored raw; "<" becomes &lt; only when it is written.
    ASSERT_NE(leaf->appendChild(document->createTextNode(qmx::Xstring("a<b", 3))), nullptr);
    const std::string expected = "<?xml version=\"1.0\"?><plist><string>a&lt;b</string></plist>";
    EXPECT_EQ(Write(document), expected);

    // The text has 59 bytes. A size of 58 is refused and left at 58; a size of 63 is accepted and
    // lowered to 59, and the four "#" after the text must survive.
    std::string buffer(expected.size() + 4, '#');
    size = expected.size() - 1;
    EXPECT_FALSE(parser_.write(document, buffer.data(), &size)) << "one byte short";
    EXPECT_EQ(size, expected.size() - 1);
    size = buffer.size();
    EXPECT_TRUE(parser_.write(document, buffer.data(), &size));
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(buffer.substr(size), "####") << "nothing past the text, no terminator";

    EXPECT_FALSE(parser_.write(nullptr, nullptr, &size));
    EXPECT_FALSE(parser_.write(document, nullptr, nullptr));
    qmx::Xstring text;
    EXPECT_FALSE(parser_.writeText(nullptr, &text));
    EXPECT_FALSE(parser_.writeText(document, nullptr));
    parser_.free(document);
}

TEST_F(DomWriteTest, CreatorsRefuseWhatCouldNotBeReadBack) {
    qmx::Document* document = parser_.createDocument();
    ASSERT_NE(document, nullptr);
    // Each name is empty or holds a character that would end or split the name when the tag is
    // read again, or a control character.
    for (const char* name : {"", "a b", "a<", "a>", "a/", "a=", "a&", "a\"", "a'", "a?", "a!", "a\tb", "\x01"}) {
        EXPECT_EQ(document->createElement(qmx::Xstring(name)), nullptr) << name;
    }
    // The explicit length carries the NUL into the name; without it the string would end at "a",
    // which is a valid name.
    EXPECT_EQ(document->createElement(qmx::Xstring("a\0b", 3)), nullptr);
    EXPECT_NE(document->createElement(qmx::Xstring("com.apple.print.ticket:x-1_\x82\xA0")), nullptr);
    EXPECT_EQ(document->createProcessingInstruction(qmx::Xstring(""), qmx::Xstring("d")), nullptr);
    // "?>" inside the data would close the instruction early. Leading white space in the data is
    // refused as well, since it would merge with the space that separates target and data. "a?b>"
    // is fine because its "?" and ">" are not adjacent.
    EXPECT_EQ(document->createProcessingInstruction(qmx::Xstring("p"), qmx::Xstring("a?>b")), nullptr);
    EXPECT_EQ(document->createProcessingInstruction(qmx::Xstring("p"), qmx::Xstring(" d")), nullptr);
    EXPECT_NE(document->createProcessingInstruction(qmx::Xstring("p"), qmx::Xstring("a?b>")), nullptr);
    // Empty text is allowed, unlike an empty element name or target.
    EXPECT_NE(document->createTextNode(qmx::Xstring()), nullptr);
    parser_.free(document);
}

TEST_F(DomWriteTest, AppendChildRefusesBadPlacements) {
    qmx::Document* document = parser_.createDocument();
    qmx::Document* other = parser_.createDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(other, nullptr);
    auto element = [&](qmx::Document* d, const char* name) { return d->createElement(qmx::Xstring(name)); };

    // The order of the calls below matters, since each refusal has to come from the one rule it
    // names. Refused nodes stay unplaced and are released with the document that created them.
    qmx::Node* a = element(document, "a");
    qmx::Node* b = element(document, "b");
    qmx::Node* text = document->createTextNode(qmx::Xstring("t"));
    qmx::Node* decl = document->createProcessingInstruction(qmx::Xstring("xml"), qmx::Xstring("v"));
    EXPECT_EQ(a->appendChild(nullptr), nullptr);
    EXPECT_EQ(a->appendChild(element(other, "x")), nullptr) << "a node of another document";
    EXPECT_EQ(a->appendChild(a), nullptr) << "itself";
    EXPECT_EQ(a->appendChild(document), nullptr) << "a document";
    EXPECT_EQ(a->appendChild(b), b);
    EXPECT_EQ(a->appendChild(b), nullptr) << "already placed";
    // At this point a has no parent yet, so the refusal can only come from b lying beneath it, not
    // from a being placed already.
    EXPECT_EQ(b->appendChild(a), nullptr) << "an ancestor";
    EXPECT_EQ(b->appendChild(text), text);
    EXPECT_EQ(text->appendChild(element(document, "c")), nullptr) << "under a text";
    EXPECT_EQ(a->appendChild(decl), nullptr) << "the declaration inside an element";
    EXPECT_EQ(document->appendChild(document->createTextNode(qmx::Xstring("t"))), nullptr) << "text in a document";
    EXPECT_EQ(document->appendChild(a), a);
    // decl was refused under a and is still unplaced, so here it is its position after a that is
    // refused.
    EXPECT_EQ(document->appendChild(decl), nullptr) << "the declaration after other nodes";
    EXPECT_EQ(document->appendChild(element(document, "second")), nullptr) << "a second document element";
    EXPECT_EQ(document->getDocumentElement(), a);
    EXPECT_EQ(a->getParentNode(), document);
    EXPECT_EQ(b->getOwnerDocument(), document);
    EXPECT_EQ(Write(document), "<a><b>t</b></a>");
    parser_.free(document);
    parser_.free(other);
}

TEST_F(DomWriteTest, WritingRefusesNestingPastTheCap) {
    // The cap is inclusive: kMaxDepth nested elements are written, one more is refused. The
    // document itself does not count as a level.
    for (const uint32_t depth : {qmx::kMaxDepth, qmx::kMaxDepth + 1}) {
        qmx::Document* document = parser_.createDocument();
        ASSERT_NE(document, nullptr);
        qmx::Node* parent = document;
        for (uint32_t i = 0; i < depth; ++i) {
            // appendChild has no depth limit of its own, so a tree too deep to write can still be
            // built, and must still be freed.
            parent = parent->appendChild(document->createElement(qmx::Xstring("e")));
            ASSERT_NE(parent, nullptr);
        }
        size_t size = 0;
        EXPECT_EQ(parser_.write(document, nullptr, &size), depth <= qmx::kMaxDepth) << depth;
        qmx::Xstring text("kept");
        EXPECT_EQ(parser_.writeText(document, &text), depth <= qmx::kMaxDepth) << depth;
        if (depth > qmx::kMaxDepth) {
            EXPECT_STREQ(text.jis_str(), "kept") << "a refused write leaves the text as it was";
        }
        parser_.free(document);
    }
}

TEST_F(DomWriteTest, XstringKeepsBytesAndReportsFailedCopies) {
    qmx::Xstring empty;
    EXPECT_STREQ(empty.jis_str(), "");
    // A null pointer alone makes an empty string, while a null pointer with a nonzero length,
    // further down, makes a bad one.
    EXPECT_EQ(qmx::Xstring(nullptr).length(), 0u);
    qmx::Xstring withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);
    qmx::Xstring copy(withNul);
    EXPECT_TRUE(copy.equals("a\0b", 3));
    copy = "text";
    EXPECT_STREQ(copy.jis_str(), "text");
    EXPECT_TRUE(qmx::Xstring(nullptr, 2).bad());
    {
        // Fails the first allocation, the one for "abc". The string then reads as empty but is
        // marked bad, and a copy of it is bad too, so the failure is not mistaken for an empty
        // text.
        platform::HeapFailureScope failure(1);
        qmx::Xstring failed("abc");
        EXPECT_TRUE(failed.bad());
        EXPECT_STREQ(failed.jis_str(), "");
        qmx::Xstring failedCopy(failed);
        EXPECT_TRUE(failedCopy.bad());
    }
    qmx::Document* document = parser_.createDocument();
    ASSERT_NE(document, nullptr);
    // Bad without a heap failure, so the creators return null because of the argument and not for
    // lack of memory.
    qmx::Xstring bad(nullptr, 1);
    EXPECT_EQ(document->createElement(bad), nullptr);
    EXPECT_EQ(document->createTextNode(bad), nullptr);
    parser_.free(document);
}

// Building and writing a document with each allocation failing in turn: null or false, nothing leaked.
TEST_F(DomWriteTest, AllocationFailureWhileBuildingGivesNull) {
    // Round n fails the nth allocation. The loop ends at the first round that needs fewer than n,
    // and the limit of 200 keeps it finite if none succeeds.
    bool built = false;
    uint64_t n = 1;
    for (; !built && n < 200; ++n) {
        const int64_t blocks = platform::HeapLiveBlocks();
        {
            platform::HeapFailureScope failure(n);
            qmx::Document* document = parser_.createDocument();
            qmx::Node* root = document ? document->createElement(qmx::Xstring("dict")) : nullptr;
            bool ok = root && document->appendChild(root);
            for (int i = 0; ok && i < 10; ++i) {
                qmx::Node* leaf = document->createElement(qmx::Xstring("string"));
                // A creator that fails hands null to appendChild, which returns null in turn, so
                // one check covers both calls.
                ok = leaf && root->appendChild(leaf) && leaf->appendChild(document->createTextNode(qmx::Xstring("v")));
            }
            if (ok) {
                built = true;
                // "<dict>" has 6 bytes, ten times "<string>v</string>" has 180 and "</dict>" has
                // 7, together 193.
                EXPECT_EQ(Write(document).size(), 6 + 10 * 18 + 7u);
            }
            // Also runs with a null document when createDocument failed. A leaf that was created
            // but not placed is released here too, or the block count below would differ.
            parser_.free(document);
        }
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "failure at allocation " << n;
    }
    EXPECT_TRUE(built);
    // n has already moved past the successful round, so this asks for at least 29 failed rounds
    // before it.
    EXPECT_GT(n, 30u);
}

// A parsed document takes new nodes anywhere: under an element whose children the parse laid out, under
// one that had none, and beside the document element; each writes where it was put and nothing leaks.
TEST_F(DomWriteTest, ParsedDocumentsTakeNewNodes) {
    const std::string text = "<plist><dict><key>k</key><string>a&amp;b</string><date/></dict></plist>";
    qmx::Document* document = parser_.parse(text.data(), text.size());
    ASSERT_NE(document, nullptr);
    // dict starts with three children: key, string and date. Five more make the 8 checked below.
    qmx::Node* dict = document->getDocumentElement()->getChildNodes().item(0);
    qmx::Node* date = dict->getChildNodes().item(2);
    ASSERT_NE(date, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(dict->appendChild(document->createElement(qmx::Xstring("true"))), nullptr) << i;
    }
    // date was read as <date/>; with a child it has to be written with a start and an end tag.
    ASSERT_NE(date->appendChild(document->createTextNode(qmx::Xstring("d"))), nullptr);
    // Empty data is written without the separating space, as <?p?>.
    ASSERT_NE(document->appendChild(document->createProcessingInstruction(qmx::Xstring("p"), qmx::Xstring())), nullptr);
    EXPECT_EQ(dict->getChildNodes().getLength(), 8u);
    EXPECT_EQ(dict->getChildNodes().item(1)->getChildNodes().item(0)->getNodeValue().jis_str(), std::string("a&b"));
    EXPECT_EQ(Write(document), "<plist><dict><key>k</key><string>a&amp;b</string><date>d</date>"
                               "<true/><true/><true/><true/><true/></dict></plist><?p?>");

    // A parsed name copied out outlives the document.
    qmx::Xstring name = dict->getNodeName();
    // Covers assignment to an existing string, where name above covers copy construction.
    qmx::Xstring kept;
    kept = dict->getChildNodes().item(0)->getChildNodes().item(0)->getNodeValue();
    parser_.free(document);
    EXPECT_STREQ(name.jis_str(), "dict");
    EXPECT_STREQ(kept.jis_str(), "k");

    // An append that cannot have its memory changes nothing.
    document = parser_.parse(text.data(), text.size());
    ASSERT_NE(document, nullptr);
    dict = document->getDocumentElement()->getChildNodes().item(0);
    qmx::Node* extra = document->createElement(qmx::Xstring("x"));
    ASSERT_NE(extra, nullptr);
    {
        // The first allocation inside appendChild fails. Afterwards dict must still have three
        // children and extra no parent, so the document writes back as it was parsed.
        platform::HeapFailureScope failure(1);
        EXPECT_EQ(dict->appendChild(extra), nullptr);
    }
    EXPECT_EQ(dict->getChildNodes().getLength(), 3u);
    EXPECT_EQ(extra->getParentNode(), nullptr);
    EXPECT_EQ(Write(document), text);
    parser_.free(document);
}

// The one-pass write with each allocation failing in turn: false, the text left as it was, nothing left.
TEST_F(DomWriteTest, OnePassWriteAllocationFailuresLeaveNothing) {
    std::string text = "<plist><dict>";
    // The entries make a text of about 15 KB, so that the output has to grow while it is written.
    for (int i = 0; i < 300; ++i) {
        text += "<key>item." + std::to_string(i) + "</key><string>value &amp; more</string>";
    }
    text += "</dict></plist>";
    qmx::Document* document = parser_.parse(text.data(), text.size());
    ASSERT_NE(document, nullptr);
    bool written = false;
    uint64_t n = 1;
    for (; !written && n < 100; ++n) {
        qmx::Xstring out("kept");
        // Counted after out holds "kept", so that its own block belongs to the baseline. The count
        // is compared only after a failure, as a success leaves out holding the new text.
        const int64_t blocks = platform::HeapLiveBlocks();
        {
            platform::HeapFailureScope failure(n);
            written = parser_.writeText(document, &out);
        }
        if (written) {
            EXPECT_EQ(std::string(out.jis_str(), out.length()), text);
        } else {
            EXPECT_STREQ(out.jis_str(), "kept") << "failure at allocation " << n;
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "failure at allocation " << n;
        }
    }
    EXPECT_TRUE(written);
    // n is one past the successful round, so at least two rounds must have failed.
    EXPECT_GT(n, 3u) << "the text grows through several blocks, each of which was made to fail";
    parser_.free(document);
}

}  // namespace

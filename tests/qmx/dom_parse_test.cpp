// The DOM's parser: tables of texts and the trees they give, texts it refuses, nesting at and past the
// depth cap, random bytes, and allocation failures at every step of a parse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "DomDescribe.h"
#include "LeakCheck.h"
#include "platform/heap.h"
#include "platform/poison.h"
#include "siblings/qmx/qmx.h"

namespace {

// Texts are parsed by qmx::DOMParser and the resulting documents compared as the strings
// DescribeDom makes of them. The fixture's Parse does the whole round for the table tests: it
// parses, describes, frees the document and returns nullopt for a refused text. Tests that need
// the live document, its size or its allocations call the parser themselves and must hand each
// document back to free. The failure tests also compare the count of live heap blocks before and
// after each parse.
class DomParseTest : public LeakCheckedTest {
protected:
    // The description of the parsed tree, or nullopt when the text is refused.
    std::optional<std::string> Parse(const std::string& text) {
        qmx::DOMParser parser;
        qmx::Document* document = parser.parse(text.data(), text.size());
        if (!document) {
            return std::nullopt;
        }
        // The description is a string of its own, so it outlives the document, which must not be
        // freed before it has been read.
        std::string tree = DescribeDom(document);
        parser.free(document);
        return tree;
    }
};

// Nested(2) gives two start tags followed by two end tags. The innermost element holds an empty
// text, as its tags stand side by side.
std::string Nested(uint32_t depth) {
    std::string text;
    for (uint32_t i = 0; i < depth; ++i) {
        text += "<e>";
    }
    for (uint32_t i = 0; i < depth; ++i) {
        text += "</e>";
    }
    return text;
}

struct ParseCase {
    // Shown when the case fails, to tell which row it was.
    const char* name;
    // A std::string and not a pointer, so that a row can hold a zero byte by giving its length.
    std::string text;
    // Null in the table of refused texts, where it is not read.
    const char* tree;
};

TEST_F(DomParseTest, WellFormedTextsGiveTheirTrees) {
    // In the row of references, 31 and x1f are the same byte, zero is allowed, and leading zeros
    // do not count, so 00065 is the letter A. The expected \x00A is thus a zero byte followed by
    // that letter. In the row of instructions, the spaces before the data are skipped and the one
    // after it is kept.
    const ParseCase cases[] = {
        {"empty element", "<a/>", "a()"},
        {"start and end tag give an empty text", "<a></a>", "a(\"\")"},
        {"declaration and plist",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><dict><key>k</key><string>v</string><date/></dict></plist>",
         "?xml[version=\"1.0\" encoding=\"UTF-8\"] plist(dict(key(\"k\") string(\"v\") date()))"},
        {"declaration without data", "<?xml?><a/>", "?xml[] a()"},
        {"white-space texts are kept", "<a> <b/>\n\t</a>", "a(\" \" b() \"\\x0A\\x09\")"},
        {"predefined entities", "<a>&amp;&lt;&gt;&quot;&apos;</a>", "a(\"&<>\\\"'\")"},
        {"decimal and hex references", "<a>&#1;&#x1f;&#31;&#255;&#xFF;&#0;&#00065;</a>",
         "a(\"\\x01\\x1F\\x1F\\xFF\\xFF\\x00A\")"},
        {"bytes 0x80-0xFF pass raw", "<a>\x82\xA0\x93\xFA\xFF</a>", "a(\"\\x82\\xA0\\x93\\xFA\\xFF\")"},
        {"Shift-JIS name", "<\x93\xFA\x96\x7B/>", "\x93\xFA\x96\x7B()"},
        {"raw control bytes and CR LF pass raw", "<a>\x01\x1F\r\n</a>", "a(\"\\x01\\x1F\\x0D\\x0A\")"},
        {"a NUL byte in a text", std::string("<a>x\0y</a>", 10), "a(\"x\\x00y\")"},
        {"comments are dropped and do not split a text", "<!--c--><a>x<!-- <b> -->y</a><!--d-->", "a(\"xy\")"},
        {"CDATA is text", "<a>1<![CDATA[<&>]]>2</a>", "a(\"1<&>2\")"},
        {"processing instructions", "<a><?p  d ?></a><?q?>", "a(?p[d ]) ?q[]"},
        {"white space inside tags", "<a ><b /></a\t>", "a(b())"},
        {"white space around the document element", "\r\n <a/> \n", "a()"},
        {"mixed content", "<a>t<b>u</b>v</a>", "a(\"t\" b(\"u\") \"v\")"},
        {"greater-than and quotes raw in text", "<a>a>b\"c'</a>", "a(\"a>b\\\"c'\")"},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse(c.text), std::optional<std::string>(c.tree)) << c.name;
    }
    // The cap itself is still allowed; the table of refused texts holds the depth one above it.
    EXPECT_TRUE(Parse(Nested(qmx::kMaxDepth)).has_value());
}

TEST_F(DomParseTest, MalformedAndRefusedTextsGiveNull) {
    // Many rows are the near neighbours of accepted texts: 256 against 255, a space before the
    // declaration against one before a plain element, ab closed by a. The huge reference is too
    // long for a 64-bit number, so a value that wrapped round could be mistaken for a small one.
    const ParseCase cases[] = {
        {"empty", "", nullptr},
        {"white space only", " \n", nullptr},
        {"declaration only", "<?xml version=\"1.0\"?>", nullptr},
        {"truncated start tag", "<a", nullptr},
        {"truncated empty tag", "<a/", nullptr},
        {"unclosed element", "<a>", nullptr},
        {"unclosed child", "<a><b></b>", nullptr},
        {"unclosed text", "<a>x", nullptr},
        {"truncated end tag", "<a></a", nullptr},
        {"truncated declaration", "<?xml version=\"1.0\"", nullptr},
        {"truncated entity", "<a>&amp</a>", nullptr},
        {"truncated reference", "<a>&#", nullptr},
        {"truncated comment", "<a><!-- x</a>", nullptr},
        {"truncated CDATA", "<a><![CDATA[x</a>", nullptr},
        {"mismatched end tag", "<a></b>", nullptr},
        {"crossed tags", "<a><b></a></b>", nullptr},
        {"end tag prefix", "<ab></a>", nullptr},
        {"two document elements", "<a/><b/>", nullptr},
        {"text before the document element", "x<a/>", nullptr},
        {"text after the document element", "<a/>x", nullptr},
        {"end tag without start", "</a>", nullptr},
        {"DOCTYPE", "<!DOCTYPE a><a/>", nullptr},
        {"internal subset with an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", nullptr},
        {"entity declaration", "<!ENTITY e \"x\"><a/>", nullptr},
        {"declaration inside an element", "<a><!ELEMENT a ANY></a>", nullptr},
        {"unknown entity", "<a>&e;</a>", nullptr},
        {"empty entity", "<a>&;</a>", nullptr},
        {"bare ampersand", "<a>a & b</a>", nullptr},
        {"reference without digits", "<a>&#x;</a>", nullptr},
        {"upper-case hex marker", "<a>&#X41;</a>", nullptr},
        {"reference with a bad digit", "<a>&#12a;</a>", nullptr},
        {"reference 0x100", "<a>&#256;</a>", nullptr},
        {"hex reference 0x100", "<a>&#x100;</a>", nullptr},
        {"huge reference", "<a>&#99999999999999999999999;</a>", nullptr},
        {"attributes", "<a b=\"c\"/>", nullptr},
        {"declaration not first", " <?xml version=\"1.0\"?><a/>", nullptr},
        {"declaration after the element", "<a/><?xml version=\"1.0\"?>", nullptr},
        {"declaration inside an element", "<a><?xml v?></a>", nullptr},
        {"upper-case declaration", "<?XML v?><a/>", nullptr},
        {"empty tag name", "<></>", nullptr},
        {"space before the name", "< a/>", nullptr},
        {"CDATA outside the document element", "<![CDATA[x]]><a/>", nullptr},
        {"one past the nesting cap", Nested(qmx::kMaxDepth + 1), nullptr},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse(c.text), std::nullopt) << c.name;
    }
}

TEST_F(DomParseTest, HostileTextsAreRefusedQuickly) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            // Each entity names the one before it ten times: lol1 stands for 10 copies of lol,
            // lol2 for 100, and lol9 for a thousand million. Expanding them would take gigabytes,
            // so the text has to be refused before that.
            laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    std::string unclosed(200000, '<');
    // No semicolon ends these references, and the run above has no closing bracket, so a parser
    // that searched to the end from each character would take quadratic time.
    std::string manyRefs = "<a>" + std::string(100000, '&') + "</a>";

    // The clock starts once the three strings are made, though the nested text is still built
    // inside the timed part.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Parse(laughs), std::nullopt);
    EXPECT_EQ(Parse(Nested(100000)), std::nullopt);
    EXPECT_EQ(Parse(unclosed), std::nullopt);
    EXPECT_EQ(Parse(manyRefs), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(DomParseTest, LargeTextsAndWideElementsParse) {
    std::string big(100000, 'x');
    // The expected text goes through DescribeText so that it is written in the same notation as
    // the tree.
    EXPECT_EQ(Parse("<a>" + big + "</a>"), "a(" + DescribeText(big) + ")");

    std::string wide = "<array>";
    // The cap limits depth and not width, so 20000 siblings at one level must pass.
    for (int i = 0; i < 20000; ++i) {
        wide += "<i/>";
    }
    wide += "</array>";
    qmx::DOMParser parser;
    qmx::Document* document = parser.parse(wide.data(), wide.size());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getDocumentElement()->getChildNodes().getLength(), 20000u);
    parser.free(document);
}

// The document keeps no pointer into the caller's text: the buffer is overwritten and freed right after
// the parse (AddressSanitizer reports any later read of it). A document parsed into the blocks another
// one gave up holds only its own text.
TEST_F(DomParseTest, DocumentOutlivesTheCallersTextAndReusedBlocks) {
    const std::string first = "<plist><dict><key>k&amp;1</key><string>first</string><data/></dict></plist>";
    const std::string second = "<plist><dict><key>k&amp;2</key><string>other</string><true/></dict></plist>";
    ASSERT_EQ(first.size(), second.size());
    qmx::DOMParser parser;
    qmx::Document* documents[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string& text = i == 0 ? first : second;
        char* buffer = new char[text.size()];
        std::memcpy(buffer, text.data(), text.size());
        documents[i] = parser.parse(buffer, text.size());
        std::memset(buffer, 'Z', text.size());
        delete[] buffer;
        ASSERT_NE(documents[i], nullptr);
        if (i == 0) {
            EXPECT_EQ(DescribeDom(documents[0]), "plist(dict(key(\"k&1\") string(\"first\") data()))");
            parser.free(documents[0]);
        }
    }
    EXPECT_EQ(DescribeDom(documents[1]), "plist(dict(key(\"k&2\") string(\"other\") true()))");
    const qmx::Node* element = documents[1]->getDocumentElement();
    parser.free(documents[1]);
#if defined(KRV_POISON_ASAN)
    EXPECT_TRUE(__asan_address_is_poisoned(element)) << "a kept block stays poisoned until handed out again";
#else
    (void)element;
#endif
}

TEST_F(DomParseTest, NullTextIsRefusedAndNeedsNoTerminator) {
    qmx::DOMParser parser;
    EXPECT_EQ(parser.parse(nullptr, 0), nullptr);
    // A length without a pointer must be refused before any byte is read.
    EXPECT_EQ(parser.parse(nullptr, 5), nullptr);
    // Only the given length is read: the bytes after it are never looked at.
    const char text[] = "<a/>garbage";
    // Four bytes are exactly the empty element; what follows would be refused as text after it.
    qmx::Document* document = parser.parse(text, 4);
    ASSERT_NE(document, nullptr);
    parser.free(document);
    // With three bytes the tag is cut short. The missing bracket is the very next byte in memory,
    // so accepting this would show a read past the length.
    EXPECT_EQ(parser.parse(text, 3), nullptr);
    parser.free(nullptr);
}

// Random bytes, and random mutations of a valid text: refused or parsed, never a crash or a leak; what
// parses writes back to a text that parses to the same tree.
TEST_F(DomParseTest, RandomBytesNeverCrash) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after few steps.
        // The result is 0 to 65535.
        return seed >> 16;
    };
    const std::string valid = "<?xml version=\"1.0\"?><plist><dict><key>k&amp;</key><string>v&#9;</string>"
                              "<array><i/><![CDATA[x]]></array><!--c--></dict></plist>";
    qmx::DOMParser parser;
    int parsed = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Even rounds make up a text of 0 to 63 bytes, odd rounds change up to three bytes of the
        // valid one, which gets further into the parser.
        if (round % 2 == 0) {
            const size_t length = next() % 64;
            for (size_t i = 0; i < length; ++i) {
                static constexpr char kAlphabet[] = "<>/?!-[]&#;x=\"' abAB\x82\xFF";
                // About one byte in four is arbitrary and the others come from the alphabet, so
                // that markup turns up often enough. The size less one leaves out the literal's
                // terminator.
                text += (next() % 4 == 0) ? static_cast<char>(next()) : kAlphabet[next() % (sizeof(kAlphabet) - 1)];
            }
        } else {
            text = valid;
            for (int k = 0; k < 3; ++k) {
                text[next() % text.size()] = static_cast<char>(next());
            }
        }
        qmx::Document* document = parser.parse(text.data(), text.size());
        if (!document) {
            continue;
        }
        ++parsed;
        size_t size = 0;
        // The first call, with no buffer, only gives the size; the second fills a string of that
        // size.
        ASSERT_TRUE(parser.write(document, nullptr, &size));
        std::string written(size, '\0');
        ASSERT_TRUE(parser.write(document, written.data(), &size));
        qmx::Document* again = parser.parse(written.data(), written.size());
        ASSERT_NE(again, nullptr) << written;
        // The trees are compared and not the texts, since the source may hold comments or CDATA
        // sections that the tree does not keep as such.
        EXPECT_EQ(DescribeDom(again), DescribeDom(document));
        parser.free(again);
        parser.free(document);
    }
    // Without this the loop would also pass if every text were refused and nothing had been
    // written back.
    EXPECT_GT(parsed, 0);
}

// Every allocation of a parse, made to fail in turn, gives null and frees what was made.
TEST_F(DomParseTest, AllocationFailureAtEveryStepGivesNull) {
    const std::string text = "<?xml version=\"1.0\"?><plist><dict><key>k</key><string></string>"
                             "<array><i>1</i><i/></array><?p d?></dict></plist>";
    qmx::DOMParser parser;
    bool succeeded = false;
    uint64_t n = 1;
    // Each round fails a later allocation, until n lies past the last one and the parse succeeds.
    // The bound of 1000 ends the loop if that never happens.
    for (; !succeeded && n < 1000; ++n) {
        const int64_t blocks = platform::HeapLiveBlocks();
        qmx::Document* document = nullptr;
        {
            // The scope closes right after the parse, so describing and freeing the document run
            // with a working heap.
            platform::HeapFailureScope failure(n);
            document = parser.parse(text.data(), text.size());
        }
        if (document) {
            succeeded = true;
            EXPECT_EQ(DescribeDom(document),
                      "?xml[version=\"1.0\"] plist(dict(key(\"k\") string(\"\") array(i(\"1\") i()) ?p[d]))");
            parser.free(document);
        }
        // Checked in both outcomes: a failed parse must have given back its partial work, and a
        // whole document has just been freed.
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "failure at allocation " << n;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(n, 3u) << "the document, its copy of the text and its nodes were each made to fail";
}

// A text of many entries, as a ticket holds them: a parse makes fewer heap blocks than the text has
// nodes (its nodes share arena blocks), every one of them can fail, and a failure leaves nothing.
TEST_F(DomParseTest, LargeTextsParseInFewBlocksAndFailCleanly) {
    std::string text = "<?xml version=\"1.0\"?><plist><dict>";
    for (int i = 0; i < 2000; ++i) {
        text += "<key>Quellan.Item" + std::to_string(i) + "</key><dict><key>k</key><string>v&amp;" +
                std::to_string(i) + "</string><array><integer>" + std::to_string(i) + "</integer><date/></array></dict>";
    }
    text += "</dict></plist>";
    const uint32_t nodes = 2 + 2000 * 12 + 2;  // per entry 8 elements and 5 texts, less the empty date's text

    qmx::DOMParser parser;
    const uint64_t before = platform::HeapAllocationCount();
    qmx::Document* document = parser.parse(text.data(), text.size());
    const uint64_t made = platform::HeapAllocationCount() - before;
    ASSERT_NE(document, nullptr);
    const qmx::Node* dict = document->getDocumentElement()->getChildNodes().item(0);
    ASSERT_EQ(dict->getChildNodes().getLength(), 4000u);
    EXPECT_EQ(DescribeDom(dict->getChildNodes().item(3999)),
              "dict(key(\"k\") string(\"v&1999\") array(integer(\"1999\") date()))");
    EXPECT_LT(made, nodes / 100) << "blocks made for " << nodes << " nodes";
    size_t size = 0;
    ASSERT_TRUE(parser.write(document, nullptr, &size));
    EXPECT_EQ(size, text.size());
    parser.free(document);

    // The walk from a heap with no kept blocks, and again with the blocks of the last parse kept: a parse
    // that can reuse them asks the heap less, and still fails cleanly wherever it is refused.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "blocks kept" : "no blocks kept");
        qmx::ReleaseKeptBlocks();
        uint64_t needed = made;
        if (kept) {
            parser.free(parser.parse(text.data(), text.size()));
            const uint64_t start = platform::HeapAllocationCount();
            document = parser.parse(text.data(), text.size());
            needed = platform::HeapAllocationCount() - start;
            ASSERT_NE(document, nullptr);
            EXPECT_LT(needed, made);
            parser.free(document);
        }
        bool succeeded = false;
        for (uint64_t n = 1; !succeeded && n <= needed + 1; ++n) {
            if (!kept) {
                qmx::ReleaseKeptBlocks();
            }
            const int64_t blocks = platform::HeapLiveBlocks();
            {
                platform::HeapFailureScope failure(n);
                document = parser.parse(text.data(), text.size());
            }
            succeeded = document != nullptr;
            EXPECT_EQ(succeeded, n > needed) << "failure at allocation " << n;
            parser.free(document);
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "failure at allocation " << n;
        }
        EXPECT_TRUE(succeeded);
    }
}

}  // namespace

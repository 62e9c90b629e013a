#include "tools/manual/generated_blocks.h"

#include <gtest/gtest.h>

namespace zorvane::manual {
namespace {

const std::map<std::string, std::string> kBlocks{{"a", "new A\n"}, {"b", "new B"}};

TEST(ManualBlocks, FillsEachBlockAndKeepsTheHandWrittenText) {
    const std::string document = "# Title\n"
                                 "<!-- BEGIN GENERATED a -->\n"
                                 "old A 1\nold A 2\n"
                                 "<!-- END GENERATED a -->\n"
                                 "between\n"
                                 "<!-- BEGIN GENERATED b -->\n"
                                 "<!-- END GENERATED b -->\n"
                                 "tail without a line break";
    const SpliceResult result = spliceGeneratedBlocks(document, kBlocks);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.text, "# Title\n"
                           "<!-- BEGIN GENERATED a -->\n"
                           "new A\n"
                           "<!-- END GENERATED a -->\n"
                           "between\n"
                           "<!-- BEGIN GENERATED b -->\n"
                           "new B\n"
                           "<!-- END GENERATED b -->\n"
                           "tail without a line break");
    // A filled document is a fixed point: the stale check compares exactly this.
    EXPECT_EQ(spliceGeneratedBlocks(result.text, kBlocks).text, result.text);
}

TEST(ManualBlocks, RefusesDocumentsThatWouldLoseOrHideASection) {
    const std::string a = "<!-- BEGIN GENERATED a -->\n<!-- END GENERATED a -->\n";
    const std::string b = "<!-- BEGIN GENERATED b -->\n<!-- END GENERATED b -->\n";
    const struct {
        const char* what;
        std::string document;
        const char* error;
    } cases[] = {
        {"a block nobody generates", a + b + "<!-- BEGIN GENERATED c -->\n<!-- END GENERATED c -->\n",
         "line 5: no generator for block \"c\""},
        {"a section the document lacks", a, "the document has no block \"b\""},
        {"a block without its end", a + "<!-- BEGIN GENERATED b -->\ntext\n", "block \"b\" has no END line"},
        {"a block twice", a + b + a, "line 5: block \"a\" appears twice"},
        {"a block inside another", "<!-- BEGIN GENERATED a -->\n" + b + "<!-- END GENERATED a -->\n",
         "line 2: block \"b\" begins inside \"a\""},
        {"an end without its begin", a + "<!-- END GENERATED b -->\n", "line 3: END of \"b\" without its BEGIN"},
    };
    for (const auto& c : cases) {
        const SpliceResult result = spliceGeneratedBlocks(c.document, kBlocks);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.text, "") << c.what;
    }
}

} // namespace
} // namespace zorvane::manual

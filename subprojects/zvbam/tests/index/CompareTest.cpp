/*
 * Checks the Compare translations in both directions: from operator text to kind, and from kind to
 * its display name and to its symbolic or alphabetic operator. Each table-driven test loops over
 * its cases and tags a failing expectation with the case. Rejected input must throw
 * std::runtime_error carrying the exact message.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/Compare.h"

using Zorvik::BAM::Compare;

TEST(CompareTest, every_accepted_operator_text_maps_to_its_kind)
{
    // Several spellings share a kind. HTML-escaped forms such as &lt;= stand for <=, and the list
    // words in and not_in map to EQUAL and NOT_EQUAL.
    const std::vector<std::pair<std::string, Compare::Type>> cases = {
        {"==", Compare::EQUAL},
        {"=", Compare::EQUAL},
        {"eq", Compare::EQUAL},
        {"in", Compare::EQUAL},
        {"!=", Compare::NOT_EQUAL},
        {"ne", Compare::NOT_EQUAL},
        {"not_in", Compare::NOT_EQUAL},
        {"<", Compare::LESS_THAN},
        {"lt", Compare::LESS_THAN},
        {"&lt;", Compare::LESS_THAN},
        {"<=", Compare::LESS_THAN_EQUAL},
        {"lte", Compare::LESS_THAN_EQUAL},
        {"&lt;=", Compare::LESS_THAN_EQUAL},
        {">", Compare::GREATER_THAN},
        {"gt", Compare::GREATER_THAN},
        {"&gt;", Compare::GREATER_THAN},
        {">=", Compare::GREATER_THAN_EQUAL},
        {"gte", Compare::GREATER_THAN_EQUAL},
        {"&gt;=", Compare::GREATER_THAN_EQUAL},
        {"&", Compare::CONTAINS},
        {"~", Compare::NOT_CONTAINS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, Compare::TypeFromOperator(c.first)) << c.first;
    }
}

TEST(CompareTest, unknown_operator_texts_fail_with_the_text_in_the_message)
{
    // Matching is exact. EQ fails on case, a leading space is not trimmed, and the alphabetic
    // names of CONTAINS and NOT_CONTAINS (and, not) are not accepted as input.
    for (const std::string text : {"EQ", "and", "not", " ==", "", "<>"}) {
        try {
            Compare::TypeFromOperator(text);
            // Reached only when nothing was thrown; FAIL() ends the test at once.
            FAIL() << "accepted '" << text << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(text + " is not a valid comparison operator.", e.what());
        }
    }
}

TEST(CompareTest, names_and_operators_of_each_kind)
{
    struct Case
    {
        Compare::Type kind;
        const char* name;
        const char* symbol;
        const char* alpha;
    };
    const std::vector<Case> cases = {
        {Compare::EQUAL, "Compare::EQUAL", "==", "eq"},
        {Compare::NOT_EQUAL, "Compare::NOT_EQUAL", "!=", "ne"},
        {Compare::LESS_THAN, "Compare::LESS_THAN", "<", "lt"},
        {Compare::LESS_THAN_EQUAL, "Compare::LESS_THAN_EQUAL", "<=", "lte"},
        {Compare::GREATER_THAN, "Compare::GREATER_THAN", ">", "gt"},
        {Compare::GREATER_THAN_EQUAL, "Compare::GREATER_THAN_EQUAL", ">=", "gte"},
        {Compare::CONTAINS, "Compare::CONTAINS", "&", "and"},
        {Compare::NOT_CONTAINS, "Compare::NOT_CONTAINS", "~", "not"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, Compare::TypeToName(c.kind));
        EXPECT_EQ(c.symbol, Compare::TypeToOperator(c.kind));
        EXPECT_EQ(c.alpha, Compare::TypeToOperator(c.kind, true));
        // The symbolic operator always leads back to its kind; the
        // alphabetic one only for the six ordering kinds.
        EXPECT_EQ(c.kind, Compare::TypeFromOperator(c.symbol));
        // Relies on enum order: the six ordering kinds come before CONTAINS and NOT_CONTAINS,
        // whose alphabetic texts the parser rejects.
        if (c.kind <= Compare::GREATER_THAN_EQUAL) {
            EXPECT_EQ(c.kind, Compare::TypeFromOperator(c.alpha));
        } else {
            EXPECT_THROW(Compare::TypeFromOperator(c.alpha), std::runtime_error);
        }
    }
}

TEST(CompareTest, kinds_outside_the_table_fail)
{
    // A value cast into the enum that none of the eight table rows above uses.
    const auto bad = static_cast<Compare::Type>(8);
    EXPECT_THROW(
        {
            try {
                Compare::TypeToName(bad);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ("invalid comparison type encountered", e.what());
                // Rethrown after the message check, so EXPECT_THROW still sees the exception type.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(Compare::TypeToOperator(bad, true), std::runtime_error);
}

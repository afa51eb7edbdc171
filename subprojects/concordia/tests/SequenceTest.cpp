/*
 * Tests the sequence helpers Complement, ReverseComplement and Reverse, and the
 * std::invalid_argument messages they throw for characters with no complement. Complement pairs
 * are checked in both directions and in both letter cases. A local helper captures the message
 * that ReverseComplement throws, so a test can see which bad base it names. Control bytes are
 * covered by a table of callables and expected messages, each compared with what ErrorOf returns
 * for the call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseCodes.h"
#include "ErrorOf.h"
#include "Sequence.h"

using namespace Zorvik::Consensus;

namespace {

// Returns the what() text of the invalid_argument that ReverseComplement throws, or "no exception"
// when the call succeeds, so the named base can be compared as a string.
std::string InvalidBaseMessage(const std::string& bases)
{
    try {
        ReverseComplement(bases);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(Consensus_Sequence, complement_pairs_hold_both_ways_in_either_case)
{
    // from[i] and to[i] are complements of each other, so each pair is checked both ways; '-', N,
    // S and W map to themselves.
    const std::string from = "ACBDKRNSW-acbdkrnsw";
    const std::string to = "TGVHMYNSW-tgvhmynsw";
    for (size_t i = 0; i < from.size(); ++i) {
        EXPECT_EQ(to[i], Complement(from[i])) << from[i];
        EXPECT_EQ(from[i], Complement(to[i])) << to[i];
    }
}

TEST(Consensus_Sequence, characters_without_complement_are_refused)
{
    // Every character here, the space included, must throw, and the message must name that
    // character.
    for (const char c : std::string("UuX*. 0")) {
        try {
            Complement(c);
            ADD_FAILURE() << "no exception for " << c;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(1, c) + " is an invalid base!", e.what());
        }
    }
    // NUL and a byte above 0x7F, which is negative as a char, must throw too; their messages are
    // not compared.
    EXPECT_THROW(Complement('\0'), std::invalid_argument);
    EXPECT_THROW(Complement(static_cast<char>(0xC3)), std::invalid_argument);
}

TEST(Consensus_Sequence, string_helpers_table)
{
    // "AACGTN-" reversed is "-NTGCAA", and complementing that gives "-NACGTT"; letter case is
    // kept, so "acgR" gives "Ycgt".
    EXPECT_EQ("-NACGTT", ReverseComplement("AACGTN-"));
    EXPECT_EQ("Ycgt", ReverseComplement("acgR"));
    EXPECT_EQ("", ReverseComplement(""));
    EXPECT_EQ("TGCA", Complement(std::string("ACGT")));
    EXPECT_EQ("", Complement(std::string()));
    EXPECT_EQ("CAA", Reverse("AAC"));
    EXPECT_EQ("", Reverse(""));
    EXPECT_EQ("a-Xu", Reverse("uX-a"));
}

TEST(Consensus_Sequence, reverse_complement_names_the_first_invalid_base_from_the_end)
{
    // ReverseComplement meets bases from the end, so in "AU*C" the '*' is reached before the 'U'
    // and is the one named.
    EXPECT_EQ("U is an invalid base!", InvalidBaseMessage("ACU"));
    EXPECT_EQ("* is an invalid base!", InvalidBaseMessage("AU*C"));
    EXPECT_THROW(Complement(std::string("AUC")), std::invalid_argument);
}

// A base read from a file may be any byte. The message names it with a
// control byte spelt out, so that a line feed cannot split the message.
TEST(Consensus_Sequence, invalid_control_bytes_are_named_spelt_out)
{
    struct Case
    {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases{
        {[] { Complement('\n'); }, "\\n is an invalid base!"},
        {[] { ReverseComplement("AC\x1b"); }, "\\x1b is an invalid base!"},
        {[] { ASCIIToNCBI4na('\r', true); },
         "Invalid ASCII value ('\\x0d', ordinal 13) for converting into NCBI4na format!"},
        {[] { ASCIIToNCBI4na('\t', true); },
         "Invalid ASCII value ('\\t', ordinal 9) for converting into NCBI4na format!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, ErrorOf(c.call));
}

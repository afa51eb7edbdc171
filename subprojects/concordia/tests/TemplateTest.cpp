/*
 * Tests Template: the window given at construction, how ApplyMutation applies, shifts past or
 * refuses a mutation relative to that window, and that mutated templates and Mutate views hold the
 * same positions as a template built fresh from the mutated bases. It also checks site normal
 * parameters and NCBI4na code conversion. FakeModel supplies every position. ExpectPositionsOf
 * compares each field of each position exactly against FakeModel's own build of the expected
 * bases.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseCodes.h"
#include "FakeModel.h"
#include "StateError.h"
#include "Template.h"

using namespace Zorvik::Consensus;
using concordia_test::FakeModel;

namespace {

// Each Template takes ownership of its model, so every call makes a new FakeModel.
std::unique_ptr<ModelConfig> Fake() { return std::make_unique<FakeModel>(); }

void ExpectSamePosition(const TemplatePosition& expected, const TemplatePosition& actual,
                        const std::string& where)
{
    EXPECT_EQ(expected.Base, actual.Base) << where;
    EXPECT_EQ(expected.BaseCode, actual.BaseCode) << where;
    EXPECT_EQ(expected.Match, actual.Match) << where;
    EXPECT_EQ(expected.SameBaseInsert, actual.SameBaseInsert) << where;
    EXPECT_EQ(expected.OtherBaseInsert, actual.OtherBaseInsert) << where;
    EXPECT_EQ(expected.Deletion, actual.Deletion) << where;
}

/// Every position of `tpl` equals the freshly built positions of `bases`.
void ExpectPositionsOf(const std::string& bases, const AbstractTemplate& tpl,
                       const std::string& where)
{
    // The lengths are compared with ASSERT first, so the loop never indexes past tpl's last
    // position.
    const auto fresh = FakeModel{}.MakeTemplatePositions(bases);
    ASSERT_EQ(fresh.size(), tpl.Length()) << where;
    for (size_t i = 0; i < fresh.size(); ++i)
        ExpectSamePosition(fresh[i], tpl[i], where + " position " + std::to_string(i));
}

// For length 9 this gives 85 mutations. There are four insertions at each of positions 0 to 9,
// making 40. Each base position 0 to 8 adds one deletion and four substitutions, the unchanged
// base included, making 45.
std::vector<Mutation> SingleBaseMutations(size_t length)
{
    std::vector<Mutation> ms;
    for (size_t i = 0; i <= length; ++i) {
        for (char b : std::string{"ACGT"})
            ms.push_back(Mutation::Insertion(i, b));
        // Position length is one past the last base, so only insertions are made there.
        if (i == length) break;
        ms.push_back(Mutation::Deletion(i, 1));
        for (char b : std::string{"ACGT"})
            ms.push_back(Mutation::Substitution(i, b));
    }
    return ms;
}

}  // namespace

TEST(TemplateTest, WindowsOfFewerThanTwoPositionsAreTooSmall)
{
    // A window from 5 to 5 or from 5 to 6 has fewer than two positions and throws
    // TemplateTooSmall; from 5 to 7 it has two and is accepted.
    EXPECT_THROW((Template{"", Fake(), 5, 5, false, false}), Zorvik::Exception::TemplateTooSmall);
    EXPECT_THROW((Template{"A", Fake(), 5, 6, false, false}), Zorvik::Exception::TemplateTooSmall);
    EXPECT_NO_THROW((Template{"AC", Fake(), 5, 7, false, false}));
    try {
        Template{"A", Fake()};
        FAIL();
    } catch (const Zorvik::Exception::StateError& e) {
        EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL, e.State());
        EXPECT_STREQ("Template too short!", e.what());
    }
}

TEST(TemplateTest, UnpinnedWindowBookkeeping)
{
    const std::string bases = "ACGTTGCAAC";
    struct Case
    {
        Mutation M;
        bool Applied;
        size_t Start;
        size_t End;
    };
    // The window covers 10 to 20 and neither end is pinned. An insertion at the start, or a
    // deletion before the start, is not applied but shifts the window by one. An insertion at the
    // end, or a substitution past the end, changes nothing. A deletion or insertion inside the
    // window is applied and moves only End.
    const std::vector<Case> cases{
        {Mutation::Insertion(10, 'A'), false, 11, 21},
        {Mutation::Insertion(20, 'A'), false, 10, 20},
        {Mutation::Deletion(9, 1), false, 9, 19},
        {Mutation::Deletion(15, 1), true, 10, 19},
        {Mutation::Substitution(25, 'A'), false, 10, 20},
        {Mutation::Insertion(12, 'G'), true, 10, 21},
    };
    for (const auto& c : cases) {
        Template tpl{bases, Fake(), 10, 20, false, false};
        EXPECT_EQ(c.Applied, tpl.ApplyMutation(c.M)) << c.M;
        EXPECT_EQ(c.Start, tpl.Start()) << c.M;
        EXPECT_EQ(c.End, tpl.End()) << c.M;
        // Length always equals End minus Start.
        EXPECT_EQ(tpl.End() - tpl.Start(), tpl.Length()) << c.M;
    }
    Template tpl{bases, Fake(), 10, 20, false, false};
    tpl.ApplyMutation(Mutation::Deletion(15, 1));
    // Absolute position 15 is index 5 of the window, the 'G' of "ACGTTGCAAC", which leaves
    // "ACGTTCAAC".
    ExpectPositionsOf("ACGTTCAAC", tpl, "deletion at 15");
}

TEST(TemplateTest, PinnedWindowTakesInsertionsAtItsBorders)
{
    // With both ends pinned, insertions at position 0 and position 10 are applied instead of
    // shifting the window.
    Template atStart{"ACGTTGCAAC", Fake(), 0, 10, true, true};
    EXPECT_TRUE(atStart.ApplyMutation(Mutation::Insertion(0, 'G')));
    EXPECT_EQ(0u, atStart.Start());
    EXPECT_EQ(11u, atStart.End());
    ExpectPositionsOf("GACGTTGCAAC", atStart, "insertion at 0");

    Template atEnd{"ACGTTGCAAC", Fake(), 0, 10, true, true};
    EXPECT_TRUE(atEnd.ApplyMutation(Mutation::Insertion(10, 'G')));
    EXPECT_EQ(11u, atEnd.End());
    ExpectPositionsOf("ACGTTGCAACG", atEnd, "insertion at 10");
    // The appended base becomes the last position, and its Match is 1.
    EXPECT_EQ(1.0, atEnd[10].Match);
}

TEST(TemplateTest, EverySingleBaseMutationRebuildsLikeAFreshTemplate)
{
    const std::string bases = "ACGTTGNCA";
    for (const auto& m : SingleBaseMutations(bases.size())) {
        std::vector<Mutation> one{m};
        // The expected bases come from applying the single mutation to the plain string.
        const std::string mutated = ApplyMutations(bases, &one);

        Template tpl{bases, Fake()};
        EXPECT_TRUE(tpl.ApplyMutation(m)) << m;
        ExpectPositionsOf(mutated, tpl, m.ToString());
        EXPECT_EQ(mutated, static_cast<std::string>(tpl));

        // master stays const: Mutate returns an optional view over it, and the view reports the
        // mutation's start, end, length change and type.
        const Template master{bases, Fake()};
        const auto view = Mutate(master, m);
        ASSERT_TRUE(view.has_value()) << m;
        ExpectPositionsOf(mutated, *view, "view of " + m.ToString());
        EXPECT_EQ(m.Start, view->MutationStart());
        EXPECT_EQ(m.End(), view->MutationEnd());
        EXPECT_EQ(m.LengthDiff(), view->LengthDiff());
        EXPECT_EQ(m.Type, view->MutationType());
    }
}

TEST(TemplateTest, DeletionsDownToOnePositionAreTooSmall)
{
    Template tpl{"ACG", Fake()};
    // Deleting from three positions to two is allowed, and the new last position gets Match 1 and
    // Deletion 0. A further deletion would leave one position, so it throws.
    tpl.ApplyMutation(Mutation::Deletion(2, 1));
    ExpectPositionsOf("AC", tpl, "last base deleted");
    EXPECT_EQ(1.0, tpl[1].Match);
    EXPECT_EQ(0.0, tpl[1].Deletion);
    EXPECT_THROW(tpl.ApplyMutation(Mutation::Deletion(0, 1)), Zorvik::Exception::TemplateTooSmall);
}

TEST(TemplateTest, ViewOfAWindowUsesWindowPositions)
{
    // Mutate takes absolute coordinates, so position 15 is view index 5. Positions before and
    // after the insertion are the master's own objects, as the address comparisons show; index 4,
    // just before the insertion, is not compared by address.
    const Template master{"GTTGCAACGA", Fake(), 10, 20, false, false};
    const auto view = Mutate(master, Mutation::Insertion(15, 'T'));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(11u, view->Length());
    EXPECT_EQ(5u, view->MutationStart());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(&master[i], &(*view)[i]);
    for (size_t i = 6; i < 11; ++i)
        EXPECT_EQ(&master[i - 1], &(*view)[i]);
    EXPECT_EQ('T', (*view)[5].Base);

    // Deleting the window's first base, at absolute 10, moves each of the remaining nine positions
    // down by one index.
    const auto deletion0 = Mutate(master, Mutation::Deletion(10, 1));
    ASSERT_TRUE(deletion0.has_value());
    EXPECT_EQ(9u, deletion0->Length());
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(&master[i + 1], &(*deletion0)[i]);

    // An insertion at the window start, a substitution at its end and a deletion before it all
    // give no view.
    EXPECT_FALSE(Mutate(master, Mutation::Insertion(10, 'A')).has_value());
    EXPECT_FALSE(Mutate(master, Mutation::Substitution(20, 'A')).has_value());
    EXPECT_FALSE(Mutate(master, Mutation::Deletion(9, 1)).has_value());
}

TEST(TemplateTest, ViewsCannotChange)
{
    const Template master{"ACGTAC", Fake()};
    auto view = Mutate(master, Mutation::Substitution(2, 'A'));
    ASSERT_TRUE(view.has_value());
    std::vector<Mutation> none;
    // An empty list returns false even on a view, but any mutation, alone or in a list, throws
    // runtime_error.
    EXPECT_FALSE(view->ApplyMutations(&none));
    std::vector<Mutation> some{Mutation::Substitution(1, 'A')};
    EXPECT_THROW(view->ApplyMutations(&some), std::runtime_error);
    EXPECT_THROW(view->ApplyMutation(Mutation::Substitution(1, 'A')), std::runtime_error);
}

TEST(TemplateTest, ApplyMutationsSortsAndAppliesFromTheRight)
{
    Template tpl{"ACGTA", Fake()};
    std::vector<Mutation> none;
    EXPECT_FALSE(tpl.ApplyMutations(&none));
    // Applied from the right, ACGTA becomes ACGA, then ACTA, then GACTA. The list is sorted in
    // place, so ms[0] is the insertion at 0 afterwards.
    std::vector<Mutation> ms{Mutation::Deletion(3, 1), Mutation::Insertion(0, 'G'),
                             Mutation::Substitution(2, 'T')};
    EXPECT_TRUE(tpl.ApplyMutations(&ms));
    ExpectPositionsOf("GACTA", tpl, "three mutations");
    EXPECT_EQ(Mutation::Insertion(0, 'G'), ms[0]);
}

TEST(TemplateTest, LongMutationsCrossingTheWindowAreRefusedUnchanged)
{
    Template tpl{"GTTGCAACGA", Fake(), 10, 20, false, false};
    // A deletion over 8 to 12 and a four-base substitution over 18 to 22 each cross a window
    // border. Each throws and leaves the bases and the window unchanged.
    EXPECT_THROW(tpl.ApplyMutation(Mutation::Deletion(8, 4)), std::invalid_argument);
    EXPECT_THROW(tpl.ApplyMutation(Mutation::Substitution(18, "AAAA")), std::invalid_argument);
    EXPECT_EQ("GTTGCAACGA", static_cast<std::string>(tpl));
    EXPECT_EQ(10u, tpl.Start());
    EXPECT_EQ(20u, tpl.End());
}

TEST(TemplateTest, NormalParametersOfTwoPositionsAreTheFirstSite)
{
    const Template tpl{"AC", Fake()};
    // Two positions form a single site, index 0, so NormalParameters must equal that site's. For
    // four positions, only the mean is checked, as the sum over sites 0 to 2.
    const auto site = tpl.SiteNormalParameters(0);
    const auto all = tpl.NormalParameters();
    EXPECT_EQ(site.first, all.first);
    EXPECT_EQ(site.second, all.second);
    EXPECT_TRUE(std::isfinite(site.first));

    const Template longer{"ACGT", Fake()};
    const auto sum = longer.NormalParameters();
    double mean = 0;
    for (size_t i = 0; i < 3; ++i)
        mean += longer.SiteNormalParameters(i).first;
    EXPECT_DOUBLE_EQ(mean, sum.first);
}

TEST(TemplateTest, NCBI4naCodes)
{
    EXPECT_EQ(15, ASCIIToNCBI4na('n'));
    EXPECT_EQ(5, ASCIIToNCBI4na('R'));
    EXPECT_EQ(1, ASCIIToNCBI4na('A'));
    EXPECT_EQ(8, ASCIIToNCBI4na('t'));
    // With its second argument false, an invalid character gives code 0 instead of throwing.
    EXPECT_EQ(0, ASCIIToNCBI4na('u', false));
    try {
        ASCIIToNCBI4na('u');
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid ASCII value ('u', ordinal 117) for converting into NCBI4na format!",
                     e.what());
    }
    try {
        ASCIIToNCBI4na(static_cast<char>(0xE9));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find("ordinal -23)"));
    }
}

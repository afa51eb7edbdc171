/*
 * Checks the Mutation value type: how each kind measures its span and its length change, how
 * mutations sort by site, and how a batch is applied to a string or clipped into a window. It also
 * checks how equality treats a ScoredMutation's score, and how each prints.
 */
#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>
#include <gtest/gtest.h>

#include "Mutation.h"

using namespace Zorvik::Consensus;

TEST(MutationTest, LengthsEndsAndLengthDiffs)
{
    // An insertion covers no template bases: Length 0, End = Start + Length = 5, LengthDiff +1.
    // Substitution "AC" at 5 covers 5..6, giving End 7 and diff 0.
    const auto ins = Mutation::Insertion(5, 'A');
    EXPECT_EQ(0u, ins.Length);
    EXPECT_EQ(5u, ins.End());
    EXPECT_EQ(1, ins.LengthDiff());
    const auto sub = Mutation::Substitution(5, "AC");
    EXPECT_EQ(2u, sub.Length);
    EXPECT_EQ(7u, sub.End());
    EXPECT_EQ(0, sub.LengthDiff());
    EXPECT_EQ(-3, Mutation::Deletion(5, 3).LengthDiff());
    EXPECT_EQ(1u, Mutation::Substitution(2, 'G').Length);
}

TEST(MutationTest, LengthDiffOverflowIsRefused)
{
    // 2^31 bases is one past the largest 32-bit int, so converting the length for LengthDiff
    // reports positive_overflow.
    const auto huge = Mutation::Deletion(0, size_t{1} << 31);
    EXPECT_THROW(huge.LengthDiff(), boost::numeric::positive_overflow);
}

TEST(MutationTest, SiteComparerOrder)
{
    std::vector<Mutation> ms{Mutation::Deletion(4, 1), Mutation::Substitution(4, 'A'),
                             Mutation::Insertion(4, 'C'), Mutation::Insertion(5, 'G')};
    std::reverse(ms.begin(), ms.end());
    // At one site an insertion sorts before a deletion, and a deletion before a substitution.
    // Reversing first makes the sort actually reorder.
    std::sort(ms.begin(), ms.end(), Mutation::SiteComparer);
    EXPECT_EQ(Mutation::Insertion(4, 'C'), ms[0]);
    EXPECT_EQ(Mutation::Deletion(4, 1), ms[1]);
    EXPECT_EQ(Mutation::Substitution(4, 'A'), ms[2]);
    EXPECT_EQ(Mutation::Insertion(5, 'G'), ms[3]);
}

TEST(MutationTest, ApplyMutationsToStrings)
{
    std::vector<Mutation> ms{Mutation::Deletion(3, 1), Mutation::Insertion(0, 'G'),
                             Mutation::Substitution(2, 'T')};
    // Trace: sorted by site, G goes in before position 0, the G at 2 becomes T, and the T at 3 is
    // removed, so ACGTA gives G + AC + T + A = GACTA.
    EXPECT_EQ("GACTA", ApplyMutations("ACGTA", &ms));
    EXPECT_EQ(Mutation::Insertion(0, 'G'), ms[0]);  // sorted in place

    std::vector<Mutation> longDeletion{Mutation::Deletion(3, 5)};
    // A deletion reaching past the end (3 + 5 > 5) stops there. An insertion whose Start equals
    // the length appends, and one beyond it throws.
    EXPECT_EQ("ACG", ApplyMutations("ACGTA", &longDeletion));
    std::vector<Mutation> atEnd{Mutation::Insertion(5, 'C')};
    EXPECT_EQ("ACGTAC", ApplyMutations("ACGTA", &atEnd));
    std::vector<Mutation> beyond{Mutation::Insertion(6, 'C')};
    EXPECT_THROW(ApplyMutations("ACGTA", &beyond), std::out_of_range);
    std::vector<Mutation> none;
    EXPECT_EQ("ACGTA", ApplyMutations("ACGTA", &none));
    EXPECT_EQ("", ApplyMutations("", &atEnd));
}

TEST(MutationTest, TranslateIntoWindow)
{
    struct Case
    {
        Mutation In;
        std::optional<Mutation> Out;
    };
    // The window starts at 10 and is 5 long. Deletion(8,4) covers 8..11, keeps 10..11 and becomes
    // Deletion(0,2). The substitution over 13..15 keeps 13..14. Deletions at 9 or at 15 touch no
    // window base and are dropped.
    const std::vector<Case> cases{
        {Mutation::Deletion(8, 4), Mutation::Deletion(0, 2)},
        {Mutation::Substitution(13, "ACG"), Mutation::Substitution(3, "AC")},
        {Mutation::Insertion(15, 'A'), Mutation::Insertion(5, 'A')},
        {Mutation::Insertion(9, 'A'), Mutation::Insertion(0, 'A')},
        {Mutation::Insertion(8, 'A'), std::nullopt},
        {Mutation::Deletion(15, 1), std::nullopt},
        {Mutation::Deletion(9, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto out = c.In.Translate(10, 5);
        ASSERT_EQ(c.Out.has_value(), out.has_value()) << c.In;
        if (out) {
            EXPECT_EQ(*c.Out, *out) << c.In;
            EXPECT_EQ(c.Out->Length, out->Length) << c.In;
        }
    }
}

TEST(MutationTest, Equality)
{
    const auto sub = Mutation::Substitution(3, 'A');
    EXPECT_TRUE((ScoredMutation{sub, -10.5} == ScoredMutation{sub, -10.5}));
    EXPECT_FALSE((ScoredMutation{sub, -10.5} == ScoredMutation{sub, -10.25}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN never equals itself, so two mutations scored NaN compare unequal.
    EXPECT_FALSE((ScoredMutation{sub, nan} == ScoredMutation{sub, nan}));

    const ScoredMutation scored{sub, -10.5};
    const Mutation& plainPart = sub;
    // A scored mutation never equals a plain one, even with the same edit; compared as plain
    // Mutations, the two are equal.
    EXPECT_FALSE(scored == plainPart);
    EXPECT_TRUE(plainPart == static_cast<const Mutation&>(scored));

    EXPECT_FALSE(Mutation::Deletion(3, 1) == Mutation::Substitution(3, 'A'));
    EXPECT_FALSE(Mutation::Insertion(3, "AC") == Mutation::Insertion(3, "AG"));
    EXPECT_FALSE(Mutation::Deletion(3, 1) == Mutation::Deletion(3, 2));
    EXPECT_TRUE(scored.IsScored());
    EXPECT_FALSE(sub.IsScored());

    // Copying into a vector of Mutation slices the score off.
    std::vector<Mutation> sliced{scored};
    EXPECT_FALSE(sliced[0].IsScored());
    EXPECT_EQ(sub, sliced[0]);
}

TEST(MutationTest, Printing)
{
    std::ostringstream out;
    out << Mutation::Deletion(3, 2) << ' ' << Mutation::Insertion(4, "AC") << ' '
        << Mutation::Substitution(1, 'G') << ' '
        << ScoredMutation{Mutation::Substitution(1, 'G'), -2.5} << ' '
        << MutationType::INSERTION;
    EXPECT_EQ(
        "Mutation::Deletion(3, 2) Mutation::Insertion(4, \"AC\") Mutation::Substitution(1, \"G\") "
        "ScoredMutation(Mutation::Substitution(1, \"G\"), '-2.5') MutationType::INSERTION",
        out.str());
    EXPECT_EQ("Mutation::Deletion(3, 2)", Mutation::Deletion(3, 2).ToString());
    std::ostringstream bad;
    EXPECT_THROW(bad << static_cast<MutationType>(9), std::invalid_argument);
}

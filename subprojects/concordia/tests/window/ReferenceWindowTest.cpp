/*
 * Tests reference windows: their text form, contiguity, overlap, equality and order, and how
 * windows are built from a FASTA reference and optional regions. Before each test, the fixture
 * writes a reference whose sequences come in the order chr2, chr1, chr3, chr4, with chr3 empty,
 * and points the settings at it. ReferenceNames and ReferenceWindows both read that file, so a
 * missing file makes both fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestFiles.h"
#include "window/ReferenceWindow.h"
#include "window/ReferenceWindows.h"

using namespace Zorvik::Consensus;
using Windows = std::vector<ReferenceWindow>;

namespace {

std::string Text(const Windows& windows)
{
    std::ostringstream text;
    // The first window gets no leading separator because nothing has been written yet.
    for (const auto& window : windows) text << (text.tellp() > 0 ? "; " : "") << window;
    return text.str();
}

}  // namespace

TEST(ReferenceWindow, PrintsNameAndInterval)
{
    std::ostringstream out;
    out << ReferenceWindow{"chr1", {0, 500}};
    EXPECT_EQ("chr1 [0, 500)", out.str());
}

TEST(ReferenceWindow, Contiguity)
{
    struct Case
    {
        Windows windows;
        bool contiguous;
    };
    // Windows must share a name, and each must start where the previous one ends. The list is not
    // sorted first, so reversed order fails, and a window that overlaps its predecessor also
    // fails. The empty unnamed window followed by chr7 is expected to count as contiguous.
    const std::vector<Case> cases = {
        {{}, true},
        {{{"chr1", {5, 9}}}, true},
        {{{"chr1", {0, 100}}, {"chr1", {100, 200}}}, true},
        {{{"chr1", {0, 100}}, {"chr1", {100, 200}}, {"chr1", {200, 210}}}, true},
        {{{"chr1", {0, 100}}, {"chr1", {101, 200}}}, false},
        {{{"chr1", {0, 100}}, {"chr2", {100, 200}}}, false},
        {{{"chr1", {100, 200}}, {"chr1", {0, 100}}}, false},
        {{{"", {0, 0}}, {"chr7", {55, 60}}}, true},
        {{{"chr1", {0, 100}}, {"chr1", {100, 200}}, {"chr1", {150, 210}}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.contiguous, AreContiguous(c.windows)) << Text(c.windows);
        // The two-window overload must agree with the list form.
        if (c.windows.size() == 2) {
            EXPECT_EQ(c.contiguous, AreContiguous(c.windows[0], c.windows[1]))
                << Text(c.windows);
        }
    }
}

TEST(ReferenceWindow, OverlapEqualityAndOrder)
{
    const ReferenceWindow a{"chr1", {0, 100}};
    // Windows that only touch at 100 count as overlapping; a one-position gap or a different name
    // does not.
    EXPECT_TRUE(Overlaps(a, {"chr1", {100, 200}}));
    EXPECT_TRUE(Overlaps({"chr1", {100, 200}}, a));
    EXPECT_TRUE(Overlaps(a, {"chr1", {20, 30}}));
    EXPECT_FALSE(Overlaps(a, {"chr1", {101, 200}}));
    EXPECT_FALSE(Overlaps(a, {"chr2", {0, 100}}));

    EXPECT_TRUE(a == (ReferenceWindow{"chr1", {0, 100}}));
    EXPECT_FALSE(a != (ReferenceWindow{"chr1", {0, 100}}));
    EXPECT_TRUE(a != (ReferenceWindow{"chr1", {0, 99}}));
    EXPECT_TRUE(a != (ReferenceWindow{"chr2", {0, 100}}));

    // Windows sort by name as a string, so chr10 precedes chr2, then by start, then by end.
    const Windows ascending = {{"chr1", {5, 9}}, {"chr1", {5, 10}}, {"chr1", {6, 7}},
                               {"chr10", {0, 1}}, {"chr2", {0, 1}}};
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_TRUE(ascending[i] < ascending[i + 1]) << ascending[i];
        EXPECT_FALSE(ascending[i + 1] < ascending[i]) << ascending[i];
    }
    // The order is strict: a window is not less than itself.
    EXPECT_FALSE(a < a);
}

class ReferenceWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // chr3 has a header but no bases, so its length is 0.
        settings.ReferenceFile =
            dir.Write("ref.fasta", ">chr2\n" + std::string(100, 'A') + "\n>chr1\n" +
                                       std::string(250, 'C') + "\n>chr3\n>chr4\n" +
                                       std::string(200, 'G') + "\n");
    }

    TempDir dir;
    WindowConsensusSettings settings;
};

TEST_F(ReferenceWindowsTest, NamesInFileOrder)
{
    EXPECT_EQ((std::vector<std::string>{"chr2", "chr1", "chr3", "chr4"}),
              ReferenceNames(settings));
}

TEST_F(ReferenceWindowsTest, WholeSequencesOrPieces)
{
    // Without splitting, each sequence gives one window in file order, the empty chr3 included.
    // Split into 100-wide pieces, chr3 gives none and chr1 ends with the short [200, 250).
    EXPECT_EQ("chr2 [0, 100); chr1 [0, 250); chr3 [0, 0); chr4 [0, 200)",
              Text(ReferenceWindows(settings, false)));

    settings.WindowWidth = 100;
    EXPECT_EQ(
        "chr2 [0, 100); chr1 [0, 100); chr1 [100, 200); chr1 [200, 250); "
        "chr4 [0, 100); chr4 [100, 200)",
        Text(ReferenceWindows(settings, true)));
}

TEST_F(ReferenceWindowsTest, RegionsGiveWindowsOverTheirOwnPositions)
{
    struct Case
    {
        Windows regions;
        uint64_t width;
        bool split;
        std::string windows;
    };
    // With width 25, [50, 80) is cut at 75, a multiple of 25, while [10, 20) already fits between
    // two cuts and stays whole.
    const std::vector<Case> cases = {
        // Reference order, then ascending within a sequence.
        {{{"chr1", {50, 80}}, {"chr1", {10, 20}}, {"chr2", {0, 5}}}, 500, false,
         "chr2 [0, 5); chr1 [10, 20); chr1 [50, 80)"},
        {{{"chr1", {10, 20}}, {"chr1", {50, 80}}, {"chr2", {0, 5}}}, 25, true,
         "chr2 [0, 5); chr1 [10, 20); chr1 [50, 75); chr1 [75, 80)"},
        // Regions sharing positions are merged; touching ones stay apart.
        {{{"chr1", {10, 30}}, {"chr1", {20, 40}}, {"chr1", {15, 16}}, {"chr1", {40, 45}}}, 500,
         false, "chr1 [10, 40); chr1 [40, 45)"},
        {{{"chr1", {10, 30}}, {"chr1", {10, 30}}}, 500, false, "chr1 [10, 30)"},
        // Names without a sequence give nothing; unnamed sequences are skipped.
        {{{"chrX", {0, 10}}}, 500, false, ""},
        {{{"chr4", {0, 200}}}, 100, true, "chr4 [0, 100); chr4 [100, 200)"},
    };
    for (const auto& c : cases) {
        settings.Regions = c.regions;
        settings.WindowWidth = c.width;
        EXPECT_EQ(c.windows, Text(ReferenceWindows(settings, c.split))) << Text(c.regions);
    }
}

TEST_F(ReferenceWindowsTest, RefusesZeroWidthAndReversedRegions)
{
    // A zero width is refused only when splitting; without splitting, the four whole sequences
    // still come back.
    settings.WindowWidth = 0;
    EXPECT_THROW(ReferenceWindows(settings, true), std::invalid_argument);
    EXPECT_EQ(4u, ReferenceWindows(settings, false).size());

    settings.WindowWidth = 100;
    // A region whose start lies past its end is refused even without splitting.
    settings.Regions = {{"chr1", {20, 10}}};
    EXPECT_THROW(ReferenceWindows(settings, false), std::invalid_argument);
}

// When the reference path names no existing file, both the name list and the window list throw.
TEST(ReferenceWindows, MissingReferenceFails)
{
    TempDir dir;
    WindowConsensusSettings settings;
    settings.ReferenceFile = dir.File("missing.fasta");
    EXPECT_THROW(ReferenceNames(settings), std::runtime_error);
    EXPECT_THROW(ReferenceWindows(settings, false), std::runtime_error);
}

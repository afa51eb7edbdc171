// The steps of one polishing task: member lists, subread retrieval through
// the loaded indexes, down-sampling, windows, window reads, window
// polishing and the polished record.

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RejectMatchOperations.h"
#include "TranscriptAccuracy.h"
#include "dataset/DataSet.h"
#include "header/BamHeader.h"
#include "header/ReadGroupEntry.h"
#include "header/ReadGroupId.h"
#include "index/Compare.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterQuery.h"
#include "index/ZqiFilterTypes.h"
#include "record/Cigar.h"
#include "record/Orientation.h"
#include "record/Tag.h"
#include "tango/ClusterTask.h"
#include "tango/PolishLosses.h"
#include "tango/PolishWindow.h"
#include "tango/SubreadIndex.h"

using namespace Zorvik;
using namespace Zorvik::Tango;

namespace {

// Example inputs are read from this directory; the macro and the literal are joined into one
// string at compile time.
const std::string kSmall = TAVRIN_SOURCE_DIR "/examples/small/";

// Mapped records are built with 'M' operations, as the polish tool allows.
const bool kMatchOperationsAllowed = (Utility::AllowCigarMatchOperations(), true);

// A hole below zero leaves the hole number unset and an empty member list leaves out the im tag,
// which are the two refusals tested below; the fixed name is why every refusal message ends in
// transcript/7.
BAM::BamRecord Transcript(const std::string& members, int32_t hole = 7)
{
    BAM::BamRecord record;
    record.Impl().Name("transcript/7");
    record.Impl().SetSequenceAndQualities("ACGT", "");
    if (hole >= 0) record.HoleNumber(hole);
    if (!members.empty()) record.Impl().AddTag("im", BAM::Tag{members});
    return record;
}

// Builds count distinct well-formed members, mv1/100/ccs onwards, comma-separated with no trailing
// comma, for testing the member cap.
std::string MemberList(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string{"mv1/"} + std::to_string(100 + i) + "/ccs";
    return text;
}

// Names take the form mv1/hole/number, so each subread stays distinguishable in Names even when
// several share a hole.
std::shared_ptr<BAM::BamRecord> Subread(int32_t hole, uint8_t context, int number)
{
    auto record = std::make_shared<BAM::BamRecord>();
    record->Impl().Name("mv1/" + std::to_string(hole) + "/" + std::to_string(number));
    record->HoleNumber(hole);
    record->LocalContextFlags(context);
    return record;
}

// A multiset makes comparisons ignore order while still counting any subread that is picked twice.
std::multiset<std::string> Names(const SubreadList& subreads)
{
    std::multiset<std::string> names;
    for (const auto& subread : subreads)
        names.insert(subread->FullName());
    return names;
}

// Consensus read name -> isoform, and the hole numbers of one isoform's
// full-length molecules, from the example's truth.
std::vector<ZmwMember> MoleculesOf(const std::string& isoform, size_t count)
{
    std::vector<ZmwMember> members;
    // The whole origin list is walked; entries of other isoforms or past the wanted count are
    // skipped with continue, so the members follow the order ReadOrigins yields.
    for (const auto& origin : TranscriptAccuracy::ReadOrigins(kSmall + "molecules.tsv")) {
        if (origin.second != isoform || members.size() == count) continue;
        // A read name such as movie/hole/ccs gives the movie as the text before the first slash
        // and the hole as the digits between the first and second slash.
        const auto first = origin.first.find('/');
        const auto second = origin.first.find('/', first + 1);
        members.push_back(ZmwMember{origin.first.substr(0, first),
                                    std::stoi(origin.first.substr(first + 1, second - first - 1))});
    }
    return members;
}

}  // namespace

TEST(PolishSteps, WindowsAreFiveHundredBasesAndTheLastTakesTheRest)
{
    using Spans = std::vector<std::pair<int32_t, int32_t>>;
    // Each length maps to its expected (start, length) windows: there are length / 500 windows, at
    // least one, and the last absorbs the remainder, so 1200 gives 500 then 700 and 1999 gives
    // 500, 500, 999, while 0 still yields one empty window.
    const std::map<int32_t, Spans> cases{
        {0, {{0, 0}}},
        {499, {{0, 499}}},
        {500, {{0, 500}}},
        {999, {{0, 999}}},
        {1000, {{0, 500}, {500, 500}}},
        {1200, {{0, 500}, {500, 700}}},
        {1500, {{0, 500}, {500, 500}, {1000, 500}}},
        {1999, {{0, 500}, {500, 500}, {1000, 999}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, WindowSpans(c.first)) << c.first;
}

TEST(PolishSteps, MemberListsNameMoviesAndHoles)
{
    // Empty fields between doubled separators are dropped rather than returned as empty strings.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), SplitFields("a,,b", ','));
    EXPECT_EQ((std::vector<std::string>{"m1", "17", "ccs"}), SplitFields("m1//17/ccs", '/'));

    // The empty field between the commas is skipped, and the second member's hole field still
    // parses as 18.
    const auto members = ClusterMembers(Transcript("m1/17/ccs,,m2/ 18x/0_100"), 60);
    ASSERT_EQ(2u, members.size());
    EXPECT_EQ("m1", members[0].MovieName);
    EXPECT_EQ(17, members[0].HoleNumber);
    EXPECT_EQ("m2", members[1].MovieName);
    EXPECT_EQ(18, members[1].HoleNumber) << "leading blanks and trailing characters";

    // At most 2 x coverage + 1 molecules: the one that crosses the limit
    // still takes part.
    EXPECT_EQ(120u, ClusterMembers(Transcript(MemberList(120)), 60).size());
    // With coverage 60 the cap is 2 x 60 + 1 = 121, so 120 and 121 pass unchanged and 150 is cut
    // to 121.
    EXPECT_EQ(121u, ClusterMembers(Transcript(MemberList(121)), 60).size());
    EXPECT_EQ(121u, ClusterMembers(Transcript(MemberList(150)), 60).size());
    // Coverage 3 gives 2 x 3 + 1 = 7.
    EXPECT_EQ(7u, ClusterMembers(Transcript(MemberList(10)), 3).size());
}

TEST(PolishSteps, BadTranscriptsAreRefusedWithTheirOwnMessages)
{
    struct Case
    {
        BAM::BamRecord transcript;
        std::string message;
    };
    // Each case fails a different check: missing hole number, missing im tag, too few or too many
    // slash fields, a non-numeric hole, and a hole too large for a 32-bit integer.
    const std::vector<Case> cases{
        {Transcript("m1/17/ccs", -1),
         "Invalid consensus BAM input. Missing hole number record transcript/7"},
        {Transcript(""), "Invalid consensus BAM input. Missing tag im for record transcript/7"},
        {Transcript("m1/17"), "Invalid ZMW name in cluster: m1/17"},
        {Transcript("m1/17/ccs,m1/1/2/3"), "Invalid ZMW name in cluster: m1/1/2/3"},
        {Transcript("m1/hole/ccs"), "Invalid ZMW name in cluster: m1/hole/ccs"},
        {Transcript("m1/99999999999/ccs"), "Invalid ZMW name in cluster: m1/99999999999/ccs"},
    };
    for (const auto& c : cases) {
        // Only ClusterInputError is caught, so returning normally or throwing any other type fails
        // the test.
        try {
            ClusterMembers(c.transcript, 60);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ClusterInputError& e) {
            EXPECT_EQ(c.message, e.what());
        }
    }
}

TEST(PolishSteps, LoadedIndexFindsWhatThePerClusterQueryFinds)
{
    const BAM::DataSet subreads{kSmall + "subreads.subreadset.xml"};
    const SubreadIndex index{subreads};
    std::vector<ZmwMember> members = MoleculesOf("G0000_T2", 5);
    ASSERT_EQ(5u, members.size());
    // Edge members: a hole absent from the data, a known hole under a movie the data lacks, and a
    // duplicate of another member.
    members.push_back({"movie_2026a", 1});                      // no such hole
    members.push_back({"movieA", members.front().HoleNumber});  // another movie
    members.push_back(members[1]);                              // named twice

    std::vector<BAM::ZqiFilter> children;
    for (const auto& member : members)
        children.push_back(BAM::ZqiFilter::Intersection(
            {BAM::ZqiFilter{BAM::ZqiMovieNameFilter{member.MovieName, BAM::Compare::EQUAL}},
             BAM::ZqiFilter{BAM::ZqiZmwFilter{member.HoleNumber, BAM::Compare::EQUAL}}}));
    // The reference result comes from a union of per-member movie-and-hole intersections run
    // straight against the dataset.
    BAM::ZqiFilterQuery query{BAM::ZqiFilter::Union(children), subreads};
    std::vector<std::string> expected;
    BAM::BamRecord record;
    while (query.GetNext(record))
        expected.push_back(record.FullName());

    std::vector<std::string> found;
    for (const auto& subread : index.Fetch(members))
        found.push_back(subread->FullName());
    EXPECT_FALSE(found.empty());
    // Vector equality requires Fetch to return the same records, in the same order and with the
    // same count, as the query.
    EXPECT_EQ(expected, found);
    // A member whose movie is absent yields nothing even though its hole number exists in another
    // movie.
    EXPECT_TRUE(index.Fetch({{"movieA", members.front().HoleNumber}}).empty());
}

TEST(PolishSteps, SamplingKeepsFullPassSubreadsFirstMoleculeByMolecule)
{
    // Full-pass and partial flags differ only in the 2 bit.
    constexpr uint8_t full = 1 | 2;
    constexpr uint8_t partial = 1;

    SubreadList ninety;
    SubreadList many;
    // Holes cycle over 0 to 29, so ninety holds 3 subreads per molecule and the other 60 go to
    // many, 2 per molecule; many then holds all 150.
    for (int i = 0; i < 150; ++i) {
        (i < 90 ? ninety : many).push_back(Subread(i % 30, full, i));
    }
    many.insert(many.end(), ninety.begin(), ninety.end());
    // With coverage 60 the subread cap is 90, so a list of exactly 90 comes back whole and 150 is
    // cut to 90; coverage 2 and 4 give 3 and 6 below, one and a half times coverage.
    EXPECT_EQ(Names(ninety), Names(SelectSubreads(ninety, 60, "t")));
    EXPECT_EQ(90u, SelectSubreads(many, 60, "t").size());

    // Coverage 2 allows 3: enough full-pass subreads, taken round by round.
    SubreadList a{Subread(1, full, 0), Subread(1, full, 1), Subread(1, partial, 2),
                  Subread(2, full, 3), Subread(2, partial, 4), Subread(2, full, 5),
                  Subread(2, full, 6)};
    // Round one takes one full-pass subread from each molecule, 1/0 and 2/3; the third pick comes
    // from either molecule's next full-pass subread, so both outcomes are accepted.
    const auto pickedA = Names(SelectSubreads(a, 2, "t"));
    EXPECT_EQ((std::multiset<std::string>{"mv1/1/0", "mv1/2/3", "mv1/1/1"}) == pickedA ||
                  (std::multiset<std::string>{"mv1/1/0", "mv1/2/3", "mv1/2/5"}) == pickedA,
              true);

    // Coverage 4 allows 6: both full-pass subreads, then the others in rounds.
    SubreadList b{Subread(1, full, 0),    Subread(1, partial, 1), Subread(1, partial, 2),
                  Subread(1, partial, 3), Subread(2, full, 4),    Subread(2, partial, 5),
                  Subread(2, partial, 6)};
    // Only two full-pass subreads exist, so partials fill the rest round by round: 1/1, 2/5, 1/2,
    // 2/6, leaving 1/3 as the seventh.
    EXPECT_EQ((std::multiset<std::string>{"mv1/1/0", "mv1/2/4", "mv1/1/1", "mv1/1/2", "mv1/2/5",
                                          "mv1/2/6"}),
              Names(SelectSubreads(b, 4, "t")));
}

TEST(PolishSteps, WindowReadsTakeTheAlignedPartOfTheirBases)
{
    // A real subread, mapped by hand: 5 bases clipped at the start of the
    // CIGAR, 3 at its end, the rest aligned from reference position 40.
    const BAM::DataSet subreads{kSmall + "subreads.subreadset.xml"};
    const SubreadIndex index{subreads};
    const auto fetched = index.Fetch(MoleculesOf("G0000_T2", 1));
    ASSERT_FALSE(fetched.empty());
    const BAM::BamRecord& subread = *fetched.front();
    const std::string bases = subread.Sequence(BAM::Orientation::NATIVE, false, false);
    const auto n = static_cast<int32_t>(bases.size());
    // The aligned part is n - 5 - 3 = n - 8 bases.
    const BAM::Cigar cigar = BAM::Cigar::FromStdString("5S" + std::to_string(n - 8) + "M3S");

    for (const auto strand : {BAM::Strand::FORWARD, BAM::Strand::REVERSE}) {
        BAM::BamRecord mapped{subread};
        mapped.Map(0, 40, strand, cigar, 60);
        const bool reverse = strand == BAM::Strand::REVERSE;
        // On the reverse strand the CIGAR's trailing 3S clip falls at the start of the native
        // bases, so the aligned native bases begin at 3 instead of 5.
        const size_t offset = reverse ? 3 : 5;

        // A window that matches the aligned span exactly starts the read at template position 0
        // and pins both ends.
        const Data::MappedRead whole = WindowRead(mapped, 40, n - 8);
        EXPECT_EQ(bases.substr(offset, n - 8), whole.Seq);
        EXPECT_EQ(reverse ? Data::StrandType::REVERSE : Data::StrandType::FORWARD, whole.Strand);
        EXPECT_EQ(0u, whole.TemplateStart);
        EXPECT_EQ(static_cast<size_t>(n - 8), whole.TemplateEnd);
        EXPECT_TRUE(whole.PinStart);
        EXPECT_TRUE(whole.PinEnd);
        EXPECT_EQ("T/Q7-D7/5.0", whole.Model);
        // Pulse widths are sliced at the same native offset as the bases.
        const auto pw = BAM::Frames::Encode(mapped.PulseWidth(BAM::Orientation::NATIVE).Data());
        EXPECT_EQ(std::vector<uint8_t>(pw.begin() + offset, pw.begin() + offset + n - 8), whole.PW);
        const auto snr = mapped.SignalToNoise();
        // Index 2 of the record's signal-to-noise values is expected in the G field.
        EXPECT_DOUBLE_EQ(snr[2], whole.SignalToNoise.G);

        // A window that starts 10 bases earlier: the read starts inside it.
        const Data::MappedRead inside = WindowRead(mapped, 30, n - 8 + 10);
        EXPECT_EQ(10u, inside.TemplateStart);
        EXPECT_FALSE(inside.PinStart);
        EXPECT_TRUE(inside.PinEnd);

        // Without pulse features every base gets code 0.
        mapped.Impl().RemoveTag("ip");
        mapped.Impl().RemoveTag("pw");
        const Data::MappedRead bare = WindowRead(mapped, 40, n - 8);
        EXPECT_EQ(std::vector<uint8_t>(n - 8, 0), bare.IPD);
        EXPECT_EQ(std::vector<uint8_t>(n - 8, 0), bare.PW);
    }
}

TEST(PolishSteps, WindowsPolishTowardsTheTruthAndKeepTheirBasesWithoutReads)
{
    // A draft of one isoform with three errors in its first window, and the
    // subreads of four of its molecules mapped onto it.
    const auto truth = TranscriptAccuracy::ReadFasta(kSmall + "transcripts.fasta").at("G0000_T2");
    std::string draft = truth;
    // The draft gets a substitution at 100, a deletion at 250 and an insertion at 400, all inside
    // the first 500-base window.
    draft[100] = draft[100] == 'A' ? 'C' : 'A';
    draft.erase(250, 1);
    draft.insert(400, "G");
    const SubreadIndex index{BAM::DataSet{kSmall + "subreads.subreadset.xml"}};
    const SubreadList subreads = index.Fetch(MoleculesOf("G0000_T2", 4));

    WindowJob job;
    job.Template = draft;
    job.TranscriptName = "transcript/1";
    job.Mapped = MapSubreads(job.TranscriptName, draft, subreads);
    ASSERT_GT(job.Mapped.size(), 10u);

    job.Coverage = 60;
    ASSERT_TRUE(PolishWindow(job, 0, 500));
    EXPECT_GT(job.NumSubreads, 10);
    const auto before = TranscriptAccuracy::Compare(truth.substr(0, 500), draft.substr(0, 500));
    const auto after = TranscriptAccuracy::Compare(truth.substr(0, 500), job.PolishedBases);
    EXPECT_GE(before.Errors, 3);
    EXPECT_LE(after.Errors, 1) << job.PolishedBases;
    // One polished window adds one quality list, as long as its polished bases.
    ASSERT_EQ(1u, job.ClampedQualities.size());
    EXPECT_EQ(job.PolishedBases.size(), job.ClampedQualities[0].size());
    EXPECT_EQ(job.PolishedBases.size(), job.ConsensusQualities[0].Qualities.size());

    // Coverage limits the reads that join a window.
    WindowJob few = job;
    few.PolishedBases.clear();
    few.ClampedQualities.clear();
    few.ConsensusQualities.clear();
    few.NumSubreads = 0;
    few.Coverage = 3;
    ASSERT_TRUE(PolishWindow(few, 500, 500));
    // Coverage 3 caps the reads joining the window at exactly 3.
    EXPECT_EQ(3, few.NumSubreads);

    // Without reads a window keeps its bases, and they carry no evidence.
    WindowJob empty;
    empty.Template = draft;
    empty.TranscriptName = "transcript/1";
    // With no mapped reads the window still succeeds, returning the draft bases with every quality
    // 0.
    ASSERT_TRUE(PolishWindow(empty, 0, 500));
    EXPECT_EQ(draft.substr(0, 500), empty.PolishedBases);
    EXPECT_EQ(std::vector<uint8_t>(500, 0), empty.ClampedQualities.at(0));
    EXPECT_EQ(std::vector<int>(500, 0), empty.ConsensusQualities.at(0).Qualities);
    EXPECT_EQ(0, empty.NumSubreads);

    // Such windows are what a run lost; so are the engine's refusals there.
    EXPECT_FALSE(job.Losses.Any());
    EXPECT_EQ(1, empty.Losses.WindowsWithoutValidRead);
    EXPECT_TRUE(empty.Losses.RefusedReads.empty());
    WindowJob refused = few;
    refused.Losses = {};
    refused.NumSubreads = 0;
    refused.Coverage = 60;
    // Non-finite signal-to-noise makes the engine refuse every read, so no read joins and each
    // refusal is tallied by its state.
    for (auto& record : refused.Mapped)
        record.SignalToNoise({NAN, NAN, NAN, NAN});
    ASSERT_TRUE(PolishWindow(refused, 0, 500));
    EXPECT_EQ(0, refused.NumSubreads);
    EXPECT_EQ(1, refused.Losses.WindowsWithoutValidRead);
    int64_t refusals = 0;
    for (const auto& reason : refused.Losses.RefusedReads) {
        EXPECT_NE(Consensus::EvaluatorState::VALID, reason.first);
        refusals += reason.second;
    }
    EXPECT_GT(refusals, 10);
}

TEST(PolishSteps, LossSummaryNamesWhatWasLostAndTheMostFrequentReasons)
{
    using Consensus::EvaluatorState;
    PolishLosses none;
    EXPECT_FALSE(none.Any());

    PolishLosses a;
    a.NotConverged = 1;
    // Reasons are counted per engine state, and += adds counts for the same state.
    a.RefusedReads = {{EvaluatorState::POOR_ZSCORE, 2}, {EvaluatorState::NON_FINITE_LL, 1}};
    PolishLosses b;
    b.WindowsWithoutValidRead = 3;
    b.RefusedReads = {{EvaluatorState::ALPHA_BETA_MISMATCH, 5},
                      {EvaluatorState::NON_FINITE_LL, 1},
                      {EvaluatorState::INVALID_PULSE_WIDTH, 1}};
    struct Case
    {
        PolishLosses losses;
        std::string summary;
    };
    PolishLosses both = a;
    // Summing gives NON_FINITE_LL 1 + 1 = 2, tying POOR_ZSCORE, and leaves INVALID_PULSE_WIDTH as
    // a fourth reason that the summary drops.
    both += b;
    PolishLosses windowsOnly;
    windowsOnly.WindowsWithoutValidRead = 1;
    const std::vector<Case> cases{
        {a,
         "Polishing was incomplete: 1 transcript left out for not converging; 0 windows without a "
         "valid read kept unpolished bases with quality 0; reads refused by the consensus engine: "
         "POOR_ZSCORE 2, NON_FINITE_LL 1"},
        {windowsOnly,
         "Polishing was incomplete: 0 transcripts left out for not converging; 1 window without a "
         "valid read kept unpolished bases with quality 0"},
        // Summed; at most three reasons, most frequent first, ties in the
        // engine's order.
        {both,
         "Polishing was incomplete: 1 transcript left out for not converging; 3 windows without a "
         "valid read kept unpolished bases with quality 0; reads refused by the consensus engine: "
         "ALPHA_BETA_MISMATCH 5, POOR_ZSCORE 2, NON_FINITE_LL 2"},
    };
    for (const auto& c : cases) {
        // Every case has something lost, and counts of one take the singular noun.
        EXPECT_TRUE(c.losses.Any());
        EXPECT_EQ(c.summary, LossSummary(c.losses));
    }
}

TEST(PolishSteps, PolishedRecordCarriesItsOwnTagsAndQualities)
{
    BAM::ReadGroupEntry readGroup{BAM::ComputeReadGroupId("transcript", "TRANSCRIPT")};
    readGroup.ReadType("TRANSCRIPT");
    readGroup.MovieName("transcript");
    BAM::BamHeader header;
    header.SetReadGroupList({readGroup});
    BAM::BamRecord transcript{header};
    transcript.Impl().SetSequenceAndQualities("ACGT", "");
    transcript.Impl().AddTag("im", BAM::Tag{std::string{"m1/17/ccs,m1/18/ccs"}});
    transcript.Impl().AddTag("ib", BAM::Tag{std::string{"0,1,2"}});
    transcript.Impl().AddTag("is", BAM::Tag{uint32_t{2}});
    // An unrelated tag checks that tags other than those carried forward or added are left off the
    // polished record.
    transcript.Impl().AddTag("xx", BAM::Tag{int32_t{5}});
    transcript.HoleNumber(12);
    transcript.ReadGroup(readGroup);
    transcript.Impl().Name("transcript/7");

    WindowJob job;
    job.PolishedBases = "ACGTA";
    job.NumSubreads = 9;
    // Two windows of 2 and 3 bases join into 5 polished bases; the second window's clamped 93
    // stands against a consensus value of 100.
    job.ClampedQualities = {{20, 30}, {10, 93, 0}};
    job.ConsensusQualities = {{{20, 30}, {}, {}, {}}, {{10, 100, 0}, {}, {}, {}}};
    const BAM::BamRecord polished = PolishedRecord(transcript, job);

    std::set<std::string> names;
    for (const auto& tag : polished.Impl().Tags())
        names.insert(tag.first);
    EXPECT_EQ((std::set<std::string>{"RG", "ib", "im", "is", "iz", "rq", "zm"}), names);
    EXPECT_EQ("transcript/7", polished.FullName());
    EXPECT_EQ("ACGTA", polished.Sequence(BAM::Orientation::NATIVE, false, false));
    std::string qualities;
    for (const auto q : polished.Qualities(BAM::Orientation::NATIVE, false, false))
        qualities.push_back(static_cast<char>(q + 33));
    // Adding 33 gives 20 -> 5, 30 -> ?, 10 -> +, 93 -> ~ and 0 -> !, so the written qualities are
    // the clamped ones.
    EXPECT_EQ("5?+~!", qualities);
    EXPECT_EQ(readGroup.Id(), polished.ReadGroupId());
    EXPECT_EQ(12, polished.HoleNumber());
    EXPECT_EQ(9, polished.Impl().TagValue("iz").ToInt32());
    EXPECT_EQ(2, polished.Impl().TagValue("is").ToInt32());
    // Read quality is 1 minus the mean error probability, each error being 10^(-q/10) of the
    // consensus qualities: 20, 30, 10, 100 and 0 give 0.01, 0.001, 0.1, 1e-10 and 1.0, divided
    // over 5 bases.
    const double errors = 0.01 + 0.001 + 0.1 + 1e-10 + 1.0;
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 - errors / 5),
                    boost::get<float>(polished.Impl().TagValue("rq").Data()));
    // PolishedRecord builds a new record, so the input transcript gains no iz tag.
    EXPECT_FALSE(transcript.Impl().HasTag("iz")) << "the transcript stays as it was";
}

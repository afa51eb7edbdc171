/*
 * Tests that clip BAM records to a query window or a reference window and check the CIGAR,
 * reference start, query start and end, sequence, qualities and per-pulse and per-frame tags that
 * result. Records are built as SAM text, turned into BAM by samtools, read back, clipped in memory
 * and written out again, so each result is also checked as htslib and samtools see it. A final
 * property test walks the clipped alignment base by base and compares it with the unclipped one,
 * on both strands and for both window types.
 */
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

namespace {

std::string Header()
{
    // The extra read group "rgraw" declares IPD and pulse width stored as raw frame counts, unlike
    // the subread group "rg1".
    return RecordTests::SubreadHeaderText() +
           "@RG\tID:rgraw\tPL:ZORVIK\tDS:READTYPE=SUBREAD;Ipd:Frames=ip;PulseWidth:Frames=pw\t"
           "PU:movie1\n";
}

std::string Seq100()
{
    // A fixed, repeatable 100-base sequence, so expected substrings can be computed by the tests
    // themselves.
    std::string s;
    const std::string bases = "ACGT";
    for (int i = 0; i < 100; ++i)
        s += bases[(i * 7 + i / 3) % 4];
    return s;
}

std::string Quals100()
{
    std::string q;
    // Quality characters from '!' upward, phred 0 to 59 repeating, so any cut is visible in the
    // qualities.
    for (int i = 0; i < 100; ++i)
        q += static_cast<char>(33 + i % 60);
    return q;
}

BamRecord LoadOne(const std::string& line)
{
    // The temporary directory only has to outlive the read; the returned record is what the test
    // keeps.
    RecordTests::TempDir dir;
    RecordTests::SamToBam(Header() + line, dir.Path("one.bam"));
    auto records = RecordTests::ReadBam(dir.Path("one.bam"));
    if (records.size() != 1) throw std::runtime_error{"expected one record"};
    return records.front();
}

// Writes the record under the same header and returns samtools' text for it, giving a full
// comparison of two record states.
std::string View(const BamRecord& record)
{
    RecordTests::TempDir dir;
    RecordTests::WriteBam(Header(), {record}, dir.Path("out.bam"));
    return RecordTests::SamtoolsView(dir.Path("out.bam"));
}

std::string MappedLine(int flag, const std::string& cigar = "10S80=10S")
{
    // A 100-base read on chr1 at SAM position 1001, which is reference start 1000, with query
    // extent 0 to 100; the default CIGAR keeps 80 matched bases between two 10-base soft clips.
    return "m1/5/0_100\t" + std::to_string(flag) + "\tchr1\t1001\t60\t" + cigar + "\t*\t0\t0\t" +
           Seq100() + "\t" + Quals100() + "\tRG:Z:rg1\tqs:i:0\tqe:i:100\n";
}

}  // namespace

TEST(Clipping, NoneAndUnsupportedTypes)
{
    auto record = LoadOne(MappedLine(0));
    const auto before = View(record);
    // CLIP_NONE leaves the record as it was, even with a window given.
    record.Clip(ClipType::CLIP_NONE, 10, 20);
    EXPECT_EQ(before, View(record));
    try {
        // Type 3 is outside the known clip types; the throw must leave the record untouched.
        record.Clip(static_cast<ClipType>(3), 10, 20);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unsupported clip type requested", e.what());
    }
    EXPECT_EQ(before, View(record));
}

TEST(Clipping, WindowCoveringTheRecordChangesNothing)
{
    const std::string line = "m1/1/100_200\t4\t*\t0\t0\t*\t*\t0\t0\t" + Seq100() +
                             "\t*\tzm:i:1\tqs:i:100\tqe:i:200\tRG:Z:rg1\n";
    auto record = LoadOne(line);
    const auto before = View(record);
    // A window equal to the query extent, or one wider than it, changes nothing; the same holds
    // for a reference window wider than the alignment's 1000 to 1090 span.
    record.ClipToQuery(100, 200);
    EXPECT_EQ(before, View(record));
    record.ClipToQuery(50, 250);
    EXPECT_EQ(before, View(record));

    auto mapped = LoadOne(MappedLine(0));
    const auto mappedBefore = View(mapped);
    mapped.ClipToReference(900, 2000);
    EXPECT_EQ(mappedBefore, View(mapped));
}

TEST(Clipping, UnmappedRecordToQuery)
{
    auto record = LoadOne("m1/1/100_200\t4\t*\t0\t0\t*\t*\t0\t0\t" + Seq100() + "\t" +
                          Quals100() + "\tzm:i:1\tqs:i:100\tqe:i:200\tRG:Z:rg1\n");
    // On an unmapped read the query window 120 to 180 maps to sequence offsets 20 to 80, since the
    // record starts at query position 100.
    record.ClipToQuery(120, 180);
    EXPECT_EQ(Seq100().substr(20, 60), record.Sequence());
    EXPECT_EQ(Quals100().substr(20, 60), record.Qualities().Fastq());
    EXPECT_EQ(120, record.QueryStart());
    EXPECT_EQ(180, record.QueryEnd());
    EXPECT_FALSE(record.IsMapped());
    EXPECT_TRUE(record.CigarData().empty());
    // the name is not rebuilt; tags stand in name order with qs, qe last
    EXPECT_EQ("m1/1/100_200\t4\t*\t0\t0\t*\t*\t0\t0\t" + Seq100().substr(20, 60) + "\t" +
                  Quals100().substr(20, 60) + "\tRG:Z:rg1\tzm:i:1\tqs:i:120\tqe:i:180\n",
              View(record));
}

TEST(Clipping, MappedRecordToQueryAndReference)
{
    struct Case
    {
        const char* label;
        int flag;
        ClipType type;
        int32_t start;
        int32_t end;
        std::string cigar;
        int32_t pos;
        int32_t qs;
        int32_t qe;
        size_t nativeFrom;  // first kept base in native order
    };
    // Worked against 10S80=10S at 1000: query 20 to 70 on the forward strand keeps 50 matches from
    // 1000 + (20 - 10) = 1010. On the reverse strand native 20 to 70 is genomic 30 to 80, starting
    // at 1020. Reference 1020 to 1050 is genomic query 30 to 60, which on the reverse strand is
    // native 40 to 70. A window starting before 1000 keeps the front soft clip and cuts only the
    // back, giving 10S50= with qs 0 and qe 60.
    const std::vector<Case> cases = {
        {"forward query", 0, ClipType::CLIP_TO_QUERY, 20, 70, "50=", 1010, 20, 70, 20},
        // the read's first 20 bases lie at the end of a reverse alignment
        {"reverse query", 16, ClipType::CLIP_TO_QUERY, 20, 70, "50=", 1020, 20, 70, 20},
        {"forward reference", 0, ClipType::CLIP_TO_REFERENCE, 1020, 1050, "30=", 1020, 30, 60,
         30},
        {"reverse reference", 16, ClipType::CLIP_TO_REFERENCE, 1020, 1050, "30=", 1020, 40, 70,
         40},
        {"back only", 0, ClipType::CLIP_TO_REFERENCE, 900, 1050, "10S50=", 1000, 0, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto record = LoadOne(MappedLine(c.flag));
        const auto nativeSeq = record.Sequence(Orientation::NATIVE);
        record.Clip(c.type, c.start, c.end);
        EXPECT_EQ(c.cigar, record.CigarData().ToStdString());
        EXPECT_EQ(c.pos, record.ReferenceStart());
        EXPECT_EQ(c.qs, record.QueryStart());
        EXPECT_EQ(c.qe, record.QueryEnd());
        EXPECT_EQ(nativeSeq.substr(c.nativeFrom, static_cast<size_t>(c.qe - c.qs)),
                  record.Sequence(Orientation::NATIVE));
        // the clipped record is a valid BAM record for htslib and samtools
        const auto line = View(record);
        EXPECT_NE(std::string::npos, line.find("\t" + c.cigar + "\t")) << line;
    }
}

TEST(Clipping, FrontTrimThroughADeletion)
{
    auto record = LoadOne("m1/5/0_20\t0\tchr1\t1001\t60\t10=5D10=\t*\t0\t0\t" +
                          Seq100().substr(0, 20) + "\t*\tRG:Z:rg1\tqs:i:0\tqe:i:20\n");
    // Query 12 to 20 drops 10 matches over 1000 to 1009, the 5-base deletion over 1010 to 1014 and
    // 2 more matches, so the alignment restarts at 1017 with 8 matches and the deletion is gone.
    record.ClipToQuery(12, 20);
    EXPECT_EQ("8=", record.CigarData().ToStdString());
    EXPECT_EQ(1000 + 17, record.ReferenceStart());
}

TEST(Clipping, PulseAndFrameTags)
{
    // Pulse calls "AaCGt" hold 5 pulses for 3 bases, the uppercase calls marking the bases at
    // pulses 0, 2 and 4; base-level tags have 3 values and pulse-level tags have 5.
    const std::string tags = "\tpc:Z:AaCGt\tpt:Z:TTGCA\tpa:B:S,10,20,30,40,50\tpe:B:C,1,2,3,4,5"
                             "\tip:B:S,100,200,300\tpw:B:C,1,2,3\tdq:Z:!+5";
    auto windowed = [&](const std::string& rg, int32_t start, int32_t end) {
        auto record = LoadOne("m1/5/0_3\t4\t*\t0\t0\t*\t*\t0\t0\tACG\t*\tRG:Z:" + rg +
                              "\tqs:i:0\tqe:i:3" + tags + "\n");
        EXPECT_EQ("ACG", record.PulseCall(Orientation::NATIVE, false, false,
                                          PulseBehavior::BASECALLS_ONLY));
        record.ClipToQuery(start, end);
        return record;
    };

    // Bases 1 to 3 are C and G at pulses 2 and 3, so the pulse tags are cut to pulses 2 to 3: "CG"
    // for calls and "GC" from "TTGCA".
    auto second = windowed("rg1", 1, 3);
    EXPECT_EQ("CG", second.PulseCall());
    EXPECT_EQ("GC", second.AltLabelTag());
    EXPECT_EQ("CG", second.Sequence());
    // the cache follows the cut "pc"
    EXPECT_EQ("CG", second.PulseCall(Orientation::NATIVE, false, false,
                                     PulseBehavior::BASECALLS_ONLY));
    // The stored photon values 30 and 40 read back divided by ten, so the first is 3.0; the
    // exclusion reasons are not cut.
    const auto photons = second.Pkmean();
    ASSERT_EQ(2u, photons.size());
    EXPECT_FLOAT_EQ(3.0f, photons[0]);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5}), second.PulseExclusionReason());
    // CodecV1 read group: counts turn into codes
    EXPECT_EQ(TagType::UINT8_ARRAY, second.Impl().TagValue("ip").Type());
    // The codes still decode to 200 and 300, since both counts are representable exactly.
    EXPECT_EQ((std::vector<uint16_t>{200, 300}), second.IPD().Data());
    EXPECT_EQ((std::vector<uint16_t>{2, 3}), second.PulseWidth().Data());
    EXPECT_EQ((QualityValues{10, 20}), second.DeletionQV());

    // Bases 0 to 2 keep every pulse from the first kept base to the last, including the lowercase
    // pulse between them.
    auto first = windowed("rg1", 0, 2);
    EXPECT_EQ("AaC", first.PulseCall());

    // "Frames" read group: counts stay counts
    auto raw = windowed("rgraw", 1, 3);
    EXPECT_EQ(TagType::UINT16_ARRAY, raw.Impl().TagValue("ip").Type());
    EXPECT_EQ((std::vector<uint16_t>{200, 300}), raw.IPD().Data());
    EXPECT_EQ(TagType::UINT16_ARRAY, raw.Impl().TagValue("pw").Type());
}

TEST(Clipping, WindowsOutsideTheDataAreRefused)
{
    // "pc" with fewer base calls than the sequence has bases
    auto record = LoadOne("m1/5/0_4\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tqs:i:0\tqe:i:4"
                          "\tpc:Z:Ac\n");
    const auto before = View(record);
    // The cut is refused when "pc" cannot supply a pulse for each base, and nothing is changed.
    EXPECT_THROW(record.ClipToQuery(2, 4), std::runtime_error);
    EXPECT_EQ(before, View(record));

    // query extent longer than the sequence
    auto longer = LoadOne("m1/5/0_40\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tqs:i:0"
                          "\tqe:i:40\n");
    const auto longerBefore = View(longer);
    // The extent qs 0 to qe 40 claims 40 bases for a 4-base sequence.
    EXPECT_THROW(longer.ClipToQuery(10, 20), std::runtime_error);
    EXPECT_EQ(longerBefore, View(longer));

    // the read group must be known
    auto orphan = LoadOne("m1/5/0_4\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:none\tqs:i:0"
                          "\tqe:i:4\n");
    EXPECT_THROW(orphan.ClipToQuery(1, 2), std::runtime_error);
}

namespace {

struct PlacedBase
{
    int32_t nativePosition;  // query position of the base in sequencing order
    char base;               // as stored (genomic order)

    bool operator==(const PlacedBase& other) const
    {
        return nativePosition == other.nativePosition && base == other.base;
    }
};

// Every base the alignment places on a reference position (=, X and M),
// with its query position in sequencing order.
std::map<int32_t, PlacedBase> PlacedBases(const BamRecord& record)
{
    std::map<int32_t, PlacedBase> placed;
    const auto seq = record.Sequence(Orientation::GENOMIC);
    const bool reverse = record.AlignedStrand() == Strand::REVERSE;
    int32_t ref = record.ReferenceStart();
    int32_t q = 0;
    for (const auto& op : record.CigarData()) {
        const bool query = CigarOperation::ConsumesQuery(op.Type());
        const bool reference = CigarOperation::ConsumesReference(op.Type());
        for (uint32_t i = 0; i < op.Length(); ++i) {
            if (query && reference) {
                // On the reverse strand the genomic walk runs from the read's end, so the native
                // position counts down from QueryEnd - 1.
                const int32_t native =
                    reverse ? record.QueryEnd() - 1 - q : record.QueryStart() + q;
                placed[ref] = PlacedBase{native, seq.at(static_cast<size_t>(q))};
            }
            if (query) ++q;
            if (reference) ++ref;
        }
    }
    // A CIGAR that consumes more or fewer query bases than the sequence holds is reported here,
    // not by an out-of-range read.
    EXPECT_EQ(seq.size(), static_cast<size_t>(q)) << "CIGAR and sequence differ in length";
    return placed;
}

}  // namespace

// A clipped alignment keeps every remaining base on the reference position
// and at the query position it had, on both strands and for both windows.
TEST(Clipping, ClippedAlignmentKeepsEveryBaseInPlace)
{
    // query length 100, reference span 1000..1093
    const std::string cigar = "5S20=2I10=3D30=1X30=2S";
    struct Case
    {
        ClipType type;
        int32_t start;
        int32_t end;
    };
    // Cases reach into each kind of operation: query 26 to 27 is one inserted base and places
    // nothing, reference 1031 to 1040 starts inside the deletion at 1030 to 1032, and reference
    // 1063 to 1064 holds only the mismatch.
    const std::vector<Case> cases = {
        {ClipType::CLIP_TO_QUERY, 20, 70},      {ClipType::CLIP_TO_QUERY, 3, 97},
        {ClipType::CLIP_TO_QUERY, 26, 27},      {ClipType::CLIP_TO_QUERY, 50, 100},
        {ClipType::CLIP_TO_QUERY, 0, 40},       {ClipType::CLIP_TO_QUERY, 37, 60},
        {ClipType::CLIP_TO_REFERENCE, 1010, 1050}, {ClipType::CLIP_TO_REFERENCE, 1031, 1040},
        {ClipType::CLIP_TO_REFERENCE, 1060, 1200}, {ClipType::CLIP_TO_REFERENCE, 900, 1025},
        {ClipType::CLIP_TO_REFERENCE, 1063, 1064},
    };
    for (const int flag : {0, 16}) {
        const auto original = LoadOne(MappedLine(flag, cigar));
        const auto originalPlaced = PlacedBases(original);
        const auto nativeSeq = original.Sequence(Orientation::NATIVE);
        // The CIGAR covers 94 reference positions; 3 of them are deleted and carry no base.
        ASSERT_EQ(94u, originalPlaced.size() + 3);  // all but the 3 deleted positions
        for (const auto& c : cases) {
            SCOPED_TRACE("flag " + std::to_string(flag) + " type " +
                         std::to_string(static_cast<int>(c.type)) + " window [" +
                         std::to_string(c.start) + ", " + std::to_string(c.end) + ")");
            // Each case clips its own record made from the one loaded for this strand.
            auto record = original;
            record.Clip(c.type, c.start, c.end);
            const auto placed = PlacedBases(record);

            // the placed bases are exactly the original ones inside the window
            std::map<int32_t, PlacedBase> expected;
            // A base is expected to stay when its coordinate in the window's own system, native
            // query position or reference position, falls in the half-open window.
            for (const auto& [ref, p] : originalPlaced) {
                const int32_t coordinate =
                    (c.type == ClipType::CLIP_TO_QUERY) ? p.nativePosition : ref;
                if (coordinate >= c.start && coordinate < c.end) expected[ref] = p;
            }
            EXPECT_EQ(expected, placed);

            const int32_t qs = record.QueryStart();
            const int32_t qe = record.QueryEnd();
            if (c.type == ClipType::CLIP_TO_QUERY) {
                EXPECT_EQ(c.start, qs);
                EXPECT_EQ(c.end, qe);
            }
            EXPECT_EQ(nativeSeq.substr(static_cast<size_t>(qs), static_cast<size_t>(qe - qs)),
                      record.Sequence(Orientation::NATIVE));
            // htslib and samtools take the clipped record
            EXPECT_FALSE(View(record).empty());
        }
    }
}

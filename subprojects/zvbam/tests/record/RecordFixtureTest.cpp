// Records read from BAM files that samtools made from small SAM fixtures.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

namespace {

// Short names for the orientation and pulse selections the tests pass again and again.
const auto N = Orientation::NATIVE;
const auto G = Orientation::GENOMIC;
const auto ALL = PulseBehavior::ALL;
const auto CALLS = PulseBehavior::BASECALLS_ONLY;

std::string Header()
{
    return RecordTests::SubreadHeaderText() +
           "@RG\tID:rgccs\tPL:ZORVIK\tDS:READTYPE=CCS\tPU:movie1\n"
           "@RG\tID:rgtx\tPL:ZORVIK\tDS:READTYPE=TRANSCRIPT\tPU:transcript\n"
           "@RG\tID:rgraw\tPL:ZORVIK\tDS:READTYPE=SUBREAD;Ipd:Frames=ip;PulseWidth:Frames=pw\t"
           "PU:movie1\n";
}

// Records by name from a BAM that samtools made of the header and lines.
std::map<std::string, BamRecord> Load(const std::string& lines)
{
    RecordTests::TempDir dir;
    RecordTests::SamToBam(Header() + lines, dir.Path("fixture.bam"));
    std::map<std::string, BamRecord> records;
    for (auto& record : RecordTests::ReadBam(dir.Path("fixture.bam")))
        records.emplace(record.FullName(), std::move(record));
    return records;
}

std::vector<uint16_t> Counts(const Frames& f) { return f.Data(); }

// Returns the message of an exception of type E, "<no error>" if none is thrown; exceptions of
// other types pass through.
template <typename E>
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

const std::string PulseMessage =
    "Cannot return data at all pulses when gapping and/or soft-clipping are requested. Use "
    "PulseBehavior::BASECALLS_ONLY instead.";

}  // namespace

TEST(RecordFixture, PerBaseDataAlongTheCigar)
{
    auto records = Load(
        "fwd/1/0_10\t0\tchr1\t101\t60\t2S3=1D2I1P2X1S\t*\t0\t0\tACGTACGTAC\t+,-./01234\t"
        "RG:Z:rg1\tip:B:S,1,2,3,4,5,6,7,8,9,10\tdt:Z:ACGTACGTAC\n"
        "unm/2/0_4\t4\t*\t0\t0\t*\t*\t0\t0\tACGTACGT\t*\tRG:Z:rg1\t"
        "ip:B:C,0,63,64,127,128,191,192,255\tpw:B:S,0,1,952,953,65535,7,8,9\n");

    const auto& fwd = records.at("fwd/1/0_10");
    // Sequence takes orientation, gapping and soft-clip removal: 2S AC, 3= GTA, the deletion as
    // '-', 2I CG, the padding as '*', 2X TA and 1S C.
    EXPECT_EQ("ACGTA-CG*TAC", fwd.Sequence(G, true, false));
    EXPECT_EQ("GTA-CG*TA", fwd.Sequence(G, true, true));
    EXPECT_EQ("GTACGTA", fwd.Sequence(G, false, true));
    EXPECT_EQ("ACGTACGTAC", fwd.Sequence(N, false, false));
    EXPECT_EQ("ACGTA-CG*TAC", fwd.DeletionTag(N, true, false));
    // Gapped per-base data put 0 at the deletion and padding positions, which have no base.
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 4, 5, 0, 6, 7, 0, 8, 9, 10}),
              Counts(fwd.IPD(N, true, false)));
    // Quality '+' is 43 - 33 = 10, so the ten characters give 10 to 19.
    EXPECT_EQ((QualityValues{10, 11, 12, 13, 14, 0, 15, 16, 0, 17, 18, 19}),
              fwd.Qualities(G, true, false));
    // Removing both soft clips from 12 gapped positions leaves 9.
    EXPECT_TRUE(fwd.Qualities(N, true, true).size() == 9u);

    const auto& unmapped = records.at("unm/2/0_4");
    EXPECT_EQ("ACGTACGT", unmapped.Sequence(G, true, true));
    // frame codes at the segment boundaries of the 8-bit code
    EXPECT_EQ((std::vector<uint16_t>{0, 63, 64, 190, 192, 444, 448, 952}),
              Counts(unmapped.IPD(N, true, true)));
    // The raw codes are returned undecoded, while IPD() above decodes code 127 to 190 and 255 to
    // 952.
    EXPECT_EQ((std::vector<uint16_t>{0, 63, 64, 127, 128, 191, 192, 255}),
              Counts(unmapped.IPDRaw()));
    // 16-bit counts are taken as they are
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 952, 953, 65535, 7, 8, 9}),
              Counts(unmapped.PulseWidth()));
    EXPECT_TRUE(unmapped.Impl().TagValue("pd").IsNull());
    EXPECT_TRUE(unmapped.PrePulseFrames().empty());
    // A missing "dq" tag surfaces as a variant access error, not as an empty list as with "pd".
    EXPECT_THROW(unmapped.DeletionQV(), boost::bad_get);

    // htslib marks a SAM line without CIGAR unmapped: place one in memory
    auto empty = records.at("unm/2/0_4");
    // Mapped with no operations, the gapped sequence is empty while the plain sequence is whole,
    // and the reference end is one past the start 50.
    empty.Map(0, 50, Strand::FORWARD, Cigar{}, 60);
    EXPECT_EQ("", empty.Sequence(G, true, false));
    EXPECT_EQ("ACGTACGT", empty.Sequence(G, false, false));
    EXPECT_EQ(51, empty.ReferenceEnd());
}

TEST(RecordFixture, ReverseStrandAndPulseData)
{
    auto records = Load(
        "rev/1/0_4\t16\tchr1\t11\t60\t4=\t*\t0\t0\tAACG\t!+5?\tRG:Z:rg1\tdt:Z:AACG\t"
        "pc:Z:AcGgT\tpt:Z:TTGCA\tpa:B:S,12,655,1,2,3\tpd:B:C,1,2,3,4,5\tsf:B:I,10,20,30,40,50\t"
        "pe:B:C,0,1,2,3,4\tpv:Z:!+5?I\tip:B:S,1,2,3,4\n"
        "nopc/2/0_4\t0\tchr1\t11\t60\t4=\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tpt:Z:ACGT\t"
        "sf:B:S,1,2,3,4\tpa:B:C,1,2,3,4\tpe:B:S,1,2,3,4\n");

    const auto& rev = records.at("rev/1/0_4");
    // The read is stored in genomic order, so the native sequence is the reverse complement, and
    // qualities 0, 10, 20, 30 reverse to 30, 20, 10, 0.
    EXPECT_EQ("CGTT", rev.Sequence(N, false, false));
    EXPECT_EQ("AACG", rev.Sequence(G, false, false));
    EXPECT_EQ((QualityValues{30, 20, 10, 0}), rev.Qualities(N));
    // "dt" is held in native order: genomic orientation returns its reverse complement.
    EXPECT_EQ("CGTT", rev.DeletionTag(G, false, false));
    EXPECT_EQ("AACG", rev.DeletionTag(N, false, false));
    EXPECT_EQ((std::vector<uint16_t>{4, 3, 2, 1}), Counts(rev.IPD(G)));
    // "AcGgT" reversed and complemented gives "AcCgT"; keeping calls only gives "ACT", and in
    // native order the calls at pulses 0, 2 and 4 give "AGT".
    EXPECT_EQ("AcCgT", rev.PulseCall(G, false, false, ALL));
    EXPECT_EQ("ACT", rev.PulseCall(G, false, false, CALLS));
    EXPECT_EQ("AGT", rev.PulseCall(N, false, false, CALLS));
    // Alternate labels at the call pulses 0, 2 and 4 of "TTGCA" give "TGA"; with all pulses the
    // tag comes back whole.
    EXPECT_EQ("TGA", rev.AltLabelTag(N, false, false, CALLS));
    EXPECT_EQ("TTGCA", rev.AltLabelTag(N, false, false, ALL));
    // All pulses cannot be placed on gapped or soft-clip-trimmed positions, since extra pulses
    // have no base to stand at.
    EXPECT_EQ(PulseMessage,
              MessageOf<std::runtime_error>([&] { rev.AltLabelTag(N, true, false, ALL); }));
    EXPECT_EQ(PulseMessage,
              MessageOf<std::runtime_error>([&] { rev.Pkmean(N, false, true, ALL); }));
    EXPECT_EQ("AACG", rev.DeletionTag(N, true, false));
    EXPECT_EQ("CGTT", rev.DeletionTag(G, true, false));

    // Genomic order reverses the photon values to 3, 2, 1, 655, 12, read back divided by ten.
    const auto photons = rev.Pkmean(G, false, false, ALL);
    ASSERT_EQ(5u, photons.size());
    EXPECT_FLOAT_EQ(0.3f, photons[0]);
    EXPECT_FLOAT_EQ(65.5f, photons[3]);
    EXPECT_FLOAT_EQ(1.2f, photons[4]);
    // Values at the call pulses 0, 2 and 4: pre-pulse frames 1, 3, 5, and start frames 10, 30, 50
    // reversed for genomic order.
    EXPECT_EQ((std::vector<uint16_t>{1, 3, 5}), Counts(rev.PrePulseFrames(N, false, false, CALLS)));
    EXPECT_EQ((std::vector<uint32_t>{50, 30, 10}), rev.StartFrame(G, false, false, CALLS));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3, 4}), rev.PulseExclusionReason());
    // "pv" gives 0, 10, 20, 30, 40; the call pulses keep 0, 20 and 40.
    EXPECT_EQ((QualityValues{0, 20, 40}), rev.AltLabelQV(N, false, false, CALLS));

    const auto& nopc = records.at("nopc/2/0_4");
    // Without "pc" there is no way to tell calls from extra pulses, yet asking for all pulses
    // still returns "pt" as stored.
    EXPECT_EQ("BamRecord cannot calculate pulse2base mapping without 'pc' tag.",
              MessageOf<std::runtime_error>([&] { nopc.AltLabelTag(N, false, false, CALLS); }));
    EXPECT_EQ("ACGT", nopc.AltLabelTag(N, false, false, ALL));
    // Each tag is stored with a width other than the one its accessor requires, and the error
    // names the tag.
    EXPECT_EQ("Tag data are not a uint32_t array, tag sf",
              MessageOf<std::runtime_error>([&] { nopc.StartFrame(); }));
    EXPECT_EQ("Photons are not a uint16_t array, tag pa",
              MessageOf<std::runtime_error>([&] { nopc.Pkmean(); }));
    EXPECT_EQ("Tag data are not a uint8_t array, tag pe",
              MessageOf<std::runtime_error>([&] { nopc.PulseExclusionReason(); }));
}

// Data whose length does not match the CIGAR or "pc" are refused, never read
// past their end.
TEST(RecordFixture, DataThatDoNotFitTheRecordAreRefused)
{
    auto records = Load(
        "short/1/0_4\t0\tchr1\t11\t60\t4=\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tip:B:S,1,2\t"
        "pc:Z:AC\tpa:B:S,1,2,3\tdq:Z:!!!!!!\n");
    const auto& r = records.at("short/1/0_4");
    // "ip" holds 2 values for 4 bases, "dq" 6, and "pa" 3 pulses where "pc" has 2; each request
    // that lays them on the bases throws instead of reading out of range.
    EXPECT_THROW(r.IPD(N, true, false), std::runtime_error);
    EXPECT_THROW(r.DeletionQV(G, false, true), std::runtime_error);
    EXPECT_THROW(r.Pkmean(N, false, false, CALLS), std::runtime_error);
    // The raw values are still returned when nothing has to be laid on the bases.
    EXPECT_EQ((std::vector<uint16_t>{1, 2}), Counts(r.IPD()));
}

TEST(RecordFixture, NamesAndPositions)
{
    auto records = Load(
        "m1/42/100_250\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\n"
        "m1/43\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\n"
        "transcript/7\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rgtx\n"
        "transcript/7/1\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rgtx\n"
        "m1/44/ccs\t0\tchr2\t5\t60\t2S2=\t*\t0\t0\tACGT\t*\tRG:Z:rgccs\n"
        "m1/45/1_2\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:nosuchgroup\n"
        "m1/46/0_1\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tzm:i:5\n");

    // Hole number and query extent come from the name "m1/42/100_250" when no zm, qs or qe tags
    // are present; an unmapped record has aligned start -1.
    const auto& sub = records.at("m1/42/100_250");
    EXPECT_EQ(42, sub.HoleNumber());
    EXPECT_EQ(100, sub.QueryStart());
    EXPECT_EQ(250, sub.QueryEnd());
    EXPECT_EQ(-1, sub.AlignedStart());
    EXPECT_EQ("unmapped record has no associated reference name",
              MessageOf<std::runtime_error>([&] { sub.ReferenceName(); }));

    // A two-part name yields no hole number, yet its query start falls back to 0.
    const auto& two = records.at("m1/43");
    EXPECT_EQ("malformed record name", MessageOf<std::runtime_error>([&] { two.HoleNumber(); }));
    EXPECT_EQ(0, two.QueryStart());

    // Transcript names have two parts, the second the hole number; a third part is refused.
    const auto& tx = records.at("transcript/7");
    EXPECT_EQ(7, tx.HoleNumber());
    EXPECT_EQ("no query start for transcript read type",
              MessageOf<std::runtime_error>([&] { tx.QueryStart(); }));
    EXPECT_EQ("no query end for transcript read type",
              MessageOf<std::runtime_error>([&] { tx.QueryEnd(); }));
    EXPECT_EQ("malformed transcript record name",
              MessageOf<std::runtime_error>([&] { records.at("transcript/7/1").HoleNumber(); }));

    const auto& ccs = records.at("m1/44/ccs");
    EXPECT_EQ("no query start for CCS read type",
              MessageOf<std::runtime_error>([&] { ccs.QueryStart(); }));
    // A CCS read counts from its own first base, so 2S2= aligns bases 2 to 4.
    EXPECT_EQ(2, ccs.AlignedStart());
    EXPECT_EQ(4, ccs.AlignedEnd());
    EXPECT_EQ("chr2", ccs.ReferenceName());

    // With an unknown read group the "1_2" in the name is not used and the query start is 0.
    EXPECT_EQ(0, records.at("m1/45/1_2").QueryStart());
    // The zm tag's 5 wins over the 46 in the name.
    EXPECT_EQ(5, records.at("m1/46/0_1").HoleNumber());
}

TEST(RecordFixture, AlignedPositionsOnBothStrands)
{
    const std::string seq(100, 'A');
    auto records = Load(
        "m1/1/10_110\t0\tchr1\t1\t60\t5S90=5S\t*\t0\t0\t" + seq + "\t*\tRG:Z:rg1\n" +
        "m1/2/10_110\t16\tchr1\t1\t60\t3S92=5S\t*\t0\t0\t" + seq + "\t*\tRG:Z:rg1\n" +
        "m1/3/10_110\t0\tchr1\t1\t60\t10H5S95=\t*\t0\t0\t" + seq + "\t*\tRG:Z:rg1\n" +
        "m1/4/10_110\t0\tchr1\t1\t60\t5S10H95=\t*\t0\t0\t" + seq + "\t*\tRG:Z:rg1\n");
    // Forward: qs 10 plus the 5-base front clip gives 15, qe 110 minus the 5-base back clip gives
    // 105.
    EXPECT_EQ(15, records.at("m1/1/10_110").AlignedStart());
    EXPECT_EQ(105, records.at("m1/1/10_110").AlignedEnd());
    // Reverse: the genomic back clip of 5 is at the native start, giving 15, and the genomic front
    // clip of 3 is at the native end, giving 110 - 3 = 107.
    EXPECT_EQ(15, records.at("m1/2/10_110").AlignedStart());
    EXPECT_EQ(107, records.at("m1/2/10_110").AlignedEnd());
    // The leading hard clip does not count toward the start: 10 + 5 = 15.
    EXPECT_EQ(15, records.at("m1/3/10_110").AlignedStart());
    // With the hard clip after the soft clip both positions come out -1.
    EXPECT_EQ(-1, records.at("m1/4/10_110").AlignedStart());
    EXPECT_EQ(-1, records.at("m1/4/10_110").AlignedEnd());
}

TEST(RecordFixture, UpdateName)
{
    auto records = Load("a\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rg1\tzm:i:42\tqs:i:0\n"
                        "b\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rgtx\tzm:i:7\n"
                        "c\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*\tRG:Z:rgccs\n");
    auto a = records.at("a");
    a.UpdateName();
    // The name is rebuilt from the read group's PU, the zm tag and qs and qe; the missing qe
    // prints as '?' until it is set.
    EXPECT_EQ("movie1/42/0_?", a.FullName());
    a.QueryEnd(4);
    EXPECT_EQ("movie1/42/0_4", a.FullName());
    auto b = records.at("b");
    b.UpdateName();
    EXPECT_EQ("transcript/7", b.FullName());
    auto c = records.at("c");
    c.UpdateName();
    // A CCS name keeps the "ccs" suffix and prints the missing hole number as '?'.
    EXPECT_EQ("movie1/?/ccs", c.FullName());
}

// The cached aligned positions follow the setters they are computed from.
TEST(RecordFixture, AlignedPositionsFollowTheQuerySetters)
{
    const std::string seq(100, 'A');
    auto records =
        Load("m1/1/10_110\t0\tchr1\t1\t60\t5S90=5S\t*\t0\t0\t" + seq + "\t*\tRG:Z:rg1\n");
    auto record = records.at("m1/1/10_110");
    EXPECT_EQ(15, record.AlignedStart());
    EXPECT_EQ(105, record.AlignedEnd());

    // Moving qs from 10 to 20 moves the aligned start from 15 to 25, and qe 120 gives 115; the
    // name follows the new extent.
    record.QueryStart(20);
    EXPECT_EQ(25, record.AlignedStart());
    record.QueryEnd(120);
    EXPECT_EQ(115, record.AlignedEnd());
    EXPECT_EQ("movie1/?/20_120", record.FullName());

    // a CCS read is counted from its own first base
    record.ReadGroupId("rgccs");
    // Switched to the CCS group the same 5S90=5S counts from 0, giving 5 and 100 - 5 = 95.
    EXPECT_EQ(5, record.AlignedStart());
    EXPECT_EQ(95, record.AlignedEnd());
}

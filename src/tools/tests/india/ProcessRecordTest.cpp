/*
 * Tests how one CCS record becomes either an Flnc record or a Rejected one. Records are built in
 * memory with a CCS read group and with qualities that count up along the stored bases.
 * IndiaWorkflowHelper::Process and the static ProcessRecord, given the helper's Config and Matrix,
 * must agree on a ProcessResult that holds exactly one of Flnc or Rejected plus the poly(A) and
 * insert lengths. The cases pin down the tail clip, the 50-base minimum, poly(T) head and
 * primer-prefix rejection, strand handling and quality bookkeeping. FilterRecords then applies the
 * same decision to a batch and counts the outcomes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "header/BamHeader.h"
#include "india/IndiaWorkflowHelper.h"
#include "india/Primer.h"
#include "record/BamRecord.h"
#include "record/QualityValues.h"
#include "record/Tag.h"

namespace {

using Zorvik::IndiaWorkflowHelper;
using Zorvik::BAM::BamHeader;
using Zorvik::BAM::BamRecord;

BamHeader CcsHeader()
{
    // A CCS read group, which each record below names through its RG tag.
    return BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n"
        "@RG\tID:dd660530\tPL:ZORVIK\tDS:READTYPE=CCS;BINDINGKIT=736-518-500;"
        "SEQUENCINGKIT=736-664-300;BASECALLERVERSION=5.0.1.12345;FRAMERATEHZ=100.000000\t"
        "PU:movie_2026a\tPM:VORTEL\n");
}

// A CCS record with qualities 0, 1, 2, ... (mod 40) along the stored bases.
BamRecord CcsRecord(const std::string& bases, bool reverse = false)
{
    BamRecord record{CcsHeader()};
    record.Impl().Name("movie_2026a/7/ccs");
    std::string qualities;
    for (size_t i = 0; i < bases.size(); ++i)
        qualities.push_back(static_cast<char>(33 + i % 40));
    record.Impl().SetSequenceAndQualities(bases, qualities);
    record.Impl().AddTag("RG", Zorvik::BAM::Tag{std::string{"dd660530"}});
    // The flag is set after the bases are stored, so those bases count as the read's reverse
    // complement, and Sequence() gives the read in native order.
    if (reverse) record.Impl().SetReverseStrand(true);
    return record;
}

std::string Repeat(const std::string& unit, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// 80 bases that start with A and end with T, so runs added before or after them keep exactly the
// lengths written.
const std::string Body80 = Repeat("ACGT", 20);

struct Case
{
    std::string label;
    std::string bases;
    // When true, a found tail is clipped from the kept copy; when false, the tail stays in and
    // counts toward the insert.
    bool requirePolyA;
    std::vector<std::string> prefixes;
    bool flnc;
    // Length of the poly(A) tail found, or 0 when no run of at least 20 is found.
    int32_t polyA;
    // Bases left after any clip.
    int32_t insert;
    size_t keptLength;  // length of the processed copy
};

TEST(ProcessRecord, DecisionTable)
{
    // Background without A or T, so that a run of A's is the only place a
    // prefix of A's and T's can align.
    const std::string gc = Repeat("GC", 40);
    // Perfect score 40. The score row holds alignments that end with the
    // prefix's last base, so the A's are at its end.
    const std::string prefix = "TTAAAAAAAA";
    // Tails count from 20 A's, so a 19-base run gives polyA 0. At least 50 bases must remain after
    // a clip: 48 + C with its tail clipped is rejected, while 48 + CG is kept. A 20-base poly(T)
    // head rejects and 19 does not. With 7 A's, 7 of the prefix's 10 bases match, exactly 70
    // percent, and the read is kept; 8 of 10 rejects. Sixty A's are rejected with no tail
    // reported, yet all 60 bases are kept.
    const std::vector<Case> cases{
        {"empty read", "", false, {}, false, 0, 0, 0},
        {"all tail", std::string(60, 'A'), true, {}, false, 0, 0, 60},
        {"19-base run is no tail", Body80 + std::string(19, 'A'), true, {}, true, 0, 99, 99},
        {"20-base tail clipped", Body80 + std::string(20, 'A'), true, {}, true, 20, 80, 80},
        {"tail kept without requirement", Body80 + std::string(30, 'A'), false, {}, true, 30, 110,
         110},
        {"49 bases after the clip", Repeat("ACGT", 12) + "C" + std::string(20, 'A'), true, {},
         false, 20, 49, 49},
        {"50 bases after the clip", Repeat("ACGT", 12) + "CG" + std::string(20, 'A'), true, {},
         true, 20, 50, 50},
        {"49 bases without a tail", Repeat("ACGT", 12) + "C", false, {}, false, 0, 49, 49},
        {"19-base poly(T) head", std::string(19, 'T') + Body80, false, {}, true, 0, 99, 99},
        {"20-base poly(T) head", std::string(20, 'T') + Body80, false, {}, false, 0, 100, 100},
        {"prefix end needed", gc + "AAAAAAAA" + gc, false, {"AAAAAAAATT"}, true, 0, 168, 168},
        {"prefix at exactly 70 percent", gc + "AAAAAAA" + gc, false, {prefix}, true, 0, 167, 167},
        {"prefix above 70 percent", gc + "AAAAAAAA" + gc, false, {prefix}, false, 0, 168, 168},
        {"whole prefix inside", Body80 + prefix + Body80, false, {"GGGGGGGGGG", prefix}, false, 0,
         170, 170},
        {"empty prefix is skipped", Body80, false, {""}, true, 0, 80, 80},
        {"no prefixes", gc + "AAAAAAAATT" + gc, false, {}, true, 0, 170, 170},
    };
    // Each case runs through Process and through the static ProcessRecord with the helper's Config
    // and Matrix, so the two entry points must agree.
    for (const bool useHelper : {false, true}) {
        for (const auto& c : cases) {
            const BamRecord record = CcsRecord(c.bases);
            IndiaWorkflowHelper helper{1, false, c.requirePolyA};
            const Zorvik::ProcessResult result =
                useHelper ? helper.Process(record, c.prefixes)
                          : IndiaWorkflowHelper::ProcessRecord(record, helper.Config, helper.Matrix,
                                                               c.requirePolyA, c.prefixes);
            // Exactly one of the two records is set.
            ASSERT_NE(static_cast<bool>(result.Flnc), static_cast<bool>(result.Rejected))
                << c.label;
            EXPECT_EQ(c.flnc, static_cast<bool>(result.Flnc)) << c.label;
            EXPECT_EQ(c.polyA, result.PolyALength) << c.label;
            EXPECT_EQ(c.insert, result.InsertLength) << c.label;
            const BamRecord& kept = result.Flnc ? *result.Flnc : *result.Rejected;
            EXPECT_EQ(c.keptLength, kept.Sequence().size()) << c.label;
            // The kept copy is a prefix of the input, so in these forward-strand cases clipping
            // removes bases only from the end.
            EXPECT_EQ(c.bases.substr(0, c.keptLength), kept.Sequence()) << c.label;
            EXPECT_EQ(c.keptLength, kept.Qualities().size()) << c.label;
            // The input is never changed.
            EXPECT_EQ(c.bases, record.Sequence()) << c.label;
        }
    }
}

TEST(ProcessRecord, ReverseStrandRecordComesBackNative)
{
    const std::string native = Body80 + "GGATCC";
    // Stored as the reverse complement with the reverse flag set, so Sequence() gives the native
    // bases back.
    const BamRecord record = CcsRecord(Zorvik::ReverseComplement(native), true);
    ASSERT_EQ(native, record.Sequence());
    IndiaWorkflowHelper helper{1, false, false};
    const auto result = helper.Process(record, {});
    ASSERT_TRUE(result.Flnc);
    // The result is on the forward strand, with its stored bases in native order.
    EXPECT_FALSE(result.Flnc->Impl().IsReverseStrand());
    EXPECT_EQ(native, result.Flnc->Impl().Sequence());
    const auto stored = record.Impl().Qualities();
    const auto kept = result.Flnc->Impl().Qualities();
    ASSERT_EQ(stored.size(), kept.size());
    // Qualities are reversed along with the bases, so kept[0] is the last stored quality.
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(stored[stored.size() - 1 - i], kept[i]) << i;
    // The input record keeps its reverse flag.
    EXPECT_TRUE(record.Impl().IsReverseStrand());
}

TEST(ProcessRecord, ClippedTailTakesQualitiesAlong)
{
    const BamRecord record = CcsRecord(Body80 + std::string(25, 'A'));
    IndiaWorkflowHelper helper{1, false, true};
    const auto result = helper.Process(record, {});
    ASSERT_TRUE(result.Flnc);
    EXPECT_EQ(25, result.PolyALength);
    // Qualities of the first 80 bases only, running 0 to 39 twice.
    const auto qualities = result.Flnc->Qualities();
    ASSERT_EQ(80u, qualities.size());
    for (size_t i = 0; i < qualities.size(); ++i)
        ASSERT_EQ(i % 40, qualities[i]) << i;
}

TEST(ProcessRecord, ReverseStrandTailIsClippedAtTheNativeEnd)
{
    // Stored reverse-complemented, the tail lies at the start of the stored
    // bases; the clip must still take it from the read's 3' end, with the
    // matching qualities.
    const std::string native = Body80 + std::string(25, 'A');
    const BamRecord record = CcsRecord(Zorvik::ReverseComplement(native), true);
    IndiaWorkflowHelper helper{1, false, true};
    const auto result = helper.Process(record, {});
    ASSERT_TRUE(result.Flnc);
    EXPECT_EQ(25, result.PolyALength);
    EXPECT_EQ(80, result.InsertLength);
    EXPECT_FALSE(result.Flnc->Impl().IsReverseStrand());
    EXPECT_EQ(Body80, result.Flnc->Impl().Sequence());
    const auto stored = record.Impl().Qualities();
    const auto kept = result.Flnc->Impl().Qualities();
    ASSERT_EQ(80u, kept.size());
    // There are 105 stored qualities and kept[i] is stored[104 - i]. For i from 0 to 79 that reads
    // stored 104 down to 25, leaving out stored 0 to 24, where the tail's qualities sit.
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(stored[stored.size() - 1 - i], kept[i]) << i;
    // The query coordinates describe the clipped 80 bases.
    EXPECT_EQ(0, result.Flnc->QueryStart());
    EXPECT_EQ(80, result.Flnc->QueryEnd());
}

TEST(ProcessRecord, TailClipKeepsTheQueryStartOfSubreadTypeRecords)
{
    // A read whose query coordinates do not start at 0 loses only its tail.
    const std::string bases = Body80 + std::string(30, 'A');
    // A SUBREAD read group, unlike the CCS one above.
    BamRecord record{BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n"
        "@RG\tID:4a2b6c1d\tPL:ZORVIK\tDS:READTYPE=SUBREAD;BINDINGKIT=736-518-500;"
        "SEQUENCINGKIT=736-664-300;BASECALLERVERSION=5.0.1.12345;FRAMERATEHZ=100.000000\t"
        "PU:movie_2026a\tPM:VORTEL\n")};
    record.Impl().Name("movie_2026a/7/100_210");
    record.Impl().SetSequenceAndQualities(bases, std::string(bases.size(), '5'));
    record.Impl().AddTag("RG", Zorvik::BAM::Tag{std::string{"4a2b6c1d"}});
    // 110 bases, from 100 to 210.
    record.QueryStart(100);
    record.QueryEnd(210);
    IndiaWorkflowHelper helper{1, false, true};
    const auto result = helper.Process(record, {});
    ASSERT_TRUE(result.Flnc);
    EXPECT_EQ(30, result.PolyALength);
    EXPECT_EQ(80, result.InsertLength);
    EXPECT_EQ(Body80, result.Flnc->Sequence());
    EXPECT_EQ(80u, result.Flnc->Qualities().size());
    EXPECT_EQ(100, result.Flnc->QueryStart());
    // The end moves back by the 30 clipped bases, 210 - 30 = 180, while the start stays at 100.
    EXPECT_EQ(180, result.Flnc->QueryEnd());
}

TEST(ProcessRecord, RecordWithoutQualitiesKeepsNone)
{
    BamRecord record = CcsRecord(Body80);
    // Replaces the counting qualities with none.
    record.Impl().SetSequenceAndQualities(Body80, "");
    IndiaWorkflowHelper helper{1, false, false};
    const auto result = helper.Process(record, {});
    ASSERT_TRUE(result.Flnc);
    EXPECT_EQ(Body80, result.Flnc->Sequence());
    EXPECT_TRUE(result.Flnc->Qualities().empty());
}

TEST(FilterRecords, CountsAndKeepsFlncInInputOrder)
{
    std::vector<BamRecord> records;
    std::vector<std::string> expected;
    // Read i is 60 + 4i bases long, so even the shortest clears 50. Tails go on i = 0, 3, ..., 27
    // (ten reads), and poly(T) heads on i = 0, 5, ..., 25 (six reads), which are rejected.
    for (int i = 0; i < 30; ++i) {
        std::string bases = Repeat("ACGT", 15 + i);
        if (i % 3 == 0) bases += std::string(22, 'A');  // tail
        if (i % 5 == 0) bases = std::string(25, 'T') + bases;  // poly(T) head: rejected
        records.push_back(CcsRecord(bases));
        if (i % 5 != 0) expected.push_back(bases);
    }
    IndiaWorkflowHelper helper{4, false, false};
    const auto output = helper.FilterRecords(records, {});
    // All 30 are counted, and 30 - 6 heads leaves 24 kept. Of the ten tailed reads, 0 and 15 also
    // have heads, which leaves the 8 listed.
    EXPECT_EQ(30, output.NumFl);
    EXPECT_EQ(24, output.NumFlnc);
    EXPECT_EQ(8, output.NumFlncPolyA);  // i = 3, 6, 9, 12, 18, 21, 24, 27
    EXPECT_EQ(0, output.NumBases);
    ASSERT_EQ(expected.size(), output.Records.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], output.Records[i]->Sequence()) << i;

    // With tails required, the same 24 reads pass the checks, but only the 8 with a tail are among
    // the returned records.
    IndiaWorkflowHelper requiring{2, false, true};
    const auto withTails = requiring.FilterRecords(records, {});
    EXPECT_EQ(24, withTails.NumFlnc);
    EXPECT_EQ(8, withTails.NumFlncPolyA);
    EXPECT_EQ(8u, withTails.Records.size());
}

}  // namespace

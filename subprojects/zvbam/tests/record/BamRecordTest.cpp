/*
 * Tests BamRecord, the layer over BamRecordImpl that adds a header, mapping, read-group lookups
 * and named accessors for typed tags. Records are built through Impl() setters or the BamRecord
 * setters and checked through the getters, including which exception each bad value raises.
 * TestHeader extends the shared subread header with three read groups whose READTYPE and PU drive
 * the type and movie lookups. The pulse tests rely on a cached view of the "pc" tag that follows
 * changes to it and is treated differently by copy, copy assignment and move.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/numeric/conversion/cast.hpp>

#include "RecordTestUtils.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

namespace {

BamHeader TestHeader()
{
    // Each added group has a READTYPE in its DS field and a PU that the record reports as its
    // movie. "subread" is in lower case, which the tests below map to RecordType::UNKNOWN.
    return RecordTests::HeaderFromText(
        RecordTests::SubreadHeaderText() +
        "@RG\tID:1a2b3c4d\tPL:ZORVIK\tDS:READTYPE=POLYMERASE\tPU:movie2\n"
        "@RG\tID:ab/0--1\tPL:ZORVIK\tDS:READTYPE=subread\tPU:movie3\n"
        "@RG\tID:zz\tPL:ZORVIK\tDS:READTYPE=CCS\tPU:movie4\n");
}

template <typename E>
std::string MessageOf(const std::function<void()>& f)
{
    // Only exceptions of type E are turned into their message, and any other type propagates and
    // fails the calling test. A call that returns normally yields "<no error>".
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST(BamRecord, DefaultRecordIsUnmapped)
{
    const BamRecord record;
    EXPECT_FALSE(record.IsMapped());
    // An unmapped default record reports -1 for its reference end and aligned start, map quality
    // 255 and an empty name.
    EXPECT_EQ(-1, record.ReferenceEnd());
    EXPECT_EQ(255, record.MapQuality());
    EXPECT_TRUE(record.Header().ReadGroupList().empty());
    EXPECT_EQ("", record.FullName());
    EXPECT_EQ(-1, record.AlignedStart());
}

TEST(BamRecord, CigarStatisticsAndEnds)
{
    BamRecord record;
    record.Impl().SetSequenceAndQualities("ACGTACGTAC");
    {
        // The guard admits M operations only for this scope.
        RecordTests::AllowMatchOperations allow;
        record.Map(0, 10, Strand::FORWARD, Cigar::FromStdString("5=2X3M1D"), 20);
        // Matches count = operations and mismatches count X operations, so the three M bases are
        // in neither. The end is 10 plus the span 5 + 2 + 3 + 1 = 11 consumed by =, X, M and D.
        EXPECT_EQ(std::make_pair(size_t{5}, size_t{2}), record.NumMatchesAndMismatches());
        EXPECT_EQ(1u, record.NumDeletedBases());
        EXPECT_EQ(0u, record.NumInsertedBases());
        EXPECT_EQ(10 + 11, record.ReferenceEnd());
    }
    // With an empty CIGAR the end is the start plus one, here 11.
    record.Map(0, 10, Strand::FORWARD, Cigar{}, 20);
    EXPECT_EQ(11, record.ReferenceEnd());

    record.Map(0, 10, Strand::FORWARD, Cigar::FromStdString("2H3S10=4S"), 20);
    // Passing true drops the hard and soft clips from the returned CIGAR, and false returns it as
    // stored.
    EXPECT_EQ("10=", record.CigarData(true).ToStdString());
    EXPECT_EQ("2H3S10=4S", record.CigarData(false).ToStdString());
}

TEST(BamRecord, MapOnBothStrands)
{
    BamRecord record;
    record.Impl().SetSequenceAndQualities("AACG", QualityValues{10, 20, 30, 40}.Fastq());
    record.Impl().AddTag("zm", Tag{int32_t{3}});
    record.Impl().Flag(0x4 | 0x1);
    // Mapping to REVERSE reverse-complements AACG to CGTT and reverses the qualities. It also sets
    // 0x10 and clears the unmapped bit 0x4 while keeping 0x1, and stores position, map quality and
    // tags as given.
    record.Map(0, 100, Strand::REVERSE, Cigar::FromStdString("4="), 7);
    EXPECT_EQ("CGTT", record.Impl().Sequence());
    EXPECT_EQ((QualityValues{40, 30, 20, 10}), record.Impl().Qualities());
    EXPECT_EQ(0x10u | 0x1u, record.Impl().Flag());
    EXPECT_EQ(100, record.ReferenceStart());
    EXPECT_EQ(7, record.MapQuality());
    EXPECT_EQ(3, record.Impl().TagValue("zm").ToInt32());

    // Each REVERSE map reverse-complements the stored bases again, so a second one restores AACG,
    // and a FORWARD map leaves them as they are.
    record.Map(0, 100, Strand::REVERSE, Cigar::FromStdString("4="), 7);
    EXPECT_EQ("AACG", record.Impl().Sequence());

    record.Map(0, 100, Strand::FORWARD, Cigar::FromStdString("4="), 7);
    EXPECT_EQ(Strand::FORWARD, record.AlignedStrand());
    EXPECT_EQ("AACG", record.Impl().Sequence());
}

TEST(BamRecord, ReadGroupFacts)
{
    BamRecord record{TestHeader()};
    record.Impl().Name("movieA/123/0_100");
    // Without an RG tag the read group ID is empty, the movie name is the part of the record name
    // before the first slash, and Type throws.
    EXPECT_EQ("", record.ReadGroupId());
    EXPECT_EQ("movieA", record.MovieName());
    EXPECT_EQ("read group ID not found",
              MessageOf<std::runtime_error>([&] { record.Type(); }));

    // A name without a slash is taken whole, and an empty name throws.
    record.Impl().Name("abc");
    EXPECT_EQ("abc", record.MovieName());
    record.Impl().Name("");
    EXPECT_EQ("BAM record has invalid name: ''",
              MessageOf<std::runtime_error>([&] { record.MovieName(); }));

    struct Case
    {
        std::string id;
        RecordType type;
        std::string movie;
    };
    // With an RG tag, type and movie come from the header's read group: POLYMERASE gives ZMW, CCS
    // gives CCS, and the lower-case "subread" gives UNKNOWN. The movie is the group's PU, and
    // "rg1" comes from the shared subread header text.
    const std::vector<Case> cases = {{"rg1", RecordType::SUBREAD, "movie1"},
                                     {"1a2b3c4d", RecordType::ZMW, "movie2"},
                                     {"ab/0--1", RecordType::UNKNOWN, "movie3"},
                                     {"zz", RecordType::CCS, "movie4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // AddTag refuses a name already present, hence the removal before each add.
        record.Impl().RemoveTag("RG");
        record.Impl().AddTag("RG", Tag{c.id});
        EXPECT_EQ(c.id, record.ReadGroupId());
        EXPECT_EQ(c.type, record.Type());
        EXPECT_EQ(c.movie, record.MovieName());
    }
    record.Impl().EditTag("RG", Tag{"1a2b3c4d"});
    // The numeric ID reads the ID as hexadecimal, so 0x1a2b3c4d is 439041101. For "ab/0--1" the
    // base ID is the part before the slash, whose value is 0xab. "zz" is not hexadecimal and
    // throws invalid_argument.
    EXPECT_EQ(439041101, record.ReadGroupNumericId());
    record.Impl().EditTag("RG", Tag{"ab/0--1"});
    EXPECT_EQ("ab", record.ReadGroupBaseId());
    EXPECT_EQ(0xab, record.ReadGroupNumericId());
    record.Impl().EditTag("RG", Tag{"zz"});
    EXPECT_THROW(record.ReadGroupNumericId(), std::invalid_argument);

    // An RG value that is not a string throws boost::bad_get from the variant access, not a
    // runtime_error.
    record.Impl().EditTag("RG", Tag{int32_t{5}});
    EXPECT_THROW(record.ReadGroupId(), boost::bad_get);
}

TEST(BamRecord, RecordLevelTags)
{
    BamRecord record;
    EXPECT_EQ("barcode tag (bc) was requested but is missing",
              MessageOf<std::runtime_error>([&] { record.Barcodes(); }));
    // The pair is stored in "bc" and read back as int16 values. A negative value throws
    // negative_overflow and leaves the stored pair as it was.
    record.Barcodes({2, 3});
    EXPECT_EQ(std::make_pair(int16_t{2}, int16_t{3}), record.Barcodes());
    EXPECT_EQ(2, record.BarcodeForward());
    EXPECT_EQ(3, record.BarcodeReverse());
    EXPECT_THROW(record.Barcodes({-1, 3}), boost::numeric::negative_overflow);
    EXPECT_EQ(std::make_pair(int16_t{2}, int16_t{3}), record.Barcodes());

    // A stored 40000 does not fit int16, so reading it throws positive_overflow. A third element
    // or a signed array is reported as malformed instead.
    record.Impl().EditTag("bc", Tag{std::vector<uint16_t>{3, 40000}});
    EXPECT_THROW(record.Barcodes(), boost::numeric::positive_overflow);
    const std::string malformed =
        "barcode tag (bc) is malformed: should be a uint16_t array of size==2.";
    record.Impl().EditTag("bc", Tag{std::vector<uint16_t>{1, 2, 3}});
    EXPECT_EQ(malformed, MessageOf<std::runtime_error>([&] { record.Barcodes(); }));
    record.Impl().EditTag("bc", Tag{std::vector<int16_t>{1, 2}});
    EXPECT_EQ(malformed, MessageOf<std::runtime_error>([&] { record.Barcodes(); }));

    // Each pair is {stored, read back}: anything above 1, infinity included, reads as 1, and
    // anything below 0 reads as 0.
    for (const auto& [stored, expected] :
         std::vector<std::pair<float, float>>{{1.25f, 1.0f},
                                              {-0.5f, 0.0f},
                                              {0.9f, 0.9f},
                                              {1.0f, 1.0f},
                                              {0.0f, 0.0f},
                                              {INFINITY, 1.0f},
                                              {-INFINITY, 0.0f}}) {
        record.ReadAccuracy(stored);
        EXPECT_FLOAT_EQ(expected, record.ReadAccuracy());
    }
    // An accuracy that is not known stays unknown; it does not pass for 1.
    record.ReadAccuracy(std::nanf(""));
    EXPECT_TRUE(std::isnan(record.ReadAccuracy()));
    EXPECT_TRUE(record.HasReadAccuracy());
    // An integer "rq" makes the float read throw bad_get.
    record.Impl().EditTag("rq", Tag{int32_t{1}});
    EXPECT_THROW(record.ReadAccuracy(), boost::bad_get);

    // An absent "np" throws. A uint8 is widened to int, but a uint32 above the int range throws
    // positive_overflow.
    EXPECT_FALSE(record.HasNumPasses());
    EXPECT_THROW(record.NumPasses(), std::runtime_error);
    record.Impl().AddTag("np", Tag{uint8_t{7}});
    EXPECT_EQ(7, record.NumPasses());
    record.Impl().EditTag("np", Tag{uint32_t{3000000000u}});
    EXPECT_THROW(record.NumPasses(), boost::numeric::positive_overflow);
    // The setter replaces the existing field, so exactly one "np" remains.
    record.NumPasses(12);
    EXPECT_EQ(12, record.NumPasses());
    EXPECT_EQ(1u, record.Impl().Tags().count("np"));

    // A missing "sn" throws bad_get, unlike the runtime_error from a missing "np".
    EXPECT_THROW(record.SignalToNoise(), boost::bad_get);
    record.SignalToNoise({1.5f, 2.5f, 3.5f, 4.5f});
    EXPECT_EQ((std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}), record.SignalToNoise());
}

TEST(BamRecord, TagCatalogueSettersAndGetters)
{
    BamRecord record;
    record.DeletionQV(QualityValues{0, 30, 93});
    // Quality values are stored as a Phred+33 string, so 0, 30 and 93 become '!', '?' and '~'.
    EXPECT_EQ("!?~", boost::get<std::string>(record.Impl().TagValue("dq").Data()));

    // Float values are stored in "pa" as truncated uint16 tenths, so 1.25 gives 12. The getter
    // divides by ten, so 12 and 655 read as 1.2 and 65.5.
    record.Pkmean(std::vector<float>{1.25f, 7000.0f});
    EXPECT_EQ((std::vector<uint16_t>{12, 4464}),
              boost::get<std::vector<uint16_t>>(record.Impl().TagValue("pa").Data()));
    record.Pkmean(std::vector<uint16_t>{12, 655});
    const auto photons = record.Pkmean();
    ASSERT_EQ(2u, photons.size());
    EXPECT_FLOAT_EQ(1.2f, photons[0]);
    EXPECT_FLOAT_EQ(65.5f, photons[1]);

    // LOSSY stores one byte per frame value in "ip", and 1000 comes out as 255. IPDRaw returns
    // those stored codes widened to uint16, while LOSSLESS stores the uint16 values unchanged.
    record.IPD(Frames{std::vector<uint16_t>{0, 65, 1000}}, FrameEncodingType::LOSSY);
    EXPECT_EQ((std::vector<uint8_t>{0, 65, 255}),
              boost::get<std::vector<uint8_t>>(record.Impl().TagValue("ip").Data()));
    EXPECT_EQ((std::vector<uint16_t>{0, 65, 255}), record.IPDRaw().Data());
    record.IPD(Frames{std::vector<uint16_t>{0, 65, 1000}}, FrameEncodingType::LOSSLESS);
    EXPECT_EQ((std::vector<uint16_t>{0, 65, 1000}),
              boost::get<std::vector<uint16_t>>(record.Impl().TagValue("ip").Data()));

    // A missing barcode quality reads as 0, but missing local-context flags throw.
    EXPECT_EQ(0, record.BarcodeQuality());
    record.BarcodeQuality(17);
    EXPECT_EQ(17, record.BarcodeQuality());
    EXPECT_THROW(record.LocalContextFlags(), std::runtime_error);
    record.LocalContextFlags(3);
    EXPECT_EQ(3, record.LocalContextFlags());

    // A uint8 72 reads as HQREGION and an unknown code as a value-initialised kind. The char
    // setter stores an int32 field that reads back as ADAPTER_BEFORE.
    record.Impl().AddTag("sc", Tag{uint8_t{72}});
    EXPECT_EQ(ScrapRegionKind::HQREGION, record.ScrapRegionType());
    record.Impl().EditTag("sc", Tag{uint8_t{'Z'}});
    EXPECT_EQ(ScrapRegionKind{}, record.ScrapRegionType());
    record.ScrapRegionType('A');
    EXPECT_EQ(TagType::INT32, record.Impl().TagValue("sc").Type());
    EXPECT_EQ(ScrapRegionKind::ADAPTER_BEFORE, record.ScrapRegionType());
    record.ScrapZmwType(ScrapZmwKind::SENTINEL);
    EXPECT_EQ(ScrapZmwKind::SENTINEL, record.ScrapZmwType());

    EXPECT_FALSE(record.HasHoleNumber());
    record.Impl().Name("keep");
    // Setting the hole number leaves the record name alone.
    record.HoleNumber(42);
    EXPECT_EQ(42, record.HoleNumber());
    EXPECT_EQ("keep", record.FullName());

    // HasSignalToNoise checks only that "sn" exists, not its type.
    record.Impl().AddTag("sn", Tag{"not floats"});
    EXPECT_TRUE(record.HasSignalToNoise());
}

TEST(BamRecord, CopiesShareTheHeaderAndNotThePulseCache)
{
    BamRecord record{TestHeader()};
    record.Impl().SetSequenceAndQualities("ACG", "");
    // BASECALLS_ONLY keeps only positions whose pulse call is upper case. "AcGgT" therefore keeps
    // positions 0, 2 and 4, which pick T, G and A from "TTGCA".
    record.PulseCall("AcGgT");
    record.AltLabelTag("TTGCA");
    EXPECT_EQ("TGA", record.AltLabelTag(Orientation::NATIVE, false, false,
                                        PulseBehavior::BASECALLS_ONLY));

    // The copy carries the pulse data and sees the same read groups.
    BamRecord copy{record};
    EXPECT_EQ("TGA",
              copy.AltLabelTag(Orientation::NATIVE, false, false, PulseBehavior::BASECALLS_ONLY));
    EXPECT_EQ(record.Header().ReadGroupIds(), copy.Header().ReadGroupIds());

    // the cache follows "pc": change it and the filtering follows
    copy.PulseCall("aCgGt");
    EXPECT_EQ("TC",
              copy.AltLabelTag(Orientation::NATIVE, false, false, PulseBehavior::BASECALLS_ONLY));
    EXPECT_EQ("TGA", record.AltLabelTag(Orientation::NATIVE, false, false,
                                        PulseBehavior::BASECALLS_ONLY));

    // a change through the raw record is seen too
    record.Impl().EditTag("pc", Tag{"aaaaA"});
    EXPECT_EQ("A", record.AltLabelTag(Orientation::NATIVE, false, false,
                                      PulseBehavior::BASECALLS_ONLY));

    // copy assignment drops the target's cache; move carries it
    copy = record;
    // The copy now follows the source's "aaaaA", which keeps only position 4.
    EXPECT_EQ("A",
              copy.AltLabelTag(Orientation::NATIVE, false, false, PulseBehavior::BASECALLS_ONLY));
    BamRecord moved{std::move(copy)};
    EXPECT_EQ("A",
              moved.AltLabelTag(Orientation::NATIVE, false, false, PulseBehavior::BASECALLS_ONLY));
}

// Pulse filtering, the turn to genomic order, clipping and the turn back
// happen in that order.
TEST(BamRecord, PulseDataOfAClippedReverseRecord)
{
    BamRecord record;
    record.Impl().SetSequenceAndQualities("CGT", "");
    record.PulseCall("AcGgT");
    record.AltLabelTag("TTGCA");
    record.Pkmean(std::vector<uint16_t>{10, 20, 30, 40, 50});
    // On the reverse strand the soft-clipped base of 1S2= lies at the genomic left, which is the
    // native end.
    record.Map(0, 5, Strand::REVERSE, Cigar::FromStdString("1S2="), 60);

    const auto calls = PulseBehavior::BASECALLS_ONLY;
    // Unclipped NATIVE filtering gives TGA. For clipping, it is turned to genomic order as TCA,
    // the clipped base is dropped to give CA, and it is turned back to TG. The GENOMIC request
    // stops at CA.
    EXPECT_EQ("TGA", record.AltLabelTag(Orientation::NATIVE, false, false, calls));
    EXPECT_EQ("TG", record.AltLabelTag(Orientation::NATIVE, false, true, calls));
    EXPECT_EQ("CA", record.AltLabelTag(Orientation::GENOMIC, false, true, calls));
    // The filtered calls AGT in genomic order are their reverse complement ACT, and no clipping is
    // asked for here.
    EXPECT_EQ("ACT", record.PulseCall(Orientation::GENOMIC, true, false, calls));
    // The filtered values 10, 30, 50 become 50, 30, 10 in genomic order, lose the clipped 50, and
    // return as 10, 30, which read as 1.0 and 3.0.
    const auto photons = record.Pkmean(Orientation::NATIVE, false, true, calls);
    ASSERT_EQ(2u, photons.size());
    EXPECT_FLOAT_EQ(1.0f, photons[0]);
    EXPECT_FLOAT_EQ(3.0f, photons[1]);
}

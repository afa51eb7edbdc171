/*
 * Tests ReadGroupEntry, the @RG header record. It covers the defaults and how an ID splits into a
 * base ID and an optional pair of barcodes. It also covers SAM text parsing and rendering, and the
 * DS description, which carries the read type, base feature tags with their frame codecs, kit data
 * and barcode data. The last tests cover the errors raised for enum values outside their range and
 * for values holding line-breaking characters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "header/ReadGroupEntry.h"
#include "header/ReadGroupId.h"

using namespace Zorvik::BAM;

TEST(ReadGroupEntryTest, DefaultEntry)
{
    const ReadGroupEntry entry;
    EXPECT_EQ("UNKNOWN", entry.ReadType());
    EXPECT_EQ(PlatformModelType::VORTEL, entry.PlatformModel());
    EXPECT_EQ(FrameCodec::CodecV1, entry.IpdCodec());
    EXPECT_EQ(FrameCodec::CodecV1, entry.PulseWidthCodec());
    EXPECT_FALSE(entry.Barcodes());
    EXPECT_TRUE(entry.BaseFeatureTags().empty());
    // PL is always written as ZORVIK, and the description holds only READTYPE when nothing else is
    // set.
    EXPECT_EQ("@RG\tID:\tPL:ZORVIK\tDS:READTYPE=UNKNOWN\tPM:VORTEL", entry.ToSamText());
}

TEST(ReadGroupEntryTest, SetIdDerivesBaseIdAndBarcodes)
{
    struct Case
    {
        std::string id;
        std::string baseId;
        bool hasBarcodes;
        uint16_t forward;
        uint16_t reverse;
    };
    // A barcoded ID takes the form base/forward--reverse. A forward value of 70000 does not fit in
    // uint16_t and wraps to 70000 - 65536 = 4464.
    const Case cases[] = {
        {"abcd1234", "abcd1234", false, 0, 0},
        {"abcd1234/0--1", "abcd1234", true, 0, 1},
        {"abcd1234/1-x-2", "abcd1234", true, 1, 2},    // middle piece not examined
        {"abcd1234/1--2/3", "abcd1234", true, 1, 2},   // reverse "2/3" reads as 2
        {"abcd1234/70000--1", "abcd1234", true, 4464, 1},  // low 16 bits
    };
    for (const auto& c : cases) {
        const ReadGroupEntry entry{c.id};
        EXPECT_EQ(c.id, entry.Id());
        EXPECT_EQ(c.baseId, entry.BaseId()) << c.id;
        ASSERT_EQ(c.hasBarcodes, entry.Barcodes().has_value()) << c.id;
        if (c.hasBarcodes) {
            EXPECT_EQ(c.forward, entry.Barcodes()->first) << c.id;
            EXPECT_EQ(c.reverse, entry.Barcodes()->second) << c.id;
        }
    }
}

TEST(ReadGroupEntryTest, MalformedBarcodeIdsFailAndChangeNothing)
{
    // The four IDs lack the reverse barcode, use a single dash, hold two slashes, and lack the
    // forward barcode.
    for (const std::string bad : {"abcd1234/1--", "abcd1234/1-2", "a/b/c", "abcd1234/--2"}) {
        ReadGroupEntry entry{"base/3--4"};
        try {
            entry.SetId(bad);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("could not fetch barcodes from malformatted read group ID: " + bad +
                          " Must be in the form: {RGID_STRING}/{bcForward}--{bcReverse}",
                      e.what());
        }
        // SetId validates before storing anything, so the old ID, base ID and barcodes 3--4 all
        // survive the throw.
        EXPECT_EQ("base/3--4", entry.Id());
        EXPECT_EQ("base", entry.BaseId());
        ASSERT_TRUE(entry.Barcodes());
        EXPECT_EQ(3, entry.Barcodes()->first);
    }
}

TEST(ReadGroupEntryTest, IdWithoutSlashRemovesBarcodes)
{
    ReadGroupEntry entry{"abcd1234/1--2"};
    // An ID without a slash clears the old barcodes instead of keeping them.
    entry.SetId("plain");
    EXPECT_FALSE(entry.Barcodes());
    EXPECT_EQ("plain", entry.BaseId());
}

TEST(ReadGroupEntryTest, BarcodeConstructorAndCodecSetters)
{
    // The barcode constructor formats the ID as base/forward--reverse. Unlike the default
    // constructor, it leaves the read type empty.
    const ReadGroupEntry barcoded{"abcd1234", {3, 70}};
    EXPECT_EQ("abcd1234/3--70", barcoded.Id());
    EXPECT_EQ("", barcoded.ReadType());

    ReadGroupEntry entry;
    // The setters return the entry, so calls chain. Without a tag name, the Ipd codec setter fills
    // in the tag "ip"; the pulse width setter is given "xw" explicitly.
    entry.SetIpdCodec(FrameCodec::Frames).SetPulseWidthCodec(FrameCodec::CodecV1, "xw");
    EXPECT_EQ(FrameCodec::Frames, entry.IpdCodec());
    EXPECT_EQ("ip", entry.BaseFeatureTags().at(BaseFeature::Ipd));
    EXPECT_EQ("xw", entry.BaseFeatureTags().at(BaseFeature::PulseWidth));
    // Each feature is encoded as Feature:Codec=tag, after READTYPE and separated by semicolons.
    EXPECT_EQ("READTYPE=UNKNOWN;Ipd:Frames=ip;PulseWidth:CodecV1=xw", entry.EncodeDescription());
}

TEST(ReadGroupEntryTest, ClusterToolReadGroup)
{
    const std::string id = ComputeReadGroupId("transcript", "TRANSCRIPT");
    ReadGroupEntry entry{id};
    entry.ReadType("TRANSCRIPT").MovieName("transcript");
    // PU carries the movie name. The fields come in the order ID, PL, DS, PU, PM.
    EXPECT_EQ("@RG\tID:" + id + "\tPL:ZORVIK\tDS:READTYPE=TRANSCRIPT\tPU:transcript\tPM:VORTEL",
              entry.ToSamText());
}

TEST(ReadGroupEntryTest, FullDescriptionRoundTrips)
{
    // ToSamText reproduces this line byte for byte, so its field order and description key order
    // are the ones the renderer writes.
    const std::string line =
        "@RG\tID:a1b2c3d4\tPL:ZORVIK\tDS:READTYPE=SUBREAD;DeletionQV=dq;DeletionTag=dt;"
        "Ipd:CodecV1=ip;PulseWidth:Frames=pw;BINDINGKIT=736-518-500;SEQUENCINGKIT=736-664-300;"
        "BASECALLERVERSION=5.0.1.12345;FRAMERATEHZ=100.000000;CONTROL=TRUE;"
        "BarcodeFile=bc.fasta;BarcodeHash=abc123;BarcodeCount=96;BarcodeMode=Symmetric;"
        "BarcodeQuality=Score\tCN:center\tDT:2020-01-01T00:00:00\tLB:lib\tPU:movieA\t"
        "SM:sample\tPM:VORTELII\tXY:custom";
    const auto entry = ReadGroupEntry::FromSamText(line);
    EXPECT_EQ("SUBREAD", entry.ReadType());
    EXPECT_EQ("movieA", entry.MovieName());
    EXPECT_EQ(FrameCodec::Frames, entry.PulseWidthCodec());
    EXPECT_TRUE(entry.Control());
    EXPECT_TRUE(entry.HasBarcodeData());
    EXPECT_EQ(96u, entry.BarcodeCount());
    EXPECT_EQ(BarcodeModeType::Symmetric, entry.BarcodeMode());
    EXPECT_EQ(BarcodeQualityType::Score, entry.BarcodeQuality());
    EXPECT_EQ(PlatformModelType::VORTELII, entry.PlatformModel());
    EXPECT_EQ(line, entry.ToSamText());
    EXPECT_EQ(entry, ReadGroupEntry::FromSamText(entry.ToSamText()));
}

TEST(ReadGroupEntryTest, ReadingNormalisesFieldsAndDescription)
{
    // PL:X1 is rendered as PL:ZORVIK. "Ipd=ip" without a codec reads as CodecV1. Label and Unknown
    // leave nothing in the output. CONTROL is true only for TRUE, so "yes" reads as false.
    const auto entry = ReadGroupEntry::FromSamText(
        "@RG\tSM:x\tPL:X1\tID:abcd1234\tDS:Ipd=ip;Label=lb;CONTROL=yes;Unknown=1;"
        "READTYPE=CCS\tXYZ:1");
    EXPECT_EQ("x", entry.Sample());
    EXPECT_FALSE(entry.Control());
    // The tag is the field's first two characters, so "XYZ:1" becomes tag XY with value ":1".
    EXPECT_EQ(":1", entry.CustomTags().at("XY"));
    EXPECT_EQ("@RG\tID:abcd1234\tPL:ZORVIK\tDS:READTYPE=CCS;Ipd:CodecV1=ip\tSM:x\tPM:VORTEL\tXY::1",
              entry.ToSamText());
}

TEST(ReadGroupEntryTest, BarcodedIdWithBcFieldWritesTwoBcFields)
{
    // The barcoded ID adds its own BC:1--2 after SM. The parsed BC:ACGT is kept as a custom tag
    // and written after PM, so the output has two BC fields.
    const auto entry = ReadGroupEntry::FromSamText("@RG\tID:abcd1234/1--2\tBC:ACGT\tSM:s");
    EXPECT_EQ("@RG\tID:abcd1234/1--2\tPL:ZORVIK\tDS:READTYPE=UNKNOWN\tSM:s\tBC:1--2\tPM:VORTEL"
              "\tBC:ACGT",
              entry.ToSamText());
}

TEST(ReadGroupEntryTest, SamTextEdgeCases)
{
    // A line with no fields parses into an entry equal to the default one.
    EXPECT_EQ(ReadGroupEntry{}, ReadGroupEntry::FromSamText("@RG\t"));
    EXPECT_EQ("a", ReadGroupEntry::FromSamText("@RG\tID:a\t").Id());
    // As with @PG, an empty field between two TABs throws.
    EXPECT_THROW(ReadGroupEntry::FromSamText("@RG\tID:a\t\tSM:b"), std::out_of_range);
    EXPECT_THROW(ReadGroupEntry::FromSamText("@RG"), std::out_of_range);
}

TEST(ReadGroupEntryTest, UnknownPlatformModelNamesValueAndLine)
{
    const std::string line = "@RG\tID:a\tPM:NOSUCHMODEL";
    try {
        ReadGroupEntry::FromSamText(line);
        FAIL();
    } catch (const std::out_of_range& e) {
        // the line's TABs are spelt out, as every control byte of a quoted value
        EXPECT_EQ("unknown platform model (PM) value 'NOSUCHMODEL' in read group line: "
                  "@RG\\tID:a\\tPM:NOSUCHMODEL",
                  std::string{e.what()});
    }
}

TEST(ReadGroupEntryTest, DescriptionDecodingCases)
{
    {
        ReadGroupEntry entry;
        // Barcode data counts as present only when the quality is set as well, but the individual
        // values are still stored.
        entry.DecodeDescription(
            "BarcodeFile=f;BarcodeHash=h;BarcodeCount=3;BarcodeMode=Tailed");
        EXPECT_FALSE(entry.HasBarcodeData());  // quality missing
        EXPECT_EQ("f", entry.BarcodeFile());
        EXPECT_EQ(3u, entry.BarcodeCount());
    }
    {
        ReadGroupEntry entry;
        entry.DecodeDescription("Ipd:Frames=ip");
        EXPECT_EQ(FrameCodec::Frames, entry.IpdCodec());
        EXPECT_EQ("ip", entry.BaseFeatureTags().at(BaseFeature::Ipd));
    }
    {
        ReadGroupEntry entry;
        // A feature key with two colons is ignored. The value is split at the first '=' only, so
        // READTYPE gets "a=b".
        entry.DecodeDescription("Ipd:CodecV1:x=ip;READTYPE=a=b");
        EXPECT_TRUE(entry.BaseFeatureTags().empty());
        EXPECT_EQ("a=b", entry.ReadType());
    }
    {
        ReadGroupEntry entry;
        // An empty description leaves the default read type UNKNOWN in place.
        entry.DecodeDescription("");
        EXPECT_EQ("UNKNOWN", entry.ReadType());
    }
    ReadGroupEntry entry;
    // Unknown enum names and oversized counts throw out_of_range, while a count that is not a
    // number throws invalid_argument.
    EXPECT_THROW(entry.DecodeDescription("BarcodeMode=foo"), std::out_of_range);
    EXPECT_THROW(entry.DecodeDescription("Ipd:Nope=ip"), std::out_of_range);
    EXPECT_THROW(entry.DecodeDescription("BarcodeCount=x"), std::invalid_argument);
    EXPECT_THROW(entry.DecodeDescription("BarcodeCount=99999999999999999999999"),
                 std::out_of_range);
}

TEST(ReadGroupEntryTest, EncodingErrors)
{
    ReadGroupEntry label;
    // The Label feature can be stored but cannot be encoded.
    label.BaseFeatureTag(BaseFeature::Label, "lb");
    EXPECT_THROW(label.EncodeDescription(), std::runtime_error);

    ReadGroupEntry codec;
    codec.SetIpdCodec(static_cast<FrameCodec>(7));
    EXPECT_THROW(codec.EncodeDescription(), std::runtime_error);

    ReadGroupEntry model;
    model.PlatformModel(static_cast<PlatformModelType>(9));
    EXPECT_THROW(model.ToSamText(), std::runtime_error);
}

TEST(ReadGroupEntryTest, EncodingErrorMessages)
{
    struct Case
    {
        ReadGroupEntry entry;
        std::string message;
    };
    // The lambda casts raw integers to the mode and quality enums, so values outside their range
    // can reach the encoder.
    const auto barcoded = [](const int mode, const int quality) {
        ReadGroupEntry entry{"id"};
        entry.SetBarcodeData("f", "h", 1, static_cast<BarcodeModeType>(mode),
                             static_cast<BarcodeQualityType>(quality));
        return entry;
    };
    ReadGroupEntry label{"id"};
    label.BaseFeatureTag(BaseFeature::Label, "lb");
    ReadGroupEntry outside{"id"};
    outside.BaseFeatureTag(static_cast<BaseFeature>(22), "xx");
    ReadGroupEntry pulseWidth{"id"};
    pulseWidth.SetPulseWidthCodec(static_cast<FrameCodec>(2));
    ReadGroupEntry model{"id"};
    model.PlatformModel(static_cast<PlatformModelType>(-1));
    // The exact message is checked for each enum that is out of range, or cannot be encoded, when
    // ToSamText is called.
    const Case cases[] = {
        {label, "unrecognized base feature"},
        {outside, "unrecognized base feature"},
        {pulseWidth, "unrecognized frame codec"},
        {barcoded(4, 0), "unrecognized barcode mode type"},
        {barcoded(0, 3), "unrecognized barcode quality type"},
        // quality is checked before mode
        {barcoded(4, 3), "unrecognized barcode quality type"},
        {model, "unrecognized platform model type"},
    };
    for (const auto& c : cases) {
        try {
            c.entry.ToSamText();
            FAIL() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.message, e.what());
        }
    }
    // a codec that is not used by any feature tag is never written
    ReadGroupEntry unused{"id"};
    // An empty tag name counts as unused, so codec 7 is never looked up and causes no error.
    unused.SetIpdCodec(static_cast<FrameCodec>(7)).BaseFeatureTag(BaseFeature::Ipd, "");
    EXPECT_EQ("READTYPE=UNKNOWN", unused.EncodeDescription());
}

TEST(ReadGroupEntryTest, LineBreakingCharactersInValuesAreRefused)
{
    for (const std::string& bad : std::vector<std::string>{"a\tb", "a\nb", "a\rb", std::string("a\0b", 3)}) {
        ReadGroupEntry sample{"id"};
        sample.Sample(bad);
        EXPECT_THROW(sample.ToSamText(), std::runtime_error);

        ReadGroupEntry description{"id"};
        description.BindingKit(bad);  // ends up in the DS value
        EXPECT_THROW(description.ToSamText(), std::runtime_error);

        // The ID itself is checked too, not only the other fields.
        ReadGroupEntry id{bad};
        EXPECT_THROW(id.ToSamText(), std::runtime_error);
    }
}

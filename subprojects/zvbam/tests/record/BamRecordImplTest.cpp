/*
 * Exercises BamRecordImpl by building records through its setters and checking both the getters
 * and the raw bytes behind RawData, which exposes the core fields and the data buffer. The two
 * helpers locate the tag block from the core lengths, so tests can compare it or overwrite it
 * directly. Most tests check two things: that a setter which throws leaves the record as it was,
 * and that resizing one region (name, CIGAR, sequence) shifts the later regions without altering
 * their bytes. One test flips the global internal::HasNativeLongCigarSupport and restores it
 * before returning.
 */
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "record/BamRecordImpl.h"

using namespace Zorvik::BAM;

namespace {

// The tag block of a raw record, as bytes.
std::vector<uint8_t> TagBlock(const BamRecordImpl& impl)
{
    // The data buffer holds the name, 4-byte CIGAR operations, packed bases (two per byte, rounded
    // up) and one quality byte per base, with tags running to l_data. For example, l_qname 4, no
    // CIGAR and 3 bases give a start of 4 + 0 + 2 + 3 = 9.
    const auto b = impl.RawData();
    const size_t start = b->core.l_qname + 4 * b->core.n_cigar + (b->core.l_qseq + 1) / 2 +
                         b->core.l_qseq;
    return {b->data + start, b->data + b->l_data};
}

// Replaces the tag block with raw bytes, as a corrupted file would.
void SetRawTagBlock(BamRecordImpl& impl, const std::vector<uint8_t>& bytes)
{
    auto b = impl.RawData();
    const size_t start = b->core.l_qname + 4 * b->core.n_cigar + (b->core.l_qseq + 1) / 2 +
                         b->core.l_qseq;
    // Writes stay within the allocated capacity m_data. A fatal assertion here returns only from
    // this helper, so the calling test carries on with an unchanged record.
    ASSERT_LE(start + bytes.size(), b->m_data);
    std::memcpy(b->data + start, bytes.data(), bytes.size());
    // Only l_data moves and the core lengths are untouched, so name, bases and qualities stay
    // where they were and the tag block becomes exactly these bytes.
    b->l_data = static_cast<int>(start + bytes.size());
}

}  // namespace

TEST(BamRecordImpl, DefaultRecord)
{
    const BamRecordImpl impl;
    const auto b = impl.RawData();
    EXPECT_EQ("", impl.Name());
    EXPECT_EQ(0, impl.SequenceLength());
    EXPECT_EQ("", impl.Sequence());
    EXPECT_TRUE(impl.Qualities().empty());
    EXPECT_TRUE(impl.CigarData().empty());
    EXPECT_TRUE(impl.Tags().empty());
    // A default record holds only its padded empty name inside a 2048-byte allocation: one
    // terminator plus three extra NULs, four bytes in all. Flag 0x4 marks it unmapped.
    EXPECT_EQ(4, b->l_data);
    EXPECT_EQ(2048u, b->m_data);
    EXPECT_EQ(255, impl.MapQuality());
    EXPECT_EQ(0x4u, impl.Flag());
    EXPECT_EQ(-1, impl.ReferenceId());
    EXPECT_EQ(-1, impl.Position());
    EXPECT_EQ(-1, impl.MateReferenceId());
    EXPECT_EQ(-1, impl.MatePosition());
    EXPECT_EQ(4, b->core.l_qname);
    EXPECT_EQ(3, b->core.l_extranul);
}

TEST(BamRecordImpl, NamesArePaddedAndLimited)
{
    struct Case
    {
        size_t length;
        int lQname;
        int extraNuls;
    };
    // Each row is {name length, l_qname, l_extranul}. l_qname is the smallest multiple of four
    // above length + 1, so at least one extra NUL always follows the terminator. For example,
    // length 3 needs 4 bytes, which rises to 8 with 4 extra NULs, while length 250 needs 251,
    // rounded to 252 with 1.
    const std::vector<Case> cases = {{0, 4, 3}, {3, 8, 4}, {4, 8, 3}, {5, 8, 2}, {250, 252, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        BamRecordImpl impl;
        // A sequence and a tag are set first, so each rename must move them intact past the
        // resized name.
        impl.SetSequenceAndQualities("ACGT", "!!!!");
        impl.AddTag("zm", Tag{int32_t{7}});
        const std::string name(c.length, 'n');
        impl.Name(name);
        EXPECT_EQ(name, impl.Name());
        EXPECT_EQ(c.lQname, impl.RawData()->core.l_qname);
        EXPECT_EQ(c.extraNuls, impl.RawData()->core.l_extranul);
        EXPECT_EQ("ACGT", impl.Sequence());
        EXPECT_EQ(7, impl.TagValue("zm").ToInt32());
    }

    BamRecordImpl impl;
    impl.Name("keep");
    try {
        // 250 characters is the upper bound; one more throws and the earlier name survives.
        impl.Name(std::string(251, 'n'));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("BAM record name is too long: 251 characters, at most 250 are allowed",
                     e.what());
    }
    EXPECT_EQ("keep", impl.Name());
}

TEST(BamRecordImpl, RenameKeepsTheRestByteForByte)
{
    BamRecordImpl impl;
    impl.CigarData(Cigar::FromStdString("2S3=1X"));
    impl.SetSequenceAndQualities("ACGTAC", "!#%')+");
    impl.AddTag("RG", Tag{"rg1"});
    impl.AddTag("ip", Tag{std::vector<uint8_t>{1, 2, 3, 4, 5, 6}});
    impl.Name("m1/1/0_6");
    // The tag block is captured as raw bytes, so the comparisons below catch any shift or rewrite,
    // not only a changed value.
    const auto tagsBefore = TagBlock(impl);
    const auto cigarBefore = impl.CigarData();
    impl.Name("a-much-longer-name/123456/0_6");
    EXPECT_EQ(tagsBefore, TagBlock(impl));
    EXPECT_EQ(cigarBefore, impl.CigarData());
    EXPECT_EQ("ACGTAC", impl.Sequence());
    // Qualities are Phred+33 characters, and each one here is two above the last, giving 0, 2, 4
    // and so on.
    EXPECT_EQ((QualityValues{0, 2, 4, 6, 8, 10}), impl.Qualities());
    // Shrinking the name must move the block back just as intact.
    impl.Name("x");
    EXPECT_EQ(tagsBefore, TagBlock(impl));
}

TEST(BamRecordImpl, SequenceAndQualities)
{
    BamRecordImpl impl;
    impl.SetSequenceAndQualities("ACGTN");
    const auto b = impl.RawData();
    // With an empty name and no CIGAR, the packed bases start right after the four name bytes.
    // Each byte holds two 4-bit codes with the first base in the high nibble: A, C, G, T and N are
    // 1, 2, 4, 8 and 15, and the odd fifth base leaves a zero low nibble.
    const uint8_t* packed = b->data + b->core.l_qname;
    EXPECT_EQ(0x12, packed[0]);
    EXPECT_EQ(0x48, packed[1]);
    EXPECT_EQ(0xF0, packed[2]);
    // Without a quality string the getter reports no qualities.
    EXPECT_TRUE(impl.Qualities().empty());

    // Lower-case bases are upper-cased, 'u' becomes N and '=' is kept. The qualities are Phred+33,
    // with '!' as 0 and 'I' as 40.
    impl.SetSequenceAndQualities("acgu=", "!I!I!");
    EXPECT_EQ("ACGN=", impl.Sequence());
    EXPECT_EQ((QualityValues{0, 40, 0, 40, 0}), impl.Qualities());

    auto raw = impl.RawData();
    // Five bases pack into three bytes, so the qualities begin at l_qname + 3. A stored value of
    // 100 reads back as 93.
    raw->data[raw->core.l_qname + 3] = 100;  // first quality byte
    EXPECT_EQ(93, impl.Qualities()[0]);

    const char packedAcg[] = {0x12, 0x40};
    // The pre-encoded form takes packed bytes as they are, with an explicit base count: 0x12 0x40
    // is A, C, G.
    impl.SetPreencodedSequenceAndQualities(packedAcg, 3, "#$%");
    EXPECT_EQ("ACG", impl.Sequence());
    EXPECT_EQ((QualityValues{2, 3, 4}), impl.Qualities());
    // A null quality pointer means no qualities.
    impl.SetSequenceAndQualities("ACGTA", 5, nullptr);
    EXPECT_EQ("ACGTA", impl.Sequence());
    EXPECT_TRUE(impl.Qualities().empty());
    // The record is reset to a known state before the failing call, so the check afterwards shows
    // that call changed nothing.
    impl.SetSequenceAndQualities("acgu=", "!I!I!");

    try {
        impl.SetSequenceAndQualities("ACG", "!!");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("If QUAL provided, must be of the same length as SEQ", e.what());
    }
    EXPECT_EQ("ACGN=", impl.Sequence());
}

TEST(BamRecordImpl, TagOffsetsFollowTheBlock)
{
    BamRecordImpl impl;
    ASSERT_TRUE(impl.AddTag("RG", Tag{"rg1"}));
    ASSERT_TRUE(impl.AddTag("zm", Tag{int32_t{5}}));
    ASSERT_TRUE(impl.AddTag("qs", Tag{int32_t{0}}));
    // TagOffset counts from the start of the tag block to a field's type byte, just past its
    // two-character name. "RG" Z "rg1" plus NUL takes 7 bytes and an int32 field takes 7, so the
    // offsets are 2, 9 and 16.
    EXPECT_EQ(2, impl.TagOffset("RG"));
    EXPECT_EQ(2 + 7, impl.TagOffset("zm"));
    EXPECT_EQ(2 + 7 + 7, impl.TagOffset("qs"));

    // Removing a field shifts every later field left by its size, and a second removal of the same
    // name reports false.
    EXPECT_TRUE(impl.RemoveTag("RG"));
    EXPECT_EQ(-1, impl.TagOffset("RG"));
    EXPECT_EQ(2, impl.TagOffset("zm"));
    EXPECT_EQ(9, impl.TagOffset("qs"));
    EXPECT_FALSE(impl.RemoveTag("RG"));

    // For a malformed three-character name, HasTag is false and TagValue is null, but TagOffset
    // throws, whereas an absent well-formed name gives -1.
    EXPECT_FALSE(impl.HasTag("abc"));
    EXPECT_TRUE(impl.TagValue("abc").IsNull());
    EXPECT_THROW(impl.TagOffset("abc"), std::runtime_error);
    EXPECT_FALSE(impl.HasTag(BamRecordTag::SEQ));
}

TEST(BamRecordImpl, AddEditRemove)
{
    BamRecordImpl impl;
    impl.AddTag("np", Tag{int32_t{1}});
    impl.AddTag("zm", Tag{int32_t{2}});
    const auto before = TagBlock(impl);

    // AddTag returns false for an existing or malformed name without touching the block, and
    // EditTag returns false for a name that is absent.
    EXPECT_FALSE(impl.AddTag("np", Tag{int32_t{9}}));
    EXPECT_FALSE(impl.AddTag("abc", Tag{int32_t{9}}));
    EXPECT_EQ(before, TagBlock(impl));
    EXPECT_FALSE(impl.EditTag("xx", Tag{int32_t{9}}));
    // an empty value has no type to write: refused, and nothing is appended
    try {
        impl.AddTag("xx", Tag{});
        FAIL() << "an empty value was added";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"unsupported tag-type encountered: 0"}, e.what());
    }
    EXPECT_THROW(impl.AddTag("xx", Tag{}, TagModifier::ASCII_CHAR), std::runtime_error);
    EXPECT_FALSE(impl.HasTag("xx"));
    EXPECT_EQ(before, TagBlock(impl));
    // the name is checked first: an existing or malformed name still says false
    EXPECT_FALSE(impl.AddTag("np", Tag{}));
    EXPECT_FALSE(impl.AddTag("abc", Tag{}));

    // an edited field moves to the end of the block
    EXPECT_TRUE(impl.EditTag("np", Tag{int32_t{3}}));
    // The remaining "zm" shifts down to offset 2 and the rewritten "np" follows it at 2 + 7.
    EXPECT_EQ(3, impl.TagValue("np").ToInt32());
    EXPECT_EQ(2, impl.TagOffset("zm"));
    EXPECT_EQ(9, impl.TagOffset("np"));

    // an empty value removes the tag and reports that nothing was written
    EXPECT_FALSE(impl.EditTag("np", Tag{}));
    EXPECT_FALSE(impl.HasTag("np"));
    // After the removal "zm" is the only field and stays at offset 2.
    EXPECT_EQ(2, impl.TagOffset("zm"));
    EXPECT_EQ(1u, impl.Tags().size());

    // a character with its modifier
    EXPECT_TRUE(impl.AddTag("ch", Tag{uint8_t{'x'}}, TagModifier::ASCII_CHAR));
    EXPECT_EQ(TagModifier::ASCII_CHAR, impl.TagValue("ch").Modifier());
}

// A value that cannot be encoded leaves the old tag in place.
TEST(BamRecordImpl, FailedEditLosesNothing)
{
    BamRecordImpl impl;
    impl.AddTag("np", Tag{int32_t{1}});
    impl.AddTag("zm", Tag{int32_t{2}});
    const auto before = TagBlock(impl);
    // Each value is refused during encoding: a float has no character form, 200 is outside the
    // character range, and a string may not hold a NUL.
    EXPECT_THROW(impl.EditTag("np", Tag{1.0f}, TagModifier::ASCII_CHAR), std::runtime_error);
    EXPECT_THROW(impl.EditTag("np", Tag{int32_t{200}}, TagModifier::ASCII_CHAR),
                 std::runtime_error);
    EXPECT_THROW(impl.EditTag("np", Tag{std::string{"a\0b", 3}}), std::runtime_error);
    // The block is byte-for-byte unchanged and "np" is still at offset 2, so the failed edits
    // neither removed it nor moved it to the end.
    EXPECT_EQ(before, TagBlock(impl));
    EXPECT_EQ(1, impl.TagValue("np").ToInt32());
    EXPECT_EQ(2, impl.TagOffset("np"));
}

TEST(BamRecordImpl, ReplacingAllTags)
{
    BamRecordImpl impl;
    impl.SetSequenceAndQualities("ACGT", "");
    impl.AddTag("zm", Tag{int32_t{2}});
    TagCollection tags;
    tags["RG"] = Tag{"x"};
    tags["np"] = Tag{uint8_t{4}};
    // Tags(collection) replaces the whole tag block and leaves name, sequence and qualities in
    // place. Fields are written in name byte order, so the upper-case "RG" comes first at offset
    // 2.
    impl.Tags(tags);
    EXPECT_FALSE(impl.HasTag("zm"));
    EXPECT_EQ(2, impl.TagOffset("RG"));
    // A uint8 value reads back through ToInt32.
    EXPECT_EQ(4, impl.TagValue("np").ToInt32());
    EXPECT_EQ("ACGT", impl.Sequence());

    TagCollection bad;
    bad["n"] = Tag{int32_t{1}};
    // A one-character name makes the whole replacement throw, and the two fields already set
    // remain.
    EXPECT_THROW(impl.Tags(bad), std::runtime_error);
    EXPECT_EQ(2u, impl.Tags().size());
}

TEST(BamRecordImpl, LongCigar)
{
    Cigar cigar;
    for (int i = 0; i < 35000; ++i) {
        cigar.emplace_back(CigarOperationType::SEQUENCE_MATCH, 1);
        cigar.emplace_back(CigarOperationType::INSERTION, 1);
    }
    const std::string seq(70000, 'A');

    {
        BamRecordImpl impl;
        impl.SetSequenceAndQualities(seq);
        // A stale "CG" is set before the CIGAR, to show that storing the CIGAR natively removes
        // it.
        impl.AddTag("CG", Tag{std::vector<uint32_t>{16}});
        impl.Position(0).ReferenceId(0);
        impl.CigarData(cigar);
        EXPECT_EQ(70000u, impl.RawData()->core.n_cigar);
        EXPECT_FALSE(impl.HasTag("CG"));
        EXPECT_EQ(cigar, impl.CigarData());
    }

    // without native support the alignment moves into "CG"
    const bool saved = internal::HasNativeLongCigarSupport;
    // The global switch is restored on both paths: the catch restores it and rethrows, and the
    // normal path restores it after the block. This way later tests still see the real setting.
    internal::HasNativeLongCigarSupport = false;
    try {
        BamRecordImpl impl;
        impl.SetSequenceAndQualities(seq);
        impl.Position(0).ReferenceId(0);
        impl.CigarData(cigar);
        const auto stored = impl.RawData();
        // Only two placeholder operations stay in the core, while the 70000 packed operations sit
        // in the uint32 "CG" array. CigarData reassembles the full CIGAR from that tag.
        EXPECT_EQ(2u, stored->core.n_cigar);
        EXPECT_TRUE(impl.HasTag("CG"));
        EXPECT_EQ(70000u,
                  boost::get<std::vector<uint32_t>>(impl.TagValue("CG").Data()).size());
        EXPECT_EQ(cigar, impl.CigarData());
        // The reference length counts only the 35000 = operations, because insertions consume no
        // reference.
        EXPECT_EQ(35000, impl.CigarReferenceLength());
        // a short CIGAR drops the tag again
        impl.CigarData(Cigar::FromStdString("70000="));
        EXPECT_FALSE(impl.HasTag("CG"));
        EXPECT_EQ("70000=", impl.CigarData().ToStdString());
    } catch (...) {
        internal::HasNativeLongCigarSupport = saved;
        throw;
    }
    internal::HasNativeLongCigarSupport = saved;
}

TEST(BamRecordImpl, CigarThatCannotBePackedIsRefused)
{
    BamRecordImpl impl;
    impl.CigarData(std::string{"4="});
    Cigar unknown;
    unknown.emplace_back(CigarOperationType::UNKNOWN_OP, 3);
    // An unknown operation has no packed code, and a length of 1 << 28 does not fit the 28 bits
    // above the 4-bit operation code. Both throw and the earlier "4=" remains.
    EXPECT_THROW(impl.CigarData(unknown), std::runtime_error);
    Cigar tooLong;
    tooLong.emplace_back(CigarOperationType::SEQUENCE_MATCH, 1u << 28);
    EXPECT_THROW(impl.CigarData(tooLong), std::runtime_error);
    EXPECT_EQ("4=", impl.CigarData().ToStdString());
}

// A CIGAR that cannot be stored leaves the long-CIGAR tag where it was.
TEST(BamRecordImpl, RefusedCigarKeepsTheLongCigarTag)
{
    BamRecordImpl impl;
    impl.SetSequenceAndQualities("ACGT");
    // The tag holds one packed operation: length 4 shifted left by four, over operation code 7.
    impl.AddTag("CG", Tag{std::vector<uint32_t>{4u << 4 | 7u}});
    Cigar unknown;
    unknown.emplace_back(CigarOperationType::SEQUENCE_MATCH, 2);
    unknown.emplace_back(CigarOperationType::UNKNOWN_OP, 2);
    // The refused CIGAR throws and leaves both the "CG" tag and the empty core CIGAR unchanged.
    EXPECT_THROW(impl.CigarData(unknown), std::runtime_error);
    EXPECT_TRUE(impl.HasTag("CG"));
    EXPECT_TRUE(impl.CigarData().empty());
}

TEST(BamRecordImpl, CopiesAreIndependent)
{
    BamRecordImpl source;
    source.Name("source");
    source.AddTag("zm", Tag{int32_t{1}});
    // The copy constructor gives the copy its own raw record, so edits to the copy do not reach
    // the source.
    BamRecordImpl copy{source};
    copy.Name("copy");
    copy.EditTag("zm", Tag{int32_t{2}});
    EXPECT_EQ("source", source.Name());
    EXPECT_EQ(1, source.TagValue("zm").ToInt32());
    EXPECT_NE(source.RawData().get(), copy.RawData().get());

    // Moving out leaves copy in a state that still accepts assignment, as checked on the next
    // line.
    BamRecordImpl moved{std::move(copy)};
    copy = source;  // assignment into a moved-from record
    EXPECT_EQ("source", copy.Name());
    EXPECT_EQ("copy", moved.Name());

    // copy assignment keeps the target's htslib record (holders see the change)
    const auto handle = moved.RawData();
    moved = source;
    EXPECT_EQ(handle.get(), moved.RawData().get());
    EXPECT_EQ("source", moved.Name());
}

TEST(BamRecordImpl, CorruptedTagBlocksAreRefused)
{
    // A float array that claims 0x7FFFFFFF elements but has no element bytes.
    std::vector<uint8_t> hugeArray{'x', 'x', 'B', 'f', 0xFF, 0xFF, 0xFF, 0x7F};
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> blocks = {
        {"unknown type", {'x', 'x', 'd', 1}},
        {"cut int", {'x', 'x', 'i', 1}},
        {"string without NUL", {'x', 'x', 'Z', 'a'}},
        {"huge array", hugeArray},
        {"two bytes", {'x', 'x'}},
    };
    // Each corrupted block makes every tag reader throw, AddTag included, so a bad block is never
    // extended.
    for (const auto& [label, bytes] : blocks) {
        SCOPED_TRACE(label);
        BamRecordImpl impl;
        impl.SetSequenceAndQualities("ACG", "!!!");
        SetRawTagBlock(impl, bytes);
        EXPECT_THROW(impl.UpdateTagMap(), std::runtime_error);
        EXPECT_THROW(impl.Tags(), std::runtime_error);
        EXPECT_THROW(impl.HasTag("xx"), std::runtime_error);
        EXPECT_THROW(impl.AddTag("yy", Tag{int32_t{1}}), std::runtime_error);
    }

    try {
        BamRecordImpl impl;
        // Here the block follows an empty name with no bases, and the message names the unknown
        // type byte.
        SetRawTagBlock(impl, {'x', 'x', 'd', 1});
        impl.UpdateTagMap();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unsupported tag-type encountered: d", e.what());
    }
}

TEST(BamRecordImpl, RecordWhoseFieldsOverrunItsDataIsRefused)
{
    BamRecordImpl impl;
    impl.SetSequenceAndQualities("ACGT", "!!!!");
    auto b = impl.RawData();
    // Raising l_qseq alone pushes the sequence, quality and tag regions past l_data. Each getter
    // throws rather than reading beyond the data.
    b->core.l_qseq = 1000;  // claims more bases than the data hold
    EXPECT_THROW(impl.Sequence(), std::runtime_error);
    EXPECT_THROW(impl.Qualities(), std::runtime_error);
    EXPECT_THROW(impl.Tags(), std::runtime_error);
    b->core.l_qseq = 4;
    // With l_qseq restored, a count of 100000 CIGAR operations would need 400000 bytes, far more
    // than the record holds.
    b->core.n_cigar = 100000;
    EXPECT_THROW(impl.CigarData(), std::runtime_error);
}

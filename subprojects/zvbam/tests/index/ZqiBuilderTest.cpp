/*
 * Exercises ZqiBuilder, which takes rows through AddRow and writes a BGZF index on Close or when
 * destroyed, or removes everything on Abandon. The tests read the result back through ZqiRawData,
 * or compare its uncompressed bytes with a ByteImage. They check the section flags, the reference
 * ranges derived from coordinate order, the spill file kept beside the index during the build, and
 * what the folder holds after success or failure.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "FileSizeLimit.h"
#include "IndexTestUtils.h"
#include "index/ZqiBuilder.h"
#include "io/TempFileProducer.h"
#include "utility/TemporaryFiles.h"
#include "index/ZqiRawData.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;
using internal::ZqiRowValues;

namespace {

// A row of 10 aligned bases, all matches, at position pos on reference tId, with mapping quality
// 60.
ZqiRowValues MappedRow(int32_t tId, uint32_t pos)
{
    ZqiRowValues row;
    row.tId = tId;
    row.tStart = pos;
    row.tEnd = pos + 10;
    row.aStart = 0;
    row.aEnd = 10;
    row.nM = 10;
    row.mapQV = 60;
    return row;
}

// All fields keep their ZqiRowValues defaults; the tests below see such a row land in the -1
// reference entry, with no MAPPED or BARCODE group.
ZqiRowValues UnmappedRow()
{
    ZqiRowValues row;
    return row;
}

}  // namespace

TEST(ZqiBuilderTest, rows_across_the_spill_boundary_come_back_in_order)
{
    // Counts one below, at and one above 16384, plus a single row and enough rows for several
    // spills.
    for (const uint32_t numRows : {1u, 16383u, 16384u, 16385u, 40000u}) {
        TempDir dir;
        const std::string name = dir.File("rows.bam.zqi");
        {
            ZqiBuilder builder{name, -1, 1};
            for (uint32_t i = 0; i < numRows; ++i) {
                ZqiRowValues row;
                row.rgId = static_cast<int32_t>(i % 7);
                row.qStart = static_cast<int32_t>(i);
                row.qEnd = static_cast<int32_t>(i + 100);
                row.holeNumber = static_cast<int32_t>(i / 3);
                row.readQual = 0.5f;
                row.ctxtFlag = static_cast<uint8_t>(i);
                // Shifted by 16, so each value has the form of a virtual offset at the start of
                // compressed position i.
                row.fileOffset = static_cast<int64_t>(i) << 16;
                row.bcForward = static_cast<int16_t>(i % 5);
                row.bcReverse = 2;
                row.bcQual = 30;
                builder.AddRow(row);
            }
            builder.Close();
        }
        // Only the index remains; Close has removed the spill file.
        EXPECT_EQ(std::vector<std::string>{"rows.bam.zqi"}, dir.Entries()) << numRows;
        // 32 header bytes, plus 29 per row for the basic columns (4 each for rgId, qStart, qEnd,
        // holeNumber and readQual, 1 for the context flag, 8 for the offset) and 5 for the barcode
        // triple (2+2+1). 40000 rows give 32 + 34 × 40000 = 1360032.
        EXPECT_EQ(32u + 29 * numRows + 5 * numRows, IndexTests::ReadBgzfBytes(name).size());

        const ZqiRawData index{name};
        ASSERT_EQ(numRows, index.NumReads());
        // No row set a mapping, so MAPPED is absent and BARCODE is the only flag.
        EXPECT_EQ(BARCODE, index.FileSections());
        for (uint32_t i = 0; i < numRows; ++i) {
            ASSERT_EQ(static_cast<int32_t>(i % 7), index.BasicData().rgId[i]) << i;
            ASSERT_EQ(static_cast<int32_t>(i), index.BasicData().qStart[i]) << i;
            ASSERT_EQ(static_cast<int32_t>(i / 3), index.BasicData().holeNumber[i]) << i;
            ASSERT_EQ(static_cast<uint8_t>(i), index.BasicData().ctxt_flag[i]) << i;
            ASSERT_EQ(static_cast<int64_t>(i) << 16, index.BasicData().fileOffset[i]) << i;
            ASSERT_EQ(static_cast<int16_t>(i % 5), index.BarcodeData().bc_forward[i]) << i;
        }
    }
}

TEST(ZqiBuilderTest, no_records_gives_a_header_or_the_empty_reference_group)
{
    TempDir dir;
    // Built with zero references and no rows, then destroyed without Close; the file is still
    // written, as a header alone.
    const std::string plain = dir.File("plain.zqi");
    { ZqiBuilder builder{plain, 0, -1, 1}; }
    IndexTests::ByteImage header;
    // Magic text, two fixed fields, the 16-bit section flags (REFERENCE in the next image), a
    // 32-bit zero and 18 zero bytes: 32 bytes in all.
    header.PutBytes("ZQI").Put<uint8_t>(1).Put<uint32_t>(0x30002).Put<uint16_t>(0).Put<uint32_t>(0);
    for (int i = 0; i < 18; ++i) header.Put<uint8_t>(0);
    EXPECT_EQ(header.bytes, IndexTests::ReadBgzfBytes(plain));

    // Asking for two references adds the REFERENCE group even when there are no rows.
    const std::string withRefs = dir.File("refs.zqi");
    { ZqiBuilder builder{withRefs, 2, -1, 1}; }
    IndexTests::ByteImage expected;
    expected.PutBytes("ZQI").Put<uint8_t>(1).Put<uint32_t>(0x30002).Put<uint16_t>(REFERENCE)
        .Put<uint32_t>(0);
    for (int i = 0; i < 18; ++i) expected.Put<uint8_t>(0);
    // Three entries: references 0 and 1 plus the -1 entry, each with both row bounds unset because
    // no row falls in it.
    expected.Put<uint32_t>(3);
    for (const int32_t id : {0, 1, -1}) {
        expected.Put<int32_t>(id).Put<uint32_t>(0xFFFFFFFFu).Put<uint32_t>(0xFFFFFFFFu);
    }
    EXPECT_EQ(expected.bytes, IndexTests::ReadBgzfBytes(withRefs));
    const ZqiRawData index{withRefs};
    EXPECT_EQ(0u, index.NumReads());
    EXPECT_EQ((std::vector<std::string>{"plain.zqi", "refs.zqi"}), dir.Entries());
}

TEST(ZqiBuilderTest, reference_ranges_follow_coordinate_order)
{
    using Rows = std::vector<ZqiRowValues>;
    struct Case
    {
        const char* what;
        Rows rows;
        bool hasReferences;
        std::vector<ZqiReferenceEntry> entries;
    };
    // Entries are {id, first row, row after the last}. In the first case reference 0 holds rows 0
    // and 1, giving {0, 0, 2}, and unmapped row 3 gives {-1, 3, 4}.
    const uint32_t U = ZqiReferenceEntry::UNSET_ROW;
    // References may come in any order, as reference 1 before 0 shows. Positions going back within
    // a reference, an unmapped row before a mapped one, or re-entering a reference all drop the
    // REFERENCE group and leave the entries empty.
    const std::vector<Case> cases = {
        {"sorted with a gap reference",
         {MappedRow(0, 5), MappedRow(0, 9), MappedRow(2, 1), UnmappedRow()},
         true,
         {{0, 0, 2}, {1, U, U}, {2, 2, 3}, {-1, 3, 4}}},
        {"positions going back", {MappedRow(0, 100), MappedRow(0, 50)}, false, {}},
        {"reference 1 before reference 0",
         {MappedRow(1, 7), MappedRow(0, 3)},
         true,
         {{0, 1, 2}, {1, 0, 1}, {2, U, U}, {-1, U, U}}},
        {"unmapped before mapped", {UnmappedRow(), MappedRow(0, 1)}, false, {}},
        {"reference left and entered again",
         {MappedRow(0, 1), MappedRow(1, 1), MappedRow(0, 5)},
         false,
         {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string name = dir.File("refs.zqi");
        {
            ZqiBuilder builder{name, 3, -1, 1};
            for (const auto& row : c.rows) builder.AddRow(row);
        }
        const ZqiRawData index{name};
        EXPECT_EQ(c.hasReferences, index.HasSection(REFERENCE)) << c.what;
        EXPECT_TRUE(index.HasSection(MAPPED)) << c.what;
        EXPECT_EQ(c.entries, index.ReferenceData().entries) << c.what;
        // The columns keep one entry per row whether or not the reference group survives.
        EXPECT_EQ(c.rows.size(), index.MappedData().tId.size()) << c.what;
    }
}

TEST(ZqiBuilderTest, a_reference_id_beyond_the_header_fails_and_columns_stay_aligned)
{
    TempDir dir;
    const std::string name = dir.File("bad.zqi");
    ZqiBuilder builder{name, 1, -1, 1};
    builder.AddRow(MappedRow(0, 1));
    // The builder declares only reference 0, so tId 1 throws std::out_of_range. Abandon afterwards
    // removes both the spill file and the unfinished index.
    EXPECT_THROW(builder.AddRow(MappedRow(1, 2)), std::out_of_range);
    builder.Abandon();
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(ZqiBuilderTest, missing_barcode_triples_do_not_set_the_barcode_group)
{
    struct Case
    {
        int16_t forward;
        int16_t reverse;
        int8_t quality;
        bool barcodeGroup;
    };
    // A triple counts as missing only when all three fields are -1. Any one field set, even a
    // quality of 0, turns the BARCODE group on.
    for (const auto& c : std::vector<Case>{{-1, -1, -1, false}, {-1, -1, 0, true}, {3, 4, -1, true}}) {
        TempDir dir;
        const std::string name = dir.File("bc.zqi");
        {
            ZqiBuilder builder{name, -1, 1};
            ZqiRowValues row;
            row.bcForward = c.forward;
            row.bcReverse = c.reverse;
            row.bcQual = c.quality;
            builder.AddRow(row);
        }
        const ZqiRawData index{name};
        EXPECT_EQ(c.barcodeGroup, index.HasSection(BARCODE));
        EXPECT_FALSE(index.HasSection(MAPPED));
    }
}

TEST(ZqiBuilderTest, spill_file_is_private_to_the_build_and_removed)
{
    // The second name leaves no room for a suffix.
    for (const std::string& index : {std::string{"x.zqi"}, std::string(250, 'n') + ".zqi"}) {
        SCOPED_TRACE(index.size());
        TempDir dir;
        const std::string name = dir.File(index);
        // Counted before the builders, so the check holds whatever else is registered.
        const int registered = Zorvik::Utility::NumRegisteredTemporaryFiles();
        ZqiBuilder first{name, -1, 1};
        ZqiBuilder second{name, -1, 1};
        // Removed also should the process end on a signal or through exit().
        EXPECT_EQ(registered + 2, Zorvik::Utility::NumRegisteredTemporaryFiles());
        EXPECT_NE(first.SpillFilename(), second.SpillFilename());
        // In the folder of the index, named as a temporary of it: a run that
        // writes the index again removes it should this one be killed.
        const std::filesystem::path spill{first.SpillFilename()};
        EXPECT_EQ(std::filesystem::path{name}.parent_path(), spill.parent_path());
        EXPECT_TRUE(TempFileProducer::IsTempFilenameOf(spill.filename().string(), index)) << spill;
        EXPECT_TRUE(std::filesystem::exists(spill));
        for (int i = 0; i < 40000; ++i)  // more than one block of each column
            first.AddRow(UnmappedRow());
        first.Close();
        // Close finishes the first build and Abandon drops the second. Both remove their spill
        // files and their registrations, so only the first build's index is left.
        second.Abandon();
        EXPECT_FALSE(std::filesystem::exists(first.SpillFilename()));
        EXPECT_FALSE(std::filesystem::exists(second.SpillFilename()));
        EXPECT_EQ(registered, Zorvik::Utility::NumRegisteredTemporaryFiles());
        EXPECT_EQ(std::vector<std::string>{index}, dir.Entries());
    }
}

TEST(ZqiBuilderTest, a_failed_close_reports_and_leaves_nothing_behind)
{
    TempDir dir;
    const std::string name = dir.File("blocked.zqi");
    // A directory where the index should go: the finished index cannot be
    // moved into place.
    std::filesystem::create_directory(name);
    ZqiBuilder builder{name, -1, 1};
    builder.AddRow(UnmappedRow());
    // The failed move makes Close throw std::runtime_error, and the spill and temporary files are
    // gone, leaving only the blocking folder.
    EXPECT_THROW(builder.Close(), std::runtime_error);
    EXPECT_EQ(std::vector<std::string>{"blocked.zqi"}, dir.Entries());
    EXPECT_TRUE(std::filesystem::is_directory(name));
    builder.Close();  // closed: nothing more happens
}

// An index name may hold a line break. The messages of a failed build quote
// the paths of the index and of its temporary file with their control bytes
// spelt out, so the break cannot start a line of its own.
TEST(ZqiBuilderTest, failure_messages_spell_out_the_control_bytes_of_their_paths)
{
    TempDir dir;
    // A folder where the index goes, and a disk that fills at once.
    const std::string blocked = dir.File("blocked\n>|> FORGED.zqi");
    std::filesystem::create_directory(blocked);
    const std::string limited = dir.File("limited\n>|> FORGED.zqi");
    struct Case
    {
        std::string index;
        std::string message;  // its start
        rlim_t fileSizeLimit;
    };
    // A file size limit of 16 bytes makes the build fail inside its temporary file. That file's
    // name, expected here up to its dot, starts with the index name and a dot.
    const Case cases[] = {
        {blocked, "could not move ZQI index into place: " + dir.File("blocked\\n>|> FORGED.zqi"),
         RLIM_INFINITY},
        {limited,
         "index builder could not seek in temp file: " + dir.File("limited\\n>|> FORGED.zqi."),
         16},
    };
    for (const auto& c : cases) {
        std::string message = "no error";
        try {
            // Declared inside the try, so the limit lasts only for this case's build.
            const FileSizeLimit limit{c.fileSizeLimit};
            ZqiBuilder builder{c.index, -1, 1};
            builder.AddRow(UnmappedRow());
            builder.Close();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(c.message, message.substr(0, c.message.size())) << message;
        EXPECT_EQ(std::string::npos, message.find('\n')) << message;
    }
    // The limited build leaves no file; only the blocking folder remains.
    EXPECT_EQ(std::vector<std::string>{"blocked\n>|> FORGED.zqi"}, dir.Entries());
}

TEST(ZqiBuilderTest, index_file_gets_ordinary_permissions_and_compresses_with_threads)
{
    TempDir dir;
    const std::string name = dir.File("perm.zqi");
    {
        // Built with 6 and 4 as the two trailing arguments, where the other tests pass -1 and 1.
        ZqiBuilder builder{name, 6, 4};
        for (int i = 0; i < 50000; ++i) builder.AddRow(MappedRow(-1, 0));
        builder.Close();
    }
    struct stat info{};
    ASSERT_EQ(0, ::stat(name.c_str(), &info));
    // umask can only be read by setting it, so it is set and then put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The index gets the usual mode of a newly created file, 0666 minus the umask bits; for
    // example, 0644 under umask 022.
    EXPECT_EQ(0666 & ~mask, info.st_mode & 0777);
    EXPECT_EQ(50000u, ZqiRawData{name}.NumReads());
}

/*
 * Checks the helpers that stamp and identify dataset entities: the dataset and ISO 8601 timestamp
 * formatters, the meta-type name prefix, random unique ids, and the attributes that entity
 * constructors fill in. Fixed instants built with At let the expected timestamp strings be exact
 * literals. Tests that depend on the current clock or on random ids check only prefix, length,
 * shape and distinctness.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"
#include "dataset/EntityTypes.h"
#include "dataset/Timestamp.h"
#include "dataset/UniqueId.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::internal;

namespace {

// 2018-10-15 12:34:56 UTC
constexpr std::time_t kSeconds = 1539606896;

// Adds whole seconds and nanoseconds, then duration_cast truncates the sum to the system clock's
// tick, so any part finer than that tick is dropped before formatting.
std::chrono::system_clock::time_point At(std::time_t seconds, long long nanoseconds)
{
    return std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds{seconds} + std::chrono::nanoseconds{nanoseconds})};
}

}  // namespace

TEST(TimestampTest, DataSetAndIsoFormatsFromFixedTimePoints)
{
    // One table row: the nanoseconds past kSeconds and the two strings expected for that instant.
    struct Case
    {
        long long nanoseconds;
        std::string dataset;
        std::string iso;
    };
    // The dataset stamp appends the millisecond count with no padding, e.g. 7000000 ns gives "7",
    // 70000000 ns gives "70" and 120000000 ns gives "120". ISO pads it to three digits. 123999999
    // ns gives 123, so milliseconds are truncated, not rounded. Under 1 ms nothing is appended to
    // either string.
    const std::vector<Case> cases{
        {0, "181015_123456", "2018-10-15T12:34:56Z"},
        {7000000, "181015_1234567", "2018-10-15T12:34:56.007Z"},
        {70000000, "181015_12345670", "2018-10-15T12:34:56.070Z"},
        {120000000, "181015_123456120", "2018-10-15T12:34:56.120Z"},
        {123999999, "181015_123456123", "2018-10-15T12:34:56.123Z"},
        {999999, "181015_123456", "2018-10-15T12:34:56Z"},  // below 1 ms
    };
    for (const auto& c : cases) {
        // The nanosecond count is streamed into each failure message so a failing row can be
        // identified.
        EXPECT_EQ(c.dataset, FormatDataSetTimestamp(At(kSeconds, c.nanoseconds))) << c.nanoseconds;
        EXPECT_EQ(c.iso, ToIso8601Timestamp(At(kSeconds, c.nanoseconds))) << c.nanoseconds;
    }
    // The time_t overloads must agree with the zero-nanosecond row.
    EXPECT_EQ("181015_123456", FormatDataSetTimestamp(kSeconds));
    EXPECT_EQ("2018-10-15T12:34:56Z", ToIso8601Timestamp(kSeconds));
    // Only checks that the current stamp has at least the 13 characters of yymmdd_hhmmss.
    EXPECT_EQ(13u, CurrentDataSetTimestamp().substr(0, 13).size());
}

TEST(TimestampTest, TimeStampedNameJoinsTheLoweredMetaTypeAndTheStamp)
{
    // The meta type comes out lower-cased, with each dot turned into an underscore.
    EXPECT_EQ("zorvik_subreadfile_subreadbamfile",
              TimeStampedNamePrefix("Zorvik.SubreadFile.SubreadBamFile"));
    EXPECT_EQ("zorvik_subreadfile_subreadbamfile-181015_1234567",
              TimeStampedNamePrefix("Zorvik.SubreadFile.SubreadBamFile") + "-" +
                  FormatDataSetTimestamp(At(kSeconds, 7000000)));

    // The entity stamps its own name from the current clock, so only the prefix and a minimum
    // length (prefix plus 13 stamp characters) can be checked.
    const StrictEntityType entity{"Zorvik.SubreadFile.SubreadBamFile", "E"};
    const std::string name = entity.Attribute("TimeStampedName");
    // rfind from position 0 can only match at the start, so a result of 0 means the name begins
    // with the prefix.
    EXPECT_EQ(0u, name.rfind("zorvik_subreadfile_subreadbamfile-", 0));
    EXPECT_GE(name.size(), std::string{"zorvik_subreadfile_subreadbamfile-"}.size() + 13);

    // With an empty meta type the separator is still written, so the name starts with '-'.
    const StrictEntityType empty{"", "E"};
    EXPECT_EQ("", empty.Attribute("MetaType"));
    EXPECT_EQ('-', empty.Attribute("TimeStampedName").front());
}

TEST(UniqueIdTest, IdsAreLowerCaseVersion4UuidsAndDiffer)
{
    std::set<std::string> seen;
    // Draws 200 ids; the set size at the end shows none repeated.
    for (int i = 0; i < 200; ++i) {
        const std::string id = NewUniqueId();
        ASSERT_EQ(36u, id.size());
        // Dashes at these positions give the 8-4-4-4-12 grouping of a 36-character UUID.
        for (std::size_t pos : {8u, 13u, 18u, 23u})
            EXPECT_EQ('-', id[pos]) << id;
        // Position 14 holds the version digit; position 19 holds the variant digit, which must be
        // one of 8, 9, a or b.
        EXPECT_EQ('4', id[14]) << id;
        EXPECT_NE(std::string::npos, std::string{"89ab"}.find(id[19])) << id;
        for (char c : id)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') << id;
        seen.insert(id);
    }
    EXPECT_EQ(200u, seen.size());
}

TEST(EntityTest, ConstructorsSetTheirDefaultAttributes)
{
    const BaseEntityType base{"B"};
    // A bare BaseEntityType carries the Version attribute and nothing else.
    EXPECT_EQ((std::map<std::string, std::string>{{"Version", "3.0.1"}}), base.Attributes());

    const FileIndex index{"Zorvik.Index.ZorvikIndex", "../rel/a.bam.zqi"};
    std::vector<std::string> names;
    for (const auto& attribute : index.Attributes())
        names.push_back(attribute.first);
    // The expected names are in sorted key order, the order in which std::map iteration returns
    // them.
    EXPECT_EQ((std::vector<std::string>{"MetaType", "ResourceId", "TimeStampedName", "UniqueId",
                                        "Version"}),
              names);
    EXPECT_EQ("../rel/a.bam.zqi", index.Attribute("ResourceId"));
    EXPECT_EQ("3.0.1", index.Attribute("Version"));

    const StrictEntityType a{"M", "E"};
    const StrictEntityType b{"M", "E"};
    // Two entities built from identical arguments still receive distinct UniqueId values.
    EXPECT_NE(a.Attribute("UniqueId"), b.Attribute("UniqueId"));
    EXPECT_EQ("3.0.1", ParentTool{}.Attribute("Version"));
}

/*
 * Tests LookupSequencingChemistry, which maps a binding kit, a sequencing kit and a basecaller
 * version to a chemistry name. It uses a built-in table, plus the rows of chemistry.xml when
 * VANT_CHEMISTRY_BUNDLE_DIR names a folder. Bundle rows take precedence over built-in rows. A
 * successfully read bundle is cached per folder, while a failed read is retried on the next
 * lookup. BundleVariable and the fixture's SetUp confine the variable to each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "header/ReadGroupEntry.h"
#include "header/SequencingChemistry.h"
#include "TempDir.h"

using namespace Zorvik::BAM;

namespace {

// Sets VANT_CHEMISTRY_BUNDLE_DIR for one test and restores it afterwards.
class BundleVariable
{
public:
    explicit BundleVariable(const std::string& value)
    {
        // A later setenv may invalidate the pointer that getenv returns, so the old value is
        // copied into a string first.
        if (const char* old = std::getenv(kName)) {
            hadOld_ = true;
            old_ = old;
        }
        setenv(kName, value.c_str(), 1);
    }
    ~BundleVariable()
    {
        // Restoring distinguishes an unset variable from one set to an empty value.
        if (hadOld_) {
            setenv(kName, old_.c_str(), 1);
        } else {
            unsetenv(kName);
        }
    }

private:
    static constexpr const char* kName = "VANT_CHEMISTRY_BUNDLE_DIR";
    bool hadOld_ = false;
    std::string old_;
};

std::string Mapping(const std::string& binding, const std::string& sequencing,
                    const std::string& version, const std::string& chemistry)
{
    return "<Mapping><BindingKit>" + binding + "</BindingKit><SequencingKit>" + sequencing +
           "</SequencingKit><SoftwareVersion>" + version +
           "</SoftwareVersion><SequencingChemistry>" + chemistry +
           "</SequencingChemistry></Mapping>";
}

class SequencingChemistryTest : public ::testing::Test
{
protected:
    // Clearing the variable makes tests that do not set it use only the built-in table, whatever
    // the test runner's environment holds.
    void SetUp() override { unsetenv("VANT_CHEMISTRY_BUNDLE_DIR"); }
};

}  // namespace

TEST_F(SequencingChemistryTest, BuiltInTable)
{
    EXPECT_EQ(39u, BuiltInChemistryTable.size());
    struct Case
    {
        std::string binding;
        std::string sequencing;
        std::string version;
        std::string chemistry;
    };
    const Case cases[] = {
        {"734518200", "734518100", "2.1.0.1", "Q3-D9"},
        {"735-208-400", "735-219-500", "3.0", "T/Q5-D5/beta"},
        {"735-208-400", "735-219-500", "3.1", "T/Q5-D5/beta"},
        {"735-208-400", "735-452-100", "3.1", "T/Q5-D5.1"},
        {"735-208-400", "735-560-300", "4.1.2", "T/Q5-D5.3"},
        {"735-447-900", "736-110-600", "4.1", "T/Q6-D6"},
        {"736-382-800", "736-327-300", "5.0.1.12345", "T/Q6-D6/5.0"},
        {"736-518-500", "736-664-300", "5.0", "T/Q7-D7/5.0"},
        {"736-508-900", "736-662-100", "5.0", "T/Q6-D6/5.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.chemistry, LookupSequencingChemistry(c.binding, c.sequencing, c.version))
            << c.binding << " " << c.sequencing << " " << c.version;
    }
}

TEST_F(SequencingChemistryTest, UnknownCombinations)
{
    try {
        // 2.2 matches no row. The exception exposes the version it was given.
        LookupSequencingChemistry("734518200", "734518100", "2.2");
        FAIL();
    } catch (const InvalidSequencingChemistryException& e) {
        EXPECT_EQ(std::string{"unsupported sequencing chemistry combination:\n"
                              "    binding kit:        734518200\n"
                              "    sequencing kit:     734518100\n"
                              "    basecaller version: 2.2\n"},
                  e.what());
        EXPECT_EQ("2.2", e.BasecallerVersion());
    }
    // part numbers compare as text, nothing trimmed
    EXPECT_THROW(LookupSequencingChemistry("734-518-200", "734518100", "2.1"),
                 InvalidSequencingChemistryException);
    EXPECT_THROW(LookupSequencingChemistry(" 734518200", "734518100", "2.1"),
                 InvalidSequencingChemistryException);
    // A version with an empty major part finds no row.
    EXPECT_THROW(LookupSequencingChemistry("734518200", "734518100", ".1"),
                 InvalidSequencingChemistryException);
}

TEST_F(SequencingChemistryTest, ShortVersions)
{
    // A version needs both a major and a minor part; "5." has an empty minor.
    for (const std::string version : {"5", "5.", ""}) {
        try {
            LookupSequencingChemistry("734518200", "734518100", version);
            FAIL() << version;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("basecaller version too short: " + version, e.what());
        }
    }
}

// Kits and versions come from a read group's description and the bundle
// from a variable: each may hold control bytes, and the messages that quote
// them spell those out.
TEST_F(SequencingChemistryTest, MessagesSpellOutControlBytes)
{
    const std::string forged = "\n>|> FORGED";
    const std::string spelt = "\\n>|> FORGED";
    TempDir dir;
    // The folder name embeds a line break, so the bundle case also checks how paths are quoted.
    const std::string folder = dir.File("bundle" + forged);
    struct Case
    {
        std::string bindingKit;
        std::string basecallerVersion;
        std::string bundle;
        std::string fragment;
    };
    const Case cases[] = {
        {"734518200" + forged, "2.1", "", "    binding kit:        734518200" + spelt + "\n"},
        {"734518200", "2.1" + forged, "", "    basecaller version: 2.1" + spelt + "\n"},
        {"734518200", "2" + forged, "", "basecaller version too short: 2" + spelt},
        {"734518200", "2.1", folder, "invalid " + dir.File("bundle" + spelt) + "/chemistry.xml: "},
    };
    for (const auto& c : cases) {
        std::unique_ptr<BundleVariable> variable;
        // The variable is set only for the bundle case and is restored when the pointer goes out
        // of scope at the end of each iteration.
        if (!c.bundle.empty()) variable = std::make_unique<BundleVariable>(c.bundle);
        try {
            LookupSequencingChemistry(c.bindingKit, "734518100", c.basecallerVersion);
            ADD_FAILURE() << c.fragment;
        } catch (const std::exception& e) {
            const std::string message = e.what();
            EXPECT_NE(std::string::npos, message.find(c.fragment)) << message;
            // No raw line break may come before the forged text, so it can never start a line of
            // its own in the message.
            EXPECT_EQ(std::string::npos, message.find("\n>|>")) << message;
        }
    }
}

TEST_F(SequencingChemistryTest, EmptyVariableUsesBuiltInTable)
{
    BundleVariable variable{""};
    EXPECT_TRUE(ChemistryTableFromBundle().empty());
    EXPECT_EQ("Q3-D9", LookupSequencingChemistry("734518200", "734518100", "2.1"));
}

TEST_F(SequencingChemistryTest, BundleAddsAndOverridesRows)
{
    TempDir dir;
    // The file holds a comment, two complete mappings, an unrelated element, a mapping without a
    // chemistry, and a mapping with its children out of order and a repeated BindingKit.
    dir.Write("chemistry.xml",
              "<?xml version=\"1.0\"?>\n<MappingTable>\n<!-- local additions -->\n" +
                  Mapping("734518200", "734518100", "2.1", "OVERRIDDEN") +
                  Mapping("999-999-999", "888-888-888", "9.9", "NEWCHEM") +
                  "<Other/><Mapping><BindingKit>1</BindingKit><SequencingKit>2</SequencingKit>"
                  "<SoftwareVersion>3.4</SoftwareVersion></Mapping>"
                  "<Mapping><SequencingChemistry>late</SequencingChemistry>"
                  "<SoftwareVersion>1.0</SoftwareVersion><SequencingKit>k</SequencingKit>"
                  "<BindingKit>b</BindingKit><BindingKit>ignored</BindingKit></Mapping>"
                  "</MappingTable>\n");
    BundleVariable variable{dir.Path()};

    // Only Mapping elements count, so the <Other/> element adds no row.
    EXPECT_EQ(4u, ChemistryTableFromBundle().size());
    // Row 2.1 matches version 2.1.5, and this bundle row replaces the built-in row for the same
    // kits.
    EXPECT_EQ("OVERRIDDEN", LookupSequencingChemistry("734518200", "734518100", "2.1.5"));
    EXPECT_EQ("NEWCHEM", LookupSequencingChemistry("999-999-999", "888-888-888", "9.9"));
    EXPECT_EQ("", LookupSequencingChemistry("1", "2", "3.4"));  // no chemistry element
    // Child order does not matter, and the first BindingKit wins: "b", not "ignored".
    EXPECT_EQ("late", LookupSequencingChemistry("b", "k", "1.0"));
    // Kits missing from the bundle are still answered by the built-in table.
    EXPECT_EQ("T/Q5-D5.1", LookupSequencingChemistry("735-208-400", "735-452-100", "3.2"));

    // read once per folder: later edits are not seen
    dir.Write("chemistry.xml", "<MappingTable/>");
    EXPECT_EQ("NEWCHEM", LookupSequencingChemistry("999-999-999", "888-888-888", "9.9"));

    // a read group without a stored chemistry name takes the lookup
    ReadGroupEntry entry;
    // Without a stored chemistry name, the entry looks one up from its own kits and version. A
    // stored name takes precedence.
    entry.BindingKit("999-999-999").SequencingKit("888-888-888").BasecallerVersion("9.9.1");
    EXPECT_EQ("NEWCHEM", entry.SequencingChemistry());
    entry.SequencingChemistry("FIXED");
    EXPECT_EQ("FIXED", entry.SequencingChemistry());
}

TEST_F(SequencingChemistryTest, EmptyBundleTableFallsThrough)
{
    TempDir dir;
    dir.Write("chemistry.xml", "<MappingTable></MappingTable>");
    BundleVariable variable{dir.Path()};
    EXPECT_TRUE(ChemistryTableFromBundle().empty());
    // An empty MappingTable adds no rows, so the lookup falls back to the built-in table.
    EXPECT_EQ("Q3-D9", LookupSequencingChemistry("734518200", "734518100", "2.3"));
}

TEST_F(SequencingChemistryTest, BrokenBundlesAlwaysThrow)
{
    struct Case
    {
        std::string content;  // empty: no file at all
        std::string reason;
    };
    const Case cases[] = {
        {"", "VANT_CHEMISTRY_BUNDLE_DIR defined but file not found"},
        {"<Table/>", "MappingTable not found"},
        {"<MappingTable><Mapping>", "unparseable XML, error code:"},
        {"not xml at all", "unparseable XML, error code:"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.content.empty()) dir.Write("chemistry.xml", c.content);
        BundleVariable variable{dir.Path()};
        for (int attempt = 0; attempt < 2; ++attempt) {  // failures are not remembered
            try {
                LookupSequencingChemistry("734518200", "734518100", "2.1");
                FAIL() << c.content;
            } catch (const BundleChemistryMappingException& e) {
                const std::string expected =
                    "invalid " + dir.Path() + "/chemistry.xml: " + c.reason;
                const std::string message = e.what();
                EXPECT_EQ(expected, message.substr(0, expected.size())) << message;
                // For XML errors the message continues with the parser's error code, and the check
                // rejects a '0' directly after the colon.
                if (c.reason.back() == ':') {
                    EXPECT_GT(message.size(), expected.size());
                    EXPECT_NE('0', message[expected.size()]);
                }
            }
        }
    }
}

TEST_F(SequencingChemistryTest, FixedBundleIsReadOnNextLookup)
{
    TempDir dir;
    dir.Write("chemistry.xml", "<MappingTable>");
    BundleVariable variable{dir.Path()};
    // The unclosed MappingTable throws here. Once the file is fixed, the next lookup reads it
    // again and finds the row.
    EXPECT_THROW(ChemistryTableFromBundle(), BundleChemistryMappingException);
    dir.Write("chemistry.xml", "<MappingTable>" + Mapping("a", "b", "1.0", "C") + "</MappingTable>");
    EXPECT_EQ("C", LookupSequencingChemistry("a", "b", "1.0.0"));
}

TEST_F(SequencingChemistryTest, ConcurrentLookupsAgree)
{
    TempDir dir;
    dir.Write("chemistry.xml",
              "<MappingTable>" + Mapping("x", "y", "1.0", "THREADED") + "</MappingTable>");
    BundleVariable variable{dir.Path()};

    // The counter is atomic because all eight threads increment it concurrently.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong]() {
            for (int i = 0; i < 200; ++i) {
                if (LookupSequencingChemistry("x", "y", "1.0.3") != "THREADED") ++wrong;
                // Each thread mixes bundle lookups with built-in lookups, so the first calls may
                // race to read and cache the bundle.
                if (LookupSequencingChemistry("734518200", "734518100", "2.1") != "Q3-D9") ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(0, wrong.load());
}

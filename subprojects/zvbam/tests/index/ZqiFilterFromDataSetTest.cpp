/*
 * Checks how dataset XML filters become ZqiFilter trees and how those trees drive queries over the
 * mapped fixture. ZqiFilter::FromDataSetProperty turns each Property element (name, operator,
 * value, plus optional Modulo and Hash attributes) into a filter, which is applied row by row to
 * the fixture's index. Failures must throw runtime_error with a message that repeats the
 * property's attributes, ends with a reason line and spells out control bytes.
 * ZqiFilter::FromDataSet joins the properties of one Filter as an intersection and several Filters
 * as a union, and ZqiFilterQuery reads the matching records. The last test merges the indexes of
 * two files through a DataSet.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "IndexTestUtils.h"
#include "dataset/DataSet.h"
#include "dataset/Filter.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterQuery.h"
#include "io/BamFile.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

// Movie names of the fixture's reads, as used in the row table below.
const std::string M1 = "movieF";
const std::string M2 = "movieP";

// The mapped fixture, indexed, inside a dataset XML saved in the temp folder
// (so that relative paths resolve against that folder).
struct Fixture
{
    // The index is built before the XML is saved. Load reads the saved XML back on every call, so
    // each test sees the dataset as it resolves from that folder.
    Fixture()
    {
        bam = IndexTests::FixtureBam(dir, "mapped");
        ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
        DataSet{bam}.Save(dir.File("mapped.xml"));
    }
    DataSet Load() const { return DataSet{dir.File("mapped.xml")}; }

    // Holds the BAM, its index, mapped.xml and any files a test adds.
    TempDir dir;
    std::string bam;
};

// Takes the operator before the value, while the Property constructor takes the value before the
// operator. Extra attributes such as Modulo and Hash are then set by name.
Property MakeProperty(const std::string& name, const std::string& op, const std::string& value,
                      const std::map<std::string, std::string>& extra = {})
{
    Property property{name, value, op};
    for (const auto& attribute : extra) property.Attribute(attribute.first, attribute.second);
    return property;
}

// Returns the row indices the filter accepts, asking it once per row in order.
std::vector<int> Accepted(const ZqiFilter& filter, const ZqiRawData& index)
{
    std::vector<int> rows;
    for (uint32_t r = 0; r < index.NumReads(); ++r) {
        if (filter.Accepts(index, r)) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

// Returns only the reason line of the wrapped message. If the marker is absent it returns
// "(unwrapped) " plus the whole message, and if nothing was thrown it returns "(built)", so each
// case shows which of the three happened.
std::string Reason(const Property& property, const DataSet& dataset)
{
    try {
        ZqiFilter::FromDataSetProperty(property, dataset);
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        const std::string marker = "  reason:   ";
        const auto at = message.find(marker);
        if (at == std::string::npos) return "(unwrapped) " + message;
        // The length drops the final character, the line feed that ends the message, so "  reason:
        // X.\n" gives "X.".
        return message.substr(at + marker.size(), message.size() - at - marker.size() - 1);
    }
    return "(built)";
}

}  // namespace

// Rows of the mapped fixture:
//  0 M1/100/0_50   chr1 10-52  rq .8  cx 3  bc 0,1 q30  identity .96
//  1 M1/100/60_110 chr1 20-70  rq .8  cx 5  bc 0,1 q30  identity 1
//  2 M2/200/0_40   chr1 100-140 rq .95 cx 16 bc 2,3 q50 identity .975
//  3 M2/300/0_30   chr3 4-32   rq .99 cx 32 no barcodes identity .933
//  4 M1/400/0_20   unmapped    rq .7  cx 0  bc 5,5 q10  identity 1
TEST(ZqiFilterFromDataSetTest, every_property_and_operator)
{
    const Fixture fixture;
    const DataSet dataset = fixture.Load();
    const ZqiRawData index{fixture.bam + ".zqi"};
    struct Case
    {
        Property property;
        std::vector<int> rows;
    };
    // Names match in any case (QS, Zm) and have aliases. Operators may be symbols, words or XML
    // escapes, and lists may be written in [], () or {}. Row 4 is unmapped, so its unset
    // coordinates sort above every real one: "ae >= 47" and "te > 100" include it, and "aend < -1"
    // leaves only it out. A single barcode value must match both ends (row 4 has 5,5). With Hash
    // UInt32Cast the hole number is taken modulo: 100, 100 and 400 leave 1 mod 3, and every hole
    // leaves 0 mod 100.
    const std::vector<Case> cases = {
        {MakeProperty("ae", ">=", "47"), {0, 1, 4}},
        {MakeProperty("aend", "<", "-1"), {0, 1, 2, 3}},
        {MakeProperty("alignedlength", "==", "42"), {0}},
        {MakeProperty("alignedlength", "eq", "50"), {1}},
        {MakeProperty("as", "&gt;", "0"), {0, 1, 4}},
        {MakeProperty("astart", "gt", "4"), {0, 1, 4}},
        {MakeProperty("readstart", "lte", "5"), {0, 2, 3}},
        {MakeProperty("bc", "==", "5"), {4}},
        {MakeProperty("bc", "!=", "5"), {0, 1, 2, 3}},
        {MakeProperty("barcode", "==", "[0,1]"), {0, 1}},
        {MakeProperty("bcf", "=", "2"), {2}},
        {MakeProperty("bcf", "=", "[2]"), {2}},
        {MakeProperty("bcf", "in", "(0, 5)"), {0, 1, 4}},
        {MakeProperty("bcf", "!=", "[0,2]"), {3, 4}},
        {MakeProperty("bq", "gte", "30"), {0, 1, 2, 3}},
        {MakeProperty("bcq", "<", "30"), {4}},
        {MakeProperty("bcr", ">", "1"), {2, 4}},
        {MakeProperty("bcr", "not_in", "{1,3}"), {3, 4}},
        {MakeProperty("accuracy", ">=", "0.97"), {1, 2, 4}},
        {MakeProperty("identity", "&lt;", "0.95"), {3}},
        {MakeProperty("cx", "&", "ADAPTER_BEFORE"), {0, 1}},
        {MakeProperty("cx", "~", "ADAPTER_AFTER | BARCODE_BEFORE"), {2, 3, 4}},
        {MakeProperty("cx", "&", "3|ADAPTER_AFTER"), {0, 1}},
        {MakeProperty("cx", "==", "16"), {2}},
        {MakeProperty("cx", "!=", "NO_LOCAL_CONTEXT"), {0, 1, 2, 3}},
        {MakeProperty("movie", "==", M2), {2, 3}},
        {MakeProperty("movie", "!=", "[" + M1 + "]"), {2, 3}},
        {MakeProperty("movie", "not_in", "[" + M1 + "," + M2 + "]"), {}},
        {MakeProperty("movie", "in", "[" + M1 + ",other]"), {0, 1, 4}},
        {MakeProperty("qid", "==", "65474302"), {2, 3}},
        {MakeProperty("qid", "!=", "[-1372346052,1]"), {2, 3}},
        {MakeProperty("qe", ">", "40"), {0, 1}},
        {MakeProperty("qend", "<=", "30"), {3, 4}},
        {MakeProperty("qe", "lt", "40"), {3, 4}},
        {MakeProperty("length", "==", "50"), {0, 1}},
        {MakeProperty("querylength", "<", "40"), {3, 4}},
        {MakeProperty("qname", "==", M1 + "/100/60_110"), {1}},
        {MakeProperty("qname", "!=", "[" + M1 + "/100/0_50," + M2 + "/300/0_30]"), {1, 2, 4}},
        {MakeProperty("qs", ">", "0"), {1}},
        {MakeProperty("QS", "==", "0"), {0, 2, 3, 4}},
        {MakeProperty("qstart", "ne", "60"), {0, 2, 3, 4}},
        {MakeProperty("qs", "&gt;=", "60"), {1}},
        {MakeProperty("rq", ">=", "0.95"), {2, 3}},
        {MakeProperty("rq", "==", "1.5"), {}},
        {MakeProperty("te", ">", "100"), {2, 4}},
        {MakeProperty("tend", "<", "60"), {0, 3}},
        {MakeProperty("rname", "==", "chr3"), {3}},
        {MakeProperty("rname", "!=", "[chr1,chr3]"), {4}},
        {MakeProperty("ts", "<", "20"), {0, 3}},
        {MakeProperty("tstart", "<=", "20"), {0, 1, 3}},
        {MakeProperty("ts", "&lt;=", "10"), {0, 3}},
        {MakeProperty("pos", ">=", "100"), {2, 4}},
        {MakeProperty("zm", "==", "100"), {0, 1}},
        {MakeProperty("zmw", "!=", "[100,200]"), {3, 4}},
        {MakeProperty("zm", "in", "[300,400]"), {3, 4}},
        {MakeProperty("zm", "==", "[1,2,3]"), {}},
        {MakeProperty("Zm", "==", "200", {{"Modulo", "3"}}), {2}},
        {MakeProperty("zm", "", "1", {{"Modulo", "3"}, {"Hash", "UInt32Cast"}}), {0, 1, 4}},
        {MakeProperty("zm", "", "0", {{"Modulo", "100"}, {"Hash", "uint32cast"}}), {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const auto& a = c.property;
        const std::string what = a.Attribute("Name") + " " + a.Attribute("Operator") + " " +
                                 a.Attribute("Value");
        const ZqiFilter filter = ZqiFilter::FromDataSetProperty(c.property, dataset);
        // FromDataSetProperty wraps the single leaf in a composite, so every case yields exactly
        // one child.
        EXPECT_EQ(1u, filter.NumChildren()) << what;
        EXPECT_EQ(c.rows, Accepted(filter, index)) << what;
    }
}

TEST(ZqiFilterFromDataSetTest, failures_are_wrapped_with_the_property)
{
    const Fixture fixture;
    const DataSet dataset = fixture.Load();
    Property noOperator = MakeProperty("zm", "", "5");
    // The Operator attribute is removed rather than left empty. The reason then begins with the
    // empty operator text, hence the leading space in the expected message.
    noOperator.Attributes().erase("Operator");
    // Each pair is a property and its exact reason line. Values beyond the 16-bit barcode columns
    // overflow (70000 above the range, -40000 below it). A value the standard string conversions
    // cannot read gives the conversion's own message. Empty values, and list values with ordering
    // operators, are refused per property, and Modulo without a Hash is refused too.
    const std::vector<std::pair<Property, std::string>> cases = {
        {noOperator, " is not a valid comparison operator."},
        {MakeProperty("zm", "", "3", {{"Modulo", "10"}}), "Modulo filter not supported on property: "},
        {MakeProperty("zm", "", "3", {{"Modulo", "10"}, {"Hash", "Md5"}}), "unsuppoerted hash type: Md5"},
        {MakeProperty("zm", "", "0", {{"Modulo", "0"}, {"Hash", "uint32cast"}}),
         "Modulo must be a positive number, not 0"},
        {MakeProperty("bc", "==", "1,2,3"), "only 2 barcode values expected"},
        {MakeProperty("bc", "==", "70000"), "bad numeric conversion: positive overflow"},
        {MakeProperty("bcf", "==", "-40000"), "bad numeric conversion: negative overflow"},
        {MakeProperty("aend", "==", "[10]"), "stoul"},
        {MakeProperty("qs", "==", "x"), "stoi"},
        {MakeProperty("rq", "==", "high"), "stof"},
        {MakeProperty("zm", "==", ""), "empty value for ZMW filter property"},
        {MakeProperty("movie", "==", ""), "empty value for movie property"},
        {MakeProperty("rname", "==", ""), "empty value for reference name property"},
        {MakeProperty("zm", "<", "[1,2]"), "unsupported compare type on ZMW property"},
        {MakeProperty("zmw", ">=", "[1,2]"), "unsupported compare type on ZMW property"},
        {MakeProperty("bcf", "<", "[1,2]"), "unsupported compare type on barcode_forward property"},
        {MakeProperty("bcr", "&", "[1,2]"), "unsupported compare type on barcode_reverse property"},
        {MakeProperty("movie", "<", "[a,b]"), "unsupported compare type on movie property"},
        {MakeProperty("qid", "<", "[1,2]"), "unsupported compare type on qid property"},
        {MakeProperty("qname", "<", "[a/1/ccs,b/2/ccs]"), "unsupported compare type on query name property"},
        {MakeProperty("qname_file", "<", "names.txt"), "unsupported compare type on query name property"},
        {MakeProperty("rname", "<", "[a,b]"), "unsupported compare type on reference name property"},
        {MakeProperty("rname", "<", "chr1"),
         "Compare type: Compare::LESS_THAN not supported for ZqiReferenceNameFilter (use one of "
         "Compare::EQUAL or Compare::NOT_EQUAL)."},
        {MakeProperty("qid", "<", "5"),
         "Unsupported compare type for this property. Read group filter can only compare EQUAL "
         "or NOT_EQUAL"},
        {MakeProperty("qname", "==", "m1/100"),
         "ZqiQueryNameFilter error: requested QNAME (m1/100) is not a valid Zorvik BAM QNAME. "
         "See spec for details"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, Reason(c.first, dataset)) << c.first.Attribute("Name");
    }
    // Names outside the table and flag names in the wrong case fail too,
    // saying which name is unknown.
    EXPECT_EQ("unknown filter property \"nope\"", Reason(MakeProperty("nope", "==", "1"), dataset));
    EXPECT_EQ("unknown local context flag \"adapter_before\"",
              Reason(MakeProperty("cx", "&", "adapter_before"), dataset));

    // The full message is a fixed first line followed by Name, Value and Operator as given (Name
    // keeps its case, "Qs"), then the reason. Each of these lines is indented and ends with a line
    // feed.
    try {
        ZqiFilter::FromDataSetProperty(MakeProperty("Qs", ">>", "1"), dataset);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            "error: could not create filter from XML Property element:\n"
            "  Name:     Qs\n"
            "  Value:    1\n"
            "  Operator: >>\n"
            "  reason:   >> is not a valid comparison operator.\n",
            std::string{e.what()});
    }
}

// The attributes of a dataset's filter may hold control bytes (an XML file
// may spell a line feed as "&#10;"). The message quotes each attribute, and
// the reason each value it names, with them spelt out: a line break of a
// value cannot start a line of the message.
TEST(ZqiFilterFromDataSetTest, failures_spell_out_the_control_bytes_of_the_property)
{
    const Fixture fixture;
    const DataSet dataset = fixture.Load();
    // forged starts with a line feed, so left raw it would begin a new message line that looks
    // like the output's own. spelt is the expected text, with the line feed written as a backslash
    // and n.
    const std::string forged = "\n>|> FORGED";
    const std::string spelt = "\\n>|> FORGED";
    const std::vector<std::pair<Property, std::string>> cases = {
        {MakeProperty("qname", "==", "m/1" + forged),
         "  Value:    m/1" + spelt + "\n  Operator: ==\n"
         "  reason:   ZqiQueryNameFilter error: requested QNAME (m/1" + spelt + ")"},
        {MakeProperty("qname", "==", "m/1/2/ccs" + forged),
         "requested QNAME (m/1/2/ccs" + spelt + ") is not valid for Zorvik CCS reads"},
        {MakeProperty("zm", "==" + forged, "1"),
         "  Operator: ==" + spelt + "\n  reason:   ==" + spelt + " is not a valid comparison"},
        {MakeProperty("nope" + forged, "==", "1"),
         "  Name:     nope" + spelt + "\n  Value:    1\n  Operator: ==\n"
         "  reason:   unknown filter property \"nope" + spelt + "\""},
        // flags are split at "|"
        {MakeProperty("cx", "&", "ADAPTER_BEFORE|x\nFORGED"),
         "unknown local context flag \"x\\nFORGED\""},
        {MakeProperty("zm", "==", "3", {{"Modulo", "10"}, {"Hash", "Md5" + forged}}),
         "unsuppoerted hash type: Md5" + spelt},
    };
    for (const auto& c : cases) {
        const std::string message =
            ErrorOf([&] { ZqiFilter::FromDataSetProperty(c.first, dataset); });
        // Each expected fragment may sit anywhere in the message.
        EXPECT_NE(std::string::npos, message.find(c.second)) << message;
        // A raw line feed directly before ">|>" would mean a value broke a line of the message.
        EXPECT_EQ(std::string::npos, message.find("\n>|>")) << message;
    }
}

TEST(ZqiFilterFromDataSetTest, query_name_files_resolve_against_the_dataset_folder)
{
    const Fixture fixture;
    const DataSet dataset = fixture.Load();
    const ZqiRawData index{fixture.bam + ".zqi"};
    {
        std::ofstream names{fixture.dir.File("names.txt")};
        names << M1 << "/100/60_110\n" << M2 << "/300/0_30";  // no final newline
    }
    // A qname value that names a file in the dataset's folder is read as a list of names, one per
    // line, even without a final line feed. With == it selects rows 1 and 3.
    EXPECT_EQ((std::vector<int>{1, 3}),
              Accepted(ZqiFilter::FromDataSetProperty(MakeProperty("qname", "==", "names.txt"), dataset), index));
    // qname_file with != gives the complement: rows 0, 2 and 4.
    EXPECT_EQ((std::vector<int>{0, 2, 4}),
              Accepted(ZqiFilter::FromDataSetProperty(MakeProperty("qname_file", "!=", "names.txt"), dataset), index));

    // Only regular, readable files are name lists.
    std::filesystem::create_directory(fixture.dir.File("folder"));
    // A missing list file is named in the reason.
    EXPECT_NE(std::string::npos,
              Reason(MakeProperty("qname_file", "==", "missing.txt"), dataset).find("missing.txt"));
    // A folder given as qname_file is refused for not being a regular file.
    EXPECT_NE(std::string::npos,
              Reason(MakeProperty("qname_file", "==", "folder"), dataset).find("regular file"));
    // A qname naming a folder is a read name, and this one is malformed.
    EXPECT_NE(std::string::npos,
              Reason(MakeProperty("qname", "==", "folder"), dataset).find("QNAME (folder)"));
}

TEST(ZqiFilterFromDataSetTest, filters_form_a_union_of_intersections_and_drive_the_query)
{
    const Fixture fixture;
    DataSet dataset = fixture.Load();
    EXPECT_FALSE(dataset.Base().HasChild("Filters"));
    // FromDataSet on a dataset without a Filters element returns an empty filter, but it adds an
    // empty Filters element to the dataset, as the next check shows.
    EXPECT_TRUE(ZqiFilter::FromDataSet(dataset).IsEmpty());
    EXPECT_TRUE(dataset.Base().HasChild("Filters"));  // gained an empty element

    Filter accurate;
    accurate.Properties().Add(MakeProperty("rq", ">=", "0.99"));
    Filter molecule;
    molecule.Properties().Add(MakeProperty("movie", "==", M1));
    molecule.Properties().Add(MakeProperty("zm", "==", "100"));
    Filter everything;  // a filter without properties accepts every record
    dataset.Filters().Add(accurate);
    dataset.Filters().Add(molecule);

    // Properties within one Filter are intersected and the Filters are united. Here rq >= 0.99
    // matches row 3, and movieF with hole 100 matches rows 0 and 1.
    const ZqiFilter filter = ZqiFilter::FromDataSet(dataset);
    EXPECT_EQ(ZqiFilter::UNION, filter.Kind());
    EXPECT_EQ(2u, filter.NumChildren());
    ZqiFilterQuery query{filter, dataset};
    std::vector<std::string> names;
    BamRecord record;
    while (query.GetNext(record)) names.push_back(record.FullName());
    // Records come back in file order: rows 0, 1 and 3.
    EXPECT_EQ((std::vector<std::string>{M1 + "/100/0_50", M1 + "/100/60_110", M2 + "/300/0_30"}),
              names);

    // A Filter without properties accepts every record, so adding it makes the union take all 5.
    // This query builds its filter from the dataset itself.
    dataset.Filters().Add(everything);
    ZqiFilterQuery all{dataset};
    EXPECT_EQ(5u, all.NumReads());
}

TEST(ZqiFilterFromDataSetTest, merged_index_over_a_dataset)
{
    TempDir dir;
    const std::string a = IndexTests::FixtureBam(dir, "ccs");
    const std::string b = IndexTests::FixtureBam(dir, "subreads");
    ZqiFile::CreateForBam(BamFile{a}, -1, 1);
    ZqiFile::CreateForBam(BamFile{b}, -1, 1);
    // The merged index joins both files' indexes in dataset order: 3 ccs records, then 5 subreads,
    // 8 in all.
    const ZqiRawData merged{DataSet{std::vector<std::string>{a, b}}};
    EXPECT_EQ(8u, merged.NumReads());
    EXPECT_EQ(MAPPED | BARCODE, merged.FileSections());
    // fileNumber gives each row's file: 0 for the ccs BAM and 1 for the subreads.
    EXPECT_EQ((std::vector<int16_t>{0, 0, 0, 1, 1, 1, 1, 1}), merged.BasicData().fileNumber);
    // Groups a file lacks are filled with the values of records without data.
    EXPECT_EQ(std::vector<int32_t>(8, -1), merged.MappedData().tId);
    // The no-data values are -1 for tId, 0xFFFFFFFF for alignment ends and 255 for mapQV.
    EXPECT_EQ(std::vector<uint32_t>(8, 0xFFFFFFFFu), merged.MappedData().aEnd);
    EXPECT_EQ(std::vector<uint8_t>(8, 255), merged.MappedData().mapQV);
    // Rows 0 to 2 come from the ccs BAM, which has no barcode section, so they hold -1. The
    // subreads rows keep their own values, -1 included.
    EXPECT_EQ((std::vector<int16_t>{-1, -1, -1, 3, 3, 3, -1, -1}), merged.BarcodeData().bc_forward);
    EXPECT_EQ((std::vector<int8_t>{-1, -1, -1, 40, 40, 45, -1, -1}), merged.BarcodeData().bc_qual);
    // Neither input has references, and a merged index has no single file name.
    EXPECT_TRUE(merged.ReferenceData().entries.empty());
    EXPECT_TRUE(merged.Filename().empty());
}

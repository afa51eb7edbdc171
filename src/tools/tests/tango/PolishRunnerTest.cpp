// The polish tool run as a user runs it: the whole example pipeline, the
// outputs and their agreement with each other and with the generator's
// truth, thread counts, and every way a run is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "TextLines.h"
#include "TranscriptAccuracy.h"
#include "index/ZqiFile.h"
#include "io/BamFile.h"
#include "tests/RunTavrin3.h"

using testing::HasSubstr;
using testing::Not;
using Zorvik::tests::FilesIn;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;

namespace {

// kSmall ends in '/', so example file names are appended to it directly. Both paths and the
// samtools binary come from build-time macros.
const std::string kSmall = TAVRIN_SOURCE_DIR "/examples/small/";
const std::string kSubreads = kSmall + "subreads.subreadset.xml";
const std::string kSamtools = SAMTOOLS_EXECUTABLE;

// The arguments are pasted after the executable into one command line, and the command's output is
// returned as text.
std::string Samtools(const std::string& args) { return CommandOutput(kSamtools + " " + args); }

// One SAM line kept as text: QNAME, SEQ, QUAL and the optional tags by name.
struct Record
{
    std::string Name;
    std::string Bases;
    std::string Qualities;
    std::map<std::string, std::string> Tags;  // "rq" -> "0.99", without the type
};

// Standard error of samtools view is discarded, and each line is split on tabs. fields.at throws
// for a line with fewer than 11 fields. An optional field reads TAG:TYPE:VALUE, so substr(0, 2) is
// the tag and substr(5) the value; for example, rq:f:0.99 stores rq -> 0.99. A repeated tag keeps
// its last value.
std::vector<Record> Records(const std::string& bam)
{
    std::vector<Record> records;
    for (const auto& line : Lines(CommandOutput(kSamtools + " view " + bam + " 2>/dev/null"))) {
        std::vector<std::string> fields;
        std::istringstream in{line};
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        Record record{fields.at(0), fields.at(9), fields.at(10), {}};
        for (size_t i = 11; i < fields.size(); ++i)
            record.Tags[fields[i].substr(0, 2)] = fields[i].substr(5);
        records.push_back(record);
    }
    return records;
}

// FASTA or FASTQ entries of a gzip file: header -> bases (and qualities).
std::vector<std::vector<std::string>> Entries(const std::string& gz, size_t linesPerEntry)
{
    // Consecutive lines are grouped into entries of linesPerEntry: 2 for FASTA, 4 for FASTQ. A
    // trailing partial group is dropped, and the expectation below reports it.
    const auto lines = Lines(CommandOutput("gzip -dc " + gz));
    std::vector<std::vector<std::string>> entries;
    for (size_t i = 0; i + linesPerEntry <= lines.size(); i += linesPerEntry)
        entries.emplace_back(lines.begin() + i, lines.begin() + i + linesPerEntry);
    EXPECT_EQ(0u, lines.size() % linesPerEntry) << gz;
    return entries;
}

// A transcript input of some records of the example's unpolished
// transcripts, each line passed through `edit`.
std::string Subset(const TempDir& dir, const std::string& unpolished, const std::string& name,
                   const std::vector<std::string>& names,
                   const std::function<std::string(std::string)>& edit = {})
{
    // The BAM starts with the input's header. A record is kept when its line begins with a wanted
    // name followed by a tab, so the name "a" never selects "ab". The intermediate .sam stays in
    // the folder, which is why failure tests list in.sam among the inputs.
    std::string sam = Samtools("view -H " + unpolished);
    for (const auto& line : Lines(Samtools("view " + unpolished))) {
        for (const auto& wanted : names)
            if (line.rfind(wanted + "\t", 0) == 0) sam += (edit ? edit(line) : line) + "\n";
    }
    const std::string samFile = dir.Write(name + ".sam", sam);
    const std::string bam = dir.File(name + ".bam");
    Samtools("view -b -o " + bam + " " + samFile);
    return bam;
}

// A subread BAM file, with its index, of the example's subreads of the
// molecules that the members name, each SAM line passed through `edit`.
std::string SubreadsOf(const TempDir& dir, const std::string& members,
                       const std::function<std::string(std::string)>& edit = {})
{
    std::set<std::string> holes;
    // The middle field of each member name, between its first and last '/', is taken as the hole
    // number. For example, m/123/ccs becomes "\tzm:i:123\t". The tabs on both sides keep hole 12
    // from matching 123.
    for (const auto& member : TranscriptAccuracy::Members(members))
        holes.insert("\tzm:i:" + member.substr(member.find('/') + 1,
                                                 member.rfind('/') - member.find('/') - 1) + "\t");
    std::string sam = Samtools("view -H " + kSmall + "subreads.bam");
    for (const auto& line : Lines(Samtools("view " + kSmall + "subreads.bam"))) {
        // A tab is appended so that a zm tag in the last field also ends in a tab and can match.
        const std::string tagged = line + "\t";
        for (const auto& hole : holes)
            if (tagged.find(hole) != std::string::npos) sam += (edit ? edit(line) : line) + "\n";
    }
    const std::string samFile = dir.Write("subreads.sam", sam);
    const std::string bam = dir.File("subreads.bam");
    Samtools("view -b -o " + bam + " " + samFile);
    // A .zqi index is built beside the BAM, because the tool refuses subread files without one
    // (see the "Missing .zqi file" case).
    Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{bam}, 6, 1);
    return bam;
}

// A copy in the folder of the dataset `xml` with every match of `from` (its
// resource names) replaced by `to`.
std::string DataSetCopy(const TempDir& dir, const std::string& xml, const std::string& name,
                        const std::string& from, const std::string& to)
{
    // `from` is a regular expression, so callers escape its dots. The copy is written into `dir`
    // under `name`.
    return dir.Write(name, std::regex_replace(TempDir::Read(xml), std::regex{from}, to));
}

// Whether the log holds a line of the level and function whose message
// contains `text`.
bool HasLogLine(const std::string& log, const std::string& level, const std::string& function,
                const std::string& text)
{
    // The level is padded to 11 characters. For example, FATAL (5 characters) gets 6 spaces,
    // giving " -|- FATAL      -|- Runner -|- ". The header and the text must both occur on the
    // same line.
    const std::string header = " -|- " + std::string(level) + std::string(11 - level.size(), ' ') +
                               "-|- " + function + " -|- ";
    for (const auto& line : Lines(log))
        if (line.find(header) != std::string::npos && line.find(text) != std::string::npos)
            return true;
    return false;
}

// The files a failed run may leave in its folder: exactly the inputs.
void OnlyInputsRemain(const TempDir& dir, const std::set<std::string>& inputs)
{
    // The folder's files are compared as a set with the inputs, so any output or temporary file
    // left behind fails the check.
    const auto files = FilesIn(dir.File(""));
    EXPECT_EQ(inputs, std::set<std::string>(files.begin(), files.end()));
}

// A resolved tool contract that polishes `input` with the example's
// subreads into c.transcriptset.xml and c.csv in the folder.
std::string ResolvedContract(const TempDir& dir, const std::string& input, int nproc)
{
    // The contract asks for WARN logging and nproc threads. It names only the dataset and the
    // report as outputs, and the checks later expect c.bam to appear beside them.
    return dir.Write("rtc.json",
                     R"({"resolved_tool_contract": {"options": {}, "log_level": "WARN", "nproc": )" +
                         std::to_string(nproc) + R"(, "input_files": [")" + input + R"(", ")" +
                         kSubreads + R"("], "output_files": [")" +
                         dir.File("c.transcriptset.xml") + R"(", ")" + dir.File("c.csv") +
                         R"("]}})");
}

// The outputs of a run with output stem `stem`.
std::vector<std::string> OutputNames(const std::string& stem)
{
    // These are the eight files a full run writes for a stem. Successful runs must create each
    // one, and refused runs must create none.
    return {stem + ".bam",          stem + ".bam.zqi",      stem + ".transcriptset.xml",
            stem + ".hq.fasta.gz",  stem + ".lq.fasta.gz",  stem + ".hq.fastq.gz",
            stem + ".lq.fastq.gz",  stem + ".cluster_report.csv"};
}

// The example's pipeline up to polish, run once for every test here.
class PolishRunner : public testing::Test
{
protected:
    // refine and then cluster run once for the whole suite, in one shared folder. cluster reads
    // the dataset that refine writes beside flnc.bam.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<TempDir>();
        const auto refine =
            RunTavrin3({"refine", "--require-polya", kSmall + "ccs.consensusreadset.xml",
                        kSmall + "primers.fasta", dir_->File("flnc.bam")});
        ASSERT_EQ(0, refine.status) << refine.err;
        const auto cluster = RunTavrin3({"cluster", dir_->File("flnc.consensusreadset.xml"),
                                         dir_->File("unpolished.bam"), "-j", "2"});
        ASSERT_EQ(0, cluster.status) << cluster.err;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::string Unpolished() { return dir_->File("unpolished.bam"); }

    // Names of the smallest clusters (two members), which polish quickly.
    static std::vector<std::string> SmallClusters(size_t count)
    {
        std::vector<std::string> names;
        for (const auto& record : Records(Unpolished()))
            if (record.Tags.at("is") == "2" && names.size() < count) names.push_back(record.Name);
        return names;
    }

    // The member list (tag "im") of an unpolished transcript.
    static std::string MembersOf(const std::string& name)
    {
        // An unknown name gives an empty member list.
        for (const auto& record : Records(Unpolished()))
            if (record.Name == name) return record.Tags.at("im");
        return {};
    }

    // Created by SetUpTestSuite and reset by TearDownTestSuite, so it is null outside the suite's
    // run.
    static std::unique_ptr<TempDir> dir_;
};

std::unique_ptr<TempDir> PolishRunner::dir_;

}  // namespace

TEST_F(PolishRunner, ExampleTranscriptsGetCloserToTheTruth)
{
    TempDir dir;
    const std::string stem = dir.File("polished");
    // The whole unpolished set is polished with two threads.
    const auto run = RunTavrin3({"polish", Unpolished(), kSubreads, stem + ".bam", "-j", "2"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("ERROR")));
    for (const auto& output : OutputNames(stem))
        EXPECT_TRUE(std::filesystem::exists(output)) << output;
    // samtools quickcheck and xmllint --noout must both exit 0 on the new BAM and dataset.
    ASSERT_EQ(0, std::system((kSamtools + " quickcheck -u " + stem + ".bam").c_str()));
    ASSERT_EQ(0, std::system((std::string{XMLLINT_EXECUTABLE} + " --noout " + stem +
                              ".transcriptset.xml").c_str()));

    const auto unpolished = Records(Unpolished());
    const auto polished = Records(stem + ".bam");
    // At least nine tenths of the clusters must come out, rounded down. For example, 50 unpolished
    // transcripts require 45 polished ones.
    ASSERT_GE(polished.size(), unpolished.size() * 9 / 10) << "most clusters polish";

    // Against the truth, on the transcripts that were polished.
    const auto truth = TranscriptAccuracy::ReadFasta(kSmall + "transcripts.fasta");
    const auto origins = TranscriptAccuracy::ReadOrigins(kSmall + "molecules.tsv");
    // Drafts are looked up by transcript name, since the polished records keep their cluster
    // names.
    std::map<std::string, std::string> draftOf;
    for (const auto& record : unpolished)
        draftOf[record.Name] = record.Bases;
    std::vector<TranscriptAccuracy::Score> before;
    std::vector<TranscriptAccuracy::Score> after;
    std::vector<TranscriptAccuracy::Score> beforeInSpan;
    std::vector<TranscriptAccuracy::Score> afterInSpan;
    for (const auto& record : polished) {
        // A transcript's truth is the origin held by most of its members, from molecules.tsv.
        // Every polished transcript must have that origin in the truth FASTA.
        const std::string origin = TranscriptAccuracy::MajorityOrigin(
            TranscriptAccuracy::Members(record.Tags.at("im")), origins);
        ASSERT_TRUE(truth.count(origin)) << record.Name;
        const std::string& draft = draftOf.at(record.Name);
        before.push_back(TranscriptAccuracy::Compare(truth.at(origin), draft));
        after.push_back(TranscriptAccuracy::Compare(truth.at(origin), record.Bases));
        // CoveredSpan returns a half-open range of the truth. Both the draft and the polished
        // sequence are scored against only that slice.
        const auto span = TranscriptAccuracy::CoveredSpan(truth.at(origin), draft);
        const std::string covered = truth.at(origin).substr(span.first, span.second - span.first);
        beforeInSpan.push_back(TranscriptAccuracy::Compare(covered, draft));
        afterInSpan.push_back(TranscriptAccuracy::Compare(covered, record.Bases));
    }
    const auto b = TranscriptAccuracy::Summarize(before);
    const auto a = TranscriptAccuracy::Summarize(after);
    // Overall, polishing must not add errors. On failure the streamed summary shows identity and
    // QV for both sides.
    EXPECT_LE(a.Errors, b.Errors) << "unpolished: identity " << b.Identity() << ", QV "
                                  << b.AggregateQv() << "; polished: identity " << a.Identity()
                                  << ", QV " << a.AggregateQv() << " (" << a.Count
                                  << " transcripts)";
    // Inside the part of the truth that each unpolished transcript covers
    // (bases that refine's tail clipping took with the poly(A) tail are out
    // of every later step's reach), polishing with subreads of the chemistry
    // that its model describes removes most errors.
    const auto bs = TranscriptAccuracy::Summarize(beforeInSpan);
    const auto as = TranscriptAccuracy::Summarize(afterInSpan);
    // Inside the spans, errors must fall at least threefold. For example, 300 draft errors allow
    // at most 100 after polishing.
    EXPECT_LE(3 * as.Errors, bs.Errors) << "inside the unpolished spans: unpolished QV "
                                        << bs.AggregateQv() << " (" << bs.Errors
                                        << " errors), polished QV " << as.AggregateQv() << " ("
                                        << as.Errors << " errors)";

    // The high- and low-quality files split the records by rq at 0.99, and
    // hold exactly the records of the BAM file.
    std::map<std::string, double> rqOfHole;
    for (const auto& record : polished) {
        // rq is keyed by the zm value, which the number after transcript/ in each FASTA header is
        // matched against below.
        rqOfHole[record.Tags.at("zm")] = std::stod(record.Tags.at("rq"));
        EXPECT_EQ(record.Bases.size(), record.Qualities.size());
        std::set<std::string> tags;
        for (const auto& tag : record.Tags)
            tags.insert(tag.first);
        // Every polished record must carry exactly these seven tags.
        EXPECT_EQ((std::set<std::string>{"RG", "ib", "im", "is", "iz", "rq", "zm"}), tags);
    }
    size_t entries = 0;
    // For each quality class, the FASTA and FASTQ files must list the same entries in the same
    // order. The FASTQ header is '@' plus the FASTA name, the bases are identical, the separator
    // is '+', and the qualities are as long as the bases.
    for (const std::string quality : {"hq", "lq"}) {
        const auto fasta = Entries(stem + "." + quality + ".fasta.gz", 2);
        const auto fastq = Entries(stem + "." + quality + ".fastq.gz", 4);
        ASSERT_EQ(fasta.size(), fastq.size());
        entries += fasta.size();
        // The first group is the hole number, used to pick hq when rq >= 0.99 and lq otherwise.
        // The second group must equal the sequence length.
        const std::regex header{"transcript/([0-9]+) full_length_coverage=[0-9]+;length=([0-9]+);"
                                "num_subreads=[0-9]+"};
        for (size_t i = 0; i < fasta.size(); ++i) {
            std::smatch match;
            const std::string name = fasta[i][0].substr(1);
            ASSERT_TRUE(std::regex_match(name, match, header)) << name;
            EXPECT_EQ(quality == "hq", rqOfHole.at(match[1]) >= 0.99) << name;
            EXPECT_EQ(std::to_string(fasta[i][1].size()), match[2].str());
            EXPECT_EQ("@" + name, fastq[i][0]);
            EXPECT_EQ(fasta[i][1], fastq[i][1]);
            EXPECT_EQ("+", fastq[i][2]);
            EXPECT_EQ(fastq[i][1].size(), fastq[i][3].size());
        }
    }
    // hq and lq entries together must equal the BAM's record count, so no record is lost or
    // written twice.
    EXPECT_EQ(polished.size(), entries);

    // The cluster report lists every member of every polished cluster.
    std::multiset<std::string> expected{"cluster_id,read_id,read_type"};
    for (const auto& record : polished)
        for (const auto& member : TranscriptAccuracy::Members(record.Tags.at("im")))
            expected.insert(record.Name + "," + member + ",FL");
    const auto report = Lines(TempDir::Read(stem + ".cluster_report.csv"));
    EXPECT_EQ("cluster_id,read_id,read_type", report.at(0));
    EXPECT_EQ(expected, std::multiset<std::string>(report.begin(), report.end()));

    // The dataset names its files relative to itself and counts the records.
    const std::string xml = TempDir::Read(stem + ".transcriptset.xml");
    // The resource ids are bare file names.
    EXPECT_THAT(xml, HasSubstr("ResourceId=\"polished.bam\""));
    EXPECT_THAT(xml, HasSubstr("ResourceId=\"polished.bam.zqi\""));
    EXPECT_THAT(xml, HasSubstr("<zqds:NumRecords>" + std::to_string(polished.size()) + "<"));
    EXPECT_THAT(xml, HasSubstr("Name=\"polished (polished)\""));
}

TEST_F(PolishRunner, OutputsDoNotDependOnTheThreadCount)
{
    TempDir dir;
    // Four two-member clusters keep both runs short.
    const std::string input = Subset(dir, Unpolished(), "in", SmallClusters(4));
    std::map<std::string, std::string> first;
    for (const std::string threads : {"1", "8"}) {
        const std::string stem = dir.File("j" + threads);
        const auto run = RunTavrin3({"polish", input, kSubreads, stem + ".bam", "-j", threads});
        ASSERT_EQ(0, run.status) << run.err;
        std::map<std::string, std::string> outputs;
        for (const auto& name : OutputNames(stem)) {
            const std::string suffix = name.substr(stem.size());
            // The BAM is compared as samtools view text, without its header. The dataset is
            // compared with every attribute removed that carries the stem or a per-run id or time.
            // The .zqi index is not compared.
            if (suffix == ".bam")
                outputs[suffix] = Samtools("view " + name);
            else if (suffix == ".transcriptset.xml")
                outputs[suffix] = std::regex_replace(
                    TempDir::Read(name),
                    std::regex{"(UniqueId|CreatedAt|TimeStampedName|Name|ResourceId)=\"[^\"]*\""}, "");
            else if (suffix != ".bam.zqi")
                outputs[suffix] = TempDir::Read(name);
        }
        // Without -h, samtools view prints only records, so four lines mean four transcripts.
        EXPECT_EQ(4u, Lines(outputs.at(".bam")).size());
        if (first.empty())
            first = outputs;
        else
            for (const auto& output : outputs)
                EXPECT_TRUE(first.at(output.first) == output.second) << output.first;
    }
}

TEST_F(PolishRunner, ACommentWithATabPassesThroughEveryTool)
{
    // A user's note added to the input's header with samtools.
    TempDir dir;
    const std::string comment = "@CO\tuser note\twith a tab";
    // The example's header plus a @CO line with a tab inside its text is written out. reheader
    // then gives ccs.bam that header.
    dir.Write("ccs.sam", Samtools("view -H " + kSmall + "ccs.bam") + comment + "\n");
    Samtools("reheader " + dir.File("ccs.sam") + " " + kSmall + "ccs.bam > " + dir.File("ccs.bam"));
    ASSERT_THAT(Lines(Samtools("view -H " + dir.File("ccs.bam"))), testing::Contains(comment));

    const auto refine = RunTavrin3({"refine", "--require-polya", dir.File("ccs.bam"),
                                    kSmall + "primers.fasta", dir.File("flnc.bam")});
    ASSERT_EQ(0, refine.status) << refine.err;
    const auto cluster =
        RunTavrin3({"cluster", dir.File("flnc.consensusreadset.xml"), dir.File("u.bam")});
    ASSERT_EQ(0, cluster.status) << cluster.err;
    std::vector<std::string> two;
    // The first two clustered transcripts are taken, whatever their size.
    for (const auto& record : Records(dir.File("u.bam")))
        if (two.size() < 2) two.push_back(record.Name);
    const std::string input = Subset(dir, dir.File("u.bam"), "in", two);
    const auto polish = RunTavrin3({"polish", input, kSubreads, dir.File("p.bam")});
    ASSERT_EQ(0, polish.status) << polish.err;

    // Each stage's header must hold the comment exactly once, tab intact: not dropped and not
    // duplicated.
    for (const std::string bam : {"flnc.bam", "u.bam", "p.bam"}) {
        const auto header = Lines(Samtools("view -H " + dir.File(bam)));
        EXPECT_EQ(1, std::count(header.begin(), header.end(), comment)) << bam;
    }
}

TEST_F(PolishRunner, ClusterWithoutSubreadsHasNoEvidence)
{
    // Members that name molecules the subreads do not have.
    TempDir dir;
    const auto names = SmallClusters(1);
    // The member list is replaced by two names whose molecules the subreads lack.
    const std::string input = Subset(dir, Unpolished(), "in", names, [](std::string line) {
        return std::regex_replace(line, std::regex{"im:Z:[^\t]*"}, "im:Z:movieA/1/ccs,movieA/2/ccs");
    });
    const std::string stem = dir.File("out");
    const auto run = RunTavrin3({"polish", input, kSubreads, stem + ".bam", "-j", "1"});
    ASSERT_EQ(0, run.status) << run.err;
    // Missing evidence is logged as an ERROR by the cluster task, yet the run still exits 0.
    EXPECT_THAT(run.err, HasSubstr("ERROR      -|- operator() -|- "));
    EXPECT_THAT(run.err, HasSubstr("Could not find ZMWs for cluster " + names[0]));
    EXPECT_THAT(run.err, HasSubstr("No subreads for cluster " + names[0] + " in window 0-500"));
    const auto polished = Records(stem + ".bam");
    ASSERT_EQ(1u, polished.size());
    // The transcript is written unpolished: every quality '!' (Phred 0), rq 0 and iz 0. That makes
    // it low quality, so it lands only in the lq files.
    EXPECT_EQ(std::string(polished[0].Bases.size(), '!'), polished[0].Qualities);
    EXPECT_EQ("0", polished[0].Tags.at("rq"));
    EXPECT_EQ("0", polished[0].Tags.at("iz"));
    EXPECT_EQ(1u, Entries(stem + ".lq.fastq.gz", 4).size());
    EXPECT_EQ(0u, Entries(stem + ".hq.fastq.gz", 4).size());
    // The report lists the replacement members in the order the im tag gave them.
    EXPECT_EQ("cluster_id,read_id,read_type\n" + names[0] + ",movieA/1/ccs,FL\n" + names[0] +
                  ",movieA/2/ccs,FL\n",
              TempDir::Read(stem + ".cluster_report.csv"));
}

TEST_F(PolishRunner, BadTranscriptsEndTheRunWithoutOutputs)
{
    TempDir dir;
    const auto names = SmallClusters(3);
    struct Case
    {
        std::string from;
        std::string to;
        std::string message;
    };
    // The cases remove im, remove zm, or give a member with only two fields or with a non-numeric
    // hole field.
    const std::vector<Case> cases{
        {"\tim:Z:[^\t]*", "", "Invalid consensus BAM input. Missing tag im for record "},
        {"\tzm:i:[0-9]*", "", "Invalid consensus BAM input. Missing hole number record "},
        {"im:Z:[^\t]*", "im:Z:movie_2026a/3254", "Invalid ZMW name in cluster: movie_2026a/3254"},
        {"im:Z:[^\t]*", "im:Z:movie_2026a/x/ccs", "Invalid ZMW name in cluster: movie_2026a/x/ccs"},
    };
    for (const auto& c : cases) {
        for (const std::string threads : {"1", "3"}) {
            SCOPED_TRACE(c.message + " with " + threads + " threads");
            TempDir out;
            // Only the first cluster is bad: with several threads the others
            // are being polished when it fails.
            int seen = 0;
            const std::string input = Subset(out, Unpolished(), "in", names, [&](std::string line) {
                // `seen` counts the lines handed to `edit`, so only the first selected record is
                // altered.
                return ++seen == 1 ? std::regex_replace(line, std::regex{c.from}, c.to) : line;
            });
            const auto run = RunTavrin3({"polish", input, kSubreads, out.File("p.bam"), "-j", threads});
            // The run must exit with status 1 and leave only in.sam and in.bam, whatever the
            // thread count.
            EXPECT_EQ(1, run.status);
            // The cluster task's checks log under its own name.
            EXPECT_TRUE(HasLogLine(run.err, "FATAL", "operator()", c.message)) << run.err;
            OnlyInputsRemain(out, {"in.sam", "in.bam"});
        }
    }
}

TEST_F(PolishRunner, ArgumentsAreCheckedBeforeAnyWork)
{
    TempDir dir;
    const std::string input = Subset(dir, Unpolished(), "in", SmallClusters(1));
    const std::string out = dir.File("p.bam");
    const std::string usage =
        "Please provide the input unpolished transcriptset.xml, subreadset.xml, and output BAM "
        "file\n";
    // A copy of the subread BAM without its .zqi index.
    const std::string unindexed = dir.File("unindexed.bam");
    std::filesystem::copy_file(kSmall + "subreads.bam", unindexed);
    const std::string empty = dir.File("empty.bam");
    // A BAM with the input's header and no records.
    Samtools("view -b -o " + empty + " " + dir.Write("empty.sam", Samtools("view -H " + input)));
    const std::string notes = dir.Write("notes.txt", "not a dataset\n");
    // A SubreadSet that lists no BAM file.
    std::string subreadSet = TempDir::Read(kSubreads);
    // Everything from the ExternalResources element up to DataSetMetadata is cut out, leaving a
    // SubreadSet that lists no file.
    subreadSet.erase(subreadSet.find("\t<zqbase:ExternalResources>"),
                     subreadSet.find("\t<zqds:DataSetMetadata>") -
                         subreadSet.find("\t<zqbase:ExternalResources>"));
    const std::string noBams = dir.Write("none.subreadset.xml", subreadSet);

    struct Case
    {
        std::vector<std::string> args;
        std::string err;  // a substring, or the whole text for the usage case
    };
    // Two or four positional arguments print only the usage. The other cases check file existence,
    // dataset type, the report's extension (uppercase .CSV is refused), the index, an empty input,
    // an output equal to the input, an unknown extension and a dataset without BAM files.
    const std::vector<Case> cases{
        {{input, kSubreads}, usage},
        {{input, kSubreads, out, dir.File("r.csv"), dir.File("x.csv")}, usage},
        {{dir.File("missing.bam"), kSubreads, out},
         "Input data file does not exist: " + dir.File("missing.bam")},
        {{input, dir.File("missing.xml"), out},
         "Input data file does not exist: " + dir.File("missing.xml")},
        {{kSmall + "transcripts.fasta", kSubreads, out},
         "Unsupported input data file " + kSmall + "transcripts.fasta of type ReferenceSet"},
        {{input, kSmall + "ccs.consensusreadset.xml", out},
         "Unsupported input data file " + kSmall + "ccs.consensusreadset.xml of type ConsensusReadSet"},
        {{input, kSubreads, out, dir.File("report.CSV")},
         "Unsupported output cluster report file " + dir.File("report.CSV")},
        {{input, unindexed, out}, "Missing .zqi file for " + unindexed},
        {{empty, kSubreads, out}, "Transcript input does not contain any clusters."},
        {{input, kSubreads, input}, "would replace the input file " + input},
        {{notes, kSubreads, out}, "ERROR: unsupported extension on input file: " + notes},
        {{input, noBams, out}, "No BAM files available for: " + noBams},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"polish"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTavrin3(args);
        SCOPED_TRACE(c.err);
        EXPECT_EQ(1, run.status);
        // The usage text and messages starting with "ERROR: " must be the entire standard error.
        // Other messages only need to appear in it.
        if (c.err == usage || c.err.rfind("ERROR: ", 0) == 0)
            EXPECT_EQ(c.err, run.err);
        else
            EXPECT_THAT(run.err, HasSubstr(c.err));
        // Nothing under the p stem may exist after a refusal.
        for (const auto& output : OutputNames(dir.File("p")))
            EXPECT_FALSE(std::filesystem::exists(output)) << output;
    }
}

TEST_F(PolishRunner, ReportNamesAndExistingOutputs)
{
    TempDir dir;
    const std::string input = Subset(dir, Unpolished(), "in", SmallClusters(1));
    const std::string stem = dir.File("p");
    // An existing output BAM and a report file named just ".csv" must each be overwritten with a
    // warning.
    dir.Write("p.bam", "old");
    dir.Write(".csv", "old");
    // A fourth positional argument names the cluster report, and then no <stem>.cluster_report.csv
    // is written.
    const auto run = RunTavrin3({"polish", input, kSubreads, stem + ".bam", dir.File(".csv")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Warning: Overwriting existing output file: " + stem + ".bam"));
    EXPECT_THAT(run.err, HasSubstr("Warning: Overwriting existing cluster report csv file: " +
                                   dir.File(".csv")));
    EXPECT_EQ(1u, Records(stem + ".bam").size());
    // One header line plus the two members of the single two-member cluster.
    EXPECT_EQ(2u, Lines(TempDir::Read(dir.File(".csv"))).size() - 1);
    EXPECT_FALSE(std::filesystem::exists(stem + ".cluster_report.csv"));

    // Under a resolved tool contract no FASTA or FASTQ file is written.
    const std::string rtc = ResolvedContract(dir, input, 2);
    const auto contract = RunTavrin3({"polish", "--resolved-tool-contract", rtc});
    ASSERT_EQ(0, contract.status) << contract.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("c.bam")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("c.csv")));
    for (const char* file : {"c.hq.fasta.gz", "c.lq.fasta.gz", "c.hq.fastq.gz", "c.lq.fastq.gz"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(file))) << file;
}

TEST_F(PolishRunner, SubreadsWithoutFourSignalToNoiseRatiosEndTheRun)
{
    const auto names = SmallClusters(1);
    const std::string members = MembersOf(names[0]);
    struct Case
    {
        std::string sn;  // the tag that replaces every subread's "sn"
        std::string problem;
    };
    // The empty replacement removes sn altogether. The others give 0, 1 or 3 float values or an
    // integer array, where four floats are required.
    const std::vector<Case> cases{
        {"", "is missing"},
        {"\tsn:B:f", "holds 0 values instead of one for each of the channels A, C, G, T"},
        {"\tsn:B:f,9.5", "holds 1 values instead of one for each of the channels A, C, G, T"},
        {"\tsn:B:f,9.5,7.2,6.1", "holds 3 values instead of one for each of the channels A, C, G, T"},
        {"\tsn:B:i,9,7,6,10", "must be an array of floating-point numbers"},
    };
    for (const auto& c : cases) {
        for (const std::string threads : {"1", "2"}) {
            SCOPED_TRACE(c.problem + " with " + threads + " threads");
            TempDir dir;
            const std::string input = Subset(dir, Unpolished(), "in", names);
            // Only the subreads of the cluster's members are kept, each with its float sn tag
            // replaced.
            const std::string subreads = SubreadsOf(dir, members, [&](const std::string& line) {
                return std::regex_replace(line, std::regex{"\tsn:B:f[^\t]*"}, c.sn);
            });
            const auto run =
                RunTavrin3({"polish", input, subreads, dir.File("p.bam"), "-j", threads});
            EXPECT_EQ(1, run.status);
            // The error must be FATAL from the cluster task. It names a subread by movie, a hole
            // number and a run of digits and underscores, and it names the subread file.
            const std::regex message{"FATAL      -\\|- operator\\(\\) -\\|- [^\n]*Invalid subread input. "
                                     "Subread movie_2026a/[0-9]+/[0-9_]+ in " +
                                     subreads + ": tag sn \\(signal-to-noise ratios\\) " +
                                     c.problem};
            EXPECT_TRUE(std::regex_search(run.err, message)) << run.err;
            OnlyInputsRemain(dir, {"in.sam", "in.bam", "subreads.sam", "subreads.bam",
                                   "subreads.bam.zqi"});
        }
    }
}

TEST_F(PolishRunner, AnIndexThatIsNotItsSubreadFilesOwnEndsTheRunWithoutOutputs)
{
    // Searched on, such an index finds no subread for any transcript (or the
    // wrong ones), and every transcript would be written unpolished.
    const auto names = SmallClusters(2);
    const std::string first = MembersOf(names[0]);
    const std::string second = MembersOf(names[1]);
    const std::string both = first + "," + second;
    // The subread file of the members `now` beside the index of those of
    // `indexed`: an index left beside a regenerated file.
    const auto stale = [](const TempDir& dir, const std::string& indexed,
                          const std::string& now) {
        const std::string bam = SubreadsOf(dir, indexed);
        std::filesystem::rename(bam + ".zqi", dir.File("old.zqi"));
        SubreadsOf(dir, now);
        std::filesystem::rename(dir.File("old.zqi"), bam + ".zqi");
        return bam;
    };
    struct Case
    {
        std::string what;
        std::function<std::string(const TempDir&)> subreads;  // the BAM file, with an index
    };
    // The cases use the unpolished BAM's index, and stale indexes of files with fewer, more or
    // different records.
    const std::vector<Case> cases{
        {"the index of the transcripts' BAM file",
         [&](const TempDir& dir) {
             const std::string bam = dir.File("subreads.bam");
             std::filesystem::copy_file(kSmall + "subreads.bam", bam);
             std::filesystem::copy_file(Unpolished() + ".zqi", bam + ".zqi");
             return bam;
         }},
        {"fewer records", [&](const TempDir& dir) { return stale(dir, both, first); }},
        {"more records", [&](const TempDir& dir) { return stale(dir, first, both); }},
        {"other records", [&](const TempDir& dir) { return stale(dir, second, first); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = Subset(dir, Unpolished(), "in", names);
        const std::string subreads = c.subreads(dir);
        // Every file present before the run, so that nothing new may remain after it.
        const auto inputs = FilesIn(dir.File(""));
        const auto run = RunTavrin3({"polish", input, subreads, dir.File("p.bam"), "-j", "2"});
        EXPECT_EQ(1, run.status);
        // Runner rejects the index before any cluster task searches it, so no "Could not find
        // ZMWs" message may appear.
        EXPECT_TRUE(HasLogLine(run.err, "FATAL", "Runner",
                               "Index file '" + subreads + ".zqi' does not belong to BAM file '" +
                                   subreads + "': it belongs to another file or is stale ("))
            << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("Could not find ZMWs")));
        OnlyInputsRemain(dir, {inputs.begin(), inputs.end()});
    }
}

TEST_F(PolishRunner, TranscriptsWithoutANumberOfReadsAreRefusedBeforePolishing)
{
    const auto names = SmallClusters(2);
    struct Case
    {
        std::string from;
        std::string to;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"\tis:i:[0-9]*", "", "is missing; it is needed for the FASTA/FASTQ headers"},
        {"\tis:i:[0-9]*", "\tis:Z:two", "must be an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        TempDir dir;
        // The second transcript is the bad one: the first must not be
        // polished before it is found.
        int seen = 0;
        const std::string input = Subset(dir, Unpolished(), "in", names, [&](std::string line) {
            // Only the second record is altered, so the first would be polished if the check came
            // too late.
            return ++seen == 2 ? std::regex_replace(line, std::regex{c.from}, c.to) : line;
        });
        const auto run = RunTavrin3(
            {"polish", input, kSubreads, dir.File("p.bam"), "-j", "1", "--log-level", "DEBUG"});
        EXPECT_EQ(1, run.status);
        EXPECT_TRUE(HasLogLine(run.err, "FATAL", "Runner",
                               "Invalid consensus BAM input. Record " + names[1] + " in " + input +
                                   ": tag is (number of full-length reads) " + c.problem))
            << run.err;
        // No "for cluster" text may appear, even at DEBUG level.
        EXPECT_THAT(run.err, Not(HasSubstr("for cluster")));
        OnlyInputsRemain(dir, {"in.sam", "in.bam"});

        // Without FASTA and FASTQ files (under a resolved tool contract)
        // the tag is only carried over, as it is.
        const std::string rtc = ResolvedContract(dir, input, 1);
        const auto contract = RunTavrin3({"polish", "--resolved-tool-contract", rtc});
        EXPECT_EQ(0, contract.status) << contract.err;
        // Both records, including the one with the bad is tag, are written.
        EXPECT_EQ(2u, Records(dir.File("c.bam")).size());
    }
}

TEST_F(PolishRunner, LostPolishingIsReportedOnceAtTheEnd)
{
    const auto names = SmallClusters(2);
    const std::string members = MembersOf(names[0]);
    TempDir dir;
    const std::string input = Subset(dir, Unpolished(), "in", names);
    // The engine refuses reads whose signal-to-noise ratios are not numbers;
    // the second cluster has no subreads at all here.
    const std::string subreads = SubreadsOf(dir, members, [](const std::string& line) {
        return std::regex_replace(line, std::regex{"\tsn:B:f[^\t]*"}, "\tsn:B:f,nan,nan,nan,nan");
    });
    const auto run = RunTavrin3({"polish", input, subreads, dir.File("p.bam"), "-j", "2"});
    ASSERT_EQ(0, run.status) << run.err;
    // There must be one WARN line from Runner with zero non-converging transcripts, a window
    // count, and at least one engine refusal code with its count.
    const std::regex summary{
        "WARN       -\\|- Runner -\\|- [^\n]*Polishing was incomplete: 0 transcripts left out "
        "for not converging; ([0-9]+) windows? without a valid read kept unpolished bases with "
        "quality 0; reads refused by the consensus engine: [A-Z_]+ [0-9]+"};
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.err, match, summary)) << run.err;
    // Every window of both transcripts: 500 bases each, the last up to 999.
    size_t windows = 0;
    for (const auto& record : Records(input))
        windows += std::max<size_t>(1, record.Bases.size() / 500);
    EXPECT_EQ(windows, std::stoul(match[1]));
    size_t warnings = 0;
    // The summary must appear once, not once per thread or per cluster.
    for (const auto& line : Lines(run.err))
        if (line.find("Polishing was incomplete") != std::string::npos) ++warnings;
    EXPECT_EQ(1u, warnings);
    // Every transcript, with or without subreads, ends with rq 0.
    for (const auto& record : Records(dir.File("p.bam")))
        EXPECT_EQ("0", record.Tags.at("rq")) << record.Name;
}

TEST_F(PolishRunner, TemporariesOfAKilledRunAreRemovedByTheNext)
{
    TempDir dir;
    const std::string input = Subset(dir, Unpolished(), "in", SmallClusters(1));
    // Each name is an output name, a dot, 16 lowercase hex digits and .tmp. This includes a
    // temporary of a temporary.
    const std::vector<std::string> stale{"p.bam.0123456789abcdef.tmp",
                                         "p.bam.zqi.fedcba9876543210.tmp",
                                         "p.bam.zqi.fedcba9876543210.tmp.1111222233334444.tmp",
                                         "p.transcriptset.xml.00000000deadbeef.tmp",
                                         "p.hq.fastq.gz.aaaaaaaaaaaaaaaa.tmp",
                                         "p.cluster_report.csv.0000000000000001.tmp"};
    // Names of other files, or not of the pattern, stay.
    const std::vector<std::string> kept{"p.bam.0123.tmp", "p.bam.0123456789ABCDEF.tmp",
                                        "q.bam.0123456789abcdef.tmp",
                                        "p.bam.0123456789abcdef.tmp.old", "p.bam.x0123456789abcdef.tmp"};
    for (const auto& name : stale)
        dir.Write(name, "partial");
    for (const auto& name : kept)
        dir.Write(name, "someone else's");
    // A directory with a temporary's name must be left in place.
    std::filesystem::create_directory(dir.File("p.lq.fasta.gz.1111111111111111.tmp"));

    const auto run = RunTavrin3(
        {"polish", input, kSubreads, dir.File("p.bam"), "-j", "1", "--log-level", "INFO"});
    ASSERT_EQ(0, run.status) << run.err;
    for (const auto& name : stale) {
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
        // Each removal is logged at INFO, which is why that level is requested.
        EXPECT_THAT(run.err, HasSubstr("Removed temporary file of an earlier, interrupted run: " +
                                       dir.File(name)));
    }
    for (const auto& name : kept)
        EXPECT_EQ("someone else's", TempDir::Read(dir.File(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("p.lq.fasta.gz.1111111111111111.tmp")));
    for (const auto& output : OutputNames(dir.File("p")))
        EXPECT_TRUE(std::filesystem::exists(output)) << output;
}

TEST_F(PolishRunner, FilesTheRunUsesAreKeptWhateverTheirNames)
{
    const auto names = SmallClusters(1);
    // Appended to an output's name, this suffix has the pattern of a temporary file that a run
    // removes.
    const std::string tmp = ".0123456789abcdef.tmp";
    struct Inputs
    {
        std::string transcripts;
        std::string subreads = kSubreads;
        std::string logFile = {};  // none: the log goes to standard error
    };
    struct Case
    {
        std::string what;
        std::string used;  // the file in the folder named like a temporary of an output
        std::function<Inputs(const TempDir&, const std::string& used)> prepare;
    };
    const auto transcripts = [&](const TempDir& dir) {
        return Subset(dir, Unpolished(), "in", names);
    };
    // In each case the file named like an output's temporary is in use. It is a subread BAM and
    // index listed by a dataset, the transcripts' BAM listed by a dataset, a hard link to the
    // input, the log file under a "./" spelling, or a hard link to the log.
    const std::vector<Case> cases{
        {"a subread BAM file and its index", "p.bam" + tmp,
         [&](const TempDir& dir, const std::string& used) {
             const std::string bam = SubreadsOf(dir, MembersOf(names[0]));
             std::filesystem::rename(bam, used);
             std::filesystem::rename(bam + ".zqi", used + ".zqi");
             return Inputs{transcripts(dir), DataSetCopy(dir, kSubreads, "s.subreadset.xml",
                                                         "subreads\\.bam", used)};
         }},
        {"the transcripts' BAM file of a dataset", "p.cluster_report.csv" + tmp,
         [&](const TempDir& dir, const std::string& used) {
             std::filesystem::rename(transcripts(dir), used);
             // The suite's unpolished dataset is copied with its BAM path pointed at the renamed
             // file.
             return Inputs{DataSetCopy(dir, dir_->File("unpolished.transcriptset.xml"),
                                       "in.transcriptset.xml", "unpolished\\.bam", used)};
         }},
        {"a hard link to the transcript input", "p.hq.fasta.gz" + tmp,
         [&](const TempDir& dir, const std::string& used) {
             const std::string input = transcripts(dir);
             std::filesystem::create_hard_link(input, used);
             return Inputs{input};
         }},
        {"the log file, its path spelled another way", "p.bam" + tmp,
         [&](const TempDir& dir, const std::string&) {
             return Inputs{transcripts(dir), kSubreads, dir.File("./p.bam" + tmp)};
         }},
        {"a hard link to the log file", "p.lq.fastq.gz" + tmp,
         [&](const TempDir& dir, const std::string& used) {
             const std::string log = dir.Write("run.log", "an earlier run's log");
             std::filesystem::create_hard_link(log, used);
             return Inputs{transcripts(dir), kSubreads, log};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string used = dir.File(c.used);
        const Inputs inputs = c.prepare(dir, used);
        // The file's content before the run, to confirm an input is left unchanged.
        const std::string before = TempDir::Read(used);
        // A genuine stale temporary beside it must still be removed.
        const std::string stale = dir.Write("p.transcriptset.xml" + tmp, "partial");
        std::vector<std::string> args{"polish",  inputs.transcripts, inputs.subreads,
                                      dir.File("p.bam"), "-j", "1", "--log-level", "INFO"};
        if (!inputs.logFile.empty()) args.insert(args.end(), {"--log-file", inputs.logFile});

        const auto run = RunTavrin3(args);
        EXPECT_EQ(0, run.status) << run.err;
        const std::string log = inputs.logFile.empty() ? run.err : TempDir::Read(inputs.logFile);
        EXPECT_TRUE(HasLogLine(log, "INFO", "Runner",
                               "Kept a file named like a temporary file, as this run uses it: " +
                                   used))
            << log;
        EXPECT_TRUE(HasLogLine(log, "INFO", "Runner",
                               "Removed temporary file of an earlier, interrupted run: " + stale));
        EXPECT_FALSE(std::filesystem::exists(stale));
        if (inputs.logFile.empty()) {
            // Inputs must be byte-identical after the run.
            EXPECT_TRUE(before == TempDir::Read(used)) << "changed";
        } else {
            // The log is whole: it ends with the run's statistics.
            EXPECT_EQ(log, TempDir::Read(used));
            // A "Peak RSS: " line must be present in that log.
            EXPECT_TRUE(HasLogLine(log, "INFO", "Runner", "Peak RSS: ")) << log;
        }
        for (const auto& output : OutputNames(dir.File("p")))
            EXPECT_TRUE(std::filesystem::exists(output)) << output;
    }
}

TEST_F(PolishRunner, AModelFileNestedTooDeepEndsTheRunWithAMessage)
{
    TempDir bundle;
    std::filesystem::create_directory(bundle.File("quill"));
    bundle.Write("chemistry.xml", "<MappingTable/>");
    // A model file with 100000 nested arrays. Loading it must end the run with a message.
    bundle.Write("quill/deep.json", "{\"ConsensusModelVersion\": \"3.0.0\", \"Extra\": " +
                                        std::string(100000, '[') + std::string(100000, ']') + "}");
    TempDir dir;
    const std::string input = Subset(dir, Unpolished(), "in", SmallClusters(2));
    // The parent of bundle/quill is the bundle folder itself.
    const std::string bundlePath = std::filesystem::path{bundle.File("quill")}.parent_path().string();
    // The variable is set in this process so the tool's process inherits it. It is unset straight
    // after so that later tests use their usual models.
    setenv("VANT_CHEMISTRY_BUNDLE_DIR", bundlePath.c_str(), 1);
    const auto run = RunTavrin3({"polish", input, kSubreads, dir.File("p.bam"), "-j", "2"});
    unsetenv("VANT_CHEMISTRY_BUNDLE_DIR");
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_TRUE(HasLogLine(run.err, "FATAL", "Runner",
                           "unable to load quill model updates from: " + bundlePath))
        << run.err;
    // A failed model load must leave no output or temporary file.
    OnlyInputsRemain(dir, {"in.sam", "in.bam"});
}

/*
 * Runs the tavrin3 executable through RunTavrin3 and checks how each tool handles tool contracts:
 * the contract it emits, and how it reads or refuses a resolved contract given with
 * --resolved-tool-contract. Expected emitted contracts are built in code from Common, Input and
 * Output, then compared with the tool's standard output both as parsed JSON and byte for byte. The
 * resolved-contract tests write JSON files into a TempDir, run one tool on each, and check the
 * exit status, the exact start of standard error, and which files were or were not written. The
 * later tests require every quoted value to be cut to its first 200 bytes with its control bytes
 * spelt out, so no message spans lines or passes for a log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunTavrin3.h"

using nlohmann::json;
using Zorvik::tests::FilesIn;
using Zorvik::tests::ProcessResult;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;

namespace {

// Builds the parts of an emitted contract that every tool shares. The tool name goes into the
// driver command, the contract name and both copies of tool_contract_id. schema_options starts as
// an empty array, which ExpectedContract replaces only for refine. nlohmann::json keeps object
// keys sorted, so dump(4) of this value has the key order the byte-for-byte check requires.
json Common(const std::string& tool, const std::string& description)
{
    return json{{"driver",
                 {{"env", json::object()},
                  {"exe", "tavrin3 " + tool + " --resolved-tool-contract"},
                  {"serialization", "json"}}},
                {"schema_version", "2.0.0"},
                {"tool_contract",
                 {{"_comment", "Created by v0.4.2"},
                  {"description", description},
                  {"is_distributed", true},
                  {"name", "tavrin_" + tool},
                  {"nproc", "$max_nproc"},
                  {"resource_types", json::array()},
                  {"schema_options", json::array()},
                  {"task_type", "zvflow.task_types.standard"},
                  {"tool_contract_id", "tavrin3.tasks." + tool}}},
                {"tool_contract_id", "tavrin3.tasks." + tool},
                {"version", "3.1.0 (commit v3.1.0)"}};
}

// One entry of input_types. The order of the keys written here does not matter, because the object
// sorts them.
json Input(const std::string& id, const std::string& title, const std::string& description,
           const std::string& type)
{
    return {{"description", description}, {"file_type_id", type}, {"id", id}, {"title", title}};
}

// One entry of output_types: the Input fields plus default_name, which the emitted contract must
// carry exactly as given here (for example "flnc.report" for refine's CSV report).
json Output(const std::string& id, const std::string& title, const std::string& description,
            const std::string& type, const std::string& name)
{
    return {{"default_name", name}, {"description", description}, {"file_type_id", type}, {"id", id}, {"title", title}};
}

// Picks the expected contract by tool name. Any name other than refine, cluster or polish gets the
// summarize contract.
json ExpectedContract(const std::string& tool)
{
    // refine is the only tool here with a schema option. It reads consensus reads and primers, and
    // its four outputs all share the flnc stem.
    if (tool == "refine") {
        json c = Common(tool, "tavrin3 refine - remove polyA and concatemers from FL reads and generate FLNC "
                              "transcripts (FL to FLNC)");
        c["tool_contract"]["input_types"] = {
            Input("consensus_readset", "ConsensusReadSet", "Consensus DataSet or .bam file", "Zorvik.DataSet.ConsensusReadSet"),
            Input("primer_barcode_set", "BarcodeSet", "Tavrin Primers in BarcodeSet or .fasta file", "Zorvik.DataSet.BarcodeSet")};
        c["tool_contract"]["output_types"] = {
            Output("flnc_consensus_readset", "FLNC ConsensusReadSet", "Consensus DataSet file", "Zorvik.DataSet.ConsensusReadSet", "flnc"),
            Output("flnc_bam", "FLNC Consensus Sequences", "Consensus .bam file", "Zorvik.FileTypes.bam", "flnc"),
            Output("filter_summary", "Filtering Summary", "Filtering Summary in JSON", "Zorvik.FileTypes.json", "flnc.filter_summary"),
            Output("report_csv", "FLNC report", "FLNC report in CSV", "Zorvik.FileTypes.csv", "flnc.report")};
        // Assigning replaces the empty array set by Common. This boolean option id is the one the
        // resolved-contract tests below set to false and to "no".
        c["tool_contract"]["schema_options"] = {
            {{"default", true},
             {"description", "Require FL reads to have a poly(A) tail and remove it."},
             {"id", "tavrin_refine.task_options.require_polya_tc"},
             {"name", "Require and Trim Poly(A) Tail"},
             {"optionTypeId", "boolean"}}};
        return c;
    }
    // cluster has one input and one output, a TranscriptSet named unpolished, and no options.
    if (tool == "cluster") {
        json c = Common(tool, "tavrin3 cluster - cluster FLNC reads and generate unpolished transcripts (FLNC to UNPOLISHED)");
        c["tool_contract"]["input_types"] = {Input("flnc_bam", "FLNC Consensus Sequences",
                                                   "FLNC Consensus DataSet or .bam file", "Zorvik.DataSet.ConsensusReadSet")};
        c["tool_contract"]["output_types"] = {Output("transcript_set", "TranscriptSet", "Consensus DataSet and .bam file",
                                                     "Zorvik.DataSet.TranscriptSet", "unpolished")};
        return c;
    }
    // polish takes the TranscriptSet and a SubreadSet. It writes a polished TranscriptSet plus a
    // cluster report CSV.
    if (tool == "polish") {
        json c = Common(tool, "tavrin3 polish - polish transcripts using subreads (UNPOLISHED to POLISHED)");
        c["tool_contract"]["input_types"] = {
            Input("transcript_set", "TranscriptSet", "Consensus DataSet or .bam file", "Zorvik.DataSet.TranscriptSet"),
            Input("subread_set", "SubreadSet", "Subreads DataSet or .bam file", "Zorvik.DataSet.SubreadSet")};
        c["tool_contract"]["output_types"] = {
            Output("transcript_set", "TranscriptSet", "Consensus DataSet or .bam file", "Zorvik.DataSet.TranscriptSet", "polished"),
            Output("cluster_report", "CSV", "cluster report csv", "Zorvik.FileTypes.csv", "polished.cluster_report")};
        return c;
    }
    // Reached for summarize, which reads transcripts and barcodes into one CSV overview.
    json c = Common(tool, "tavrin3 summarize - create barcode overview from transcripts (POLISHED to CSV)");
    c["tool_contract"]["input_types"] = {
        Input("transcript_set", "TranscriptSet", "Consensus DataSet or .bam file", "Zorvik.DataSet.TranscriptSet"),
        Input("barcode_set", "BarcodeSet", "Barcode DataSet or .fasta file", "Zorvik.DataSet.BarcodeSet")};
    c["tool_contract"]["output_types"] = {
        Output("csv", "Csv", "Isoform Barcode CSV overview", "Zorvik.FileTypes.csv", "barcode_overview")};
    return c;
}

}  // namespace

// Runs --emit-tool-contract for each of the four tools. Each run must exit 0 with nothing on
// standard error. The parsed comparison reports differences in content, and the dump(4) comparison
// then fixes the formatting.
TEST(ToolContract, every_tool_emits_its_contract_sorted_and_indented)
{
    for (const std::string tool : {"refine", "cluster", "polish", "summarize"}) {
        // No other arguments are given, so emitting the contract must not depend on input files.
        const ProcessResult result = RunTavrin3({tool, "--emit-tool-contract"});
        ASSERT_EQ(0, result.status) << tool;
        EXPECT_EQ("", result.err);
        const json expected = ExpectedContract(tool);
        EXPECT_EQ(expected, json::parse(result.out)) << tool;
        // Byte for byte: keys sorted, four spaces per level, no final line break.
        EXPECT_EQ(expected.dump(4), result.out) << tool;
    }
}

// Every case ends with exit status 1. With an empty errStart the contract must be read and
// accepted, and the run fails later. Otherwise standard error must begin with errStart and
// standard output must stay empty.
TEST(ToolContract, resolved_contract_is_read_or_refused_with_the_file_named)
{
    TempDir dir;
    // The good contract names inputs and an output inside the temporary folder, none of which are
    // created. refine therefore gets past the contract, stops on the missing inputs and never
    // writes o.xml.
    const std::string good = dir.Write("good.json", R"({"resolved_tool_contract": {
        "options": {"tavrin_refine.task_options.require_polya_tc": false},
        "log_level": "INFO", "nproc": 2, "input_files": [")" + dir.File("a.bam") + R"(", ")" +
        dir.File("p.fasta") + R"("], "output_files": [")" + dir.File("o.xml") + R"("]}})");
    // Sets a known cluster option plus a key said to come from a newer version, whose value is an
    // array. cluster must accept the file instead of rejecting the unfamiliar key or value.
    const std::string foreign = dir.Write("foreign.json", R"({"resolved_tool_contract": {
        "options": {"tavrin_cluster.task_options.numthreads": 4,
                    "tavrin_cluster.task_options.of_a_newer_version": [1]},
        "log_level": "INFO", "nproc": 2}})");
    // Gives the boolean option a string. The refusal must name the option by its short id and
    // quote the value "no".
    const std::string wrongType = dir.Write("wrong.json", R"({"resolved_tool_contract": {
        "options": {"tavrin_refine.task_options.require_polya_tc": "no"}, "log_level": "INFO", "nproc": 2}})");
    // A document cut off after its opening brace. Only the prefix of the message is checked,
    // because the parser's own wording follows the colon.
    const std::string broken = dir.Write("broken.json", "{");
    // A path that is never written, so opening it fails.
    const std::string missing = dir.File("missing.json");

    // errStart is either empty, meaning the contract must be accepted, or the exact text standard
    // error must begin with.
    struct Case
    {
        std::string tool;
        std::string file;
        std::string errStart;
    };
    const std::vector<Case> cases{
        // A usable contract reaches the runner (which stops on the missing inputs).
        {"refine", good, ""},
        // So does one that sets an option outside the contract, or one of
        // another version of the tool.
        {"cluster", foreign, ""},
        {"cluster", missing, "ERROR: CLI::Run - could not open resolved tool contract: " + missing},
        {"refine", broken, "ERROR: CLI::Run - invalid resolved tool contract " + broken + ": "},
        {"refine", wrongType, "ERROR: CLI::Run - invalid resolved tool contract " + wrongType +
                                  ": Zorvik::CLI::ResolvedToolContract - value \"no\" for option require_polya_tc is not a boolean"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunTavrin3({c.tool, "--resolved-tool-contract", c.file});
        EXPECT_EQ(1, result.status) << c.file;
        // An accepted contract still fails, because its inputs are absent. The checks are that the
        // failure is not a contract error and that no output was produced.
        if (c.errStart.empty()) {
            EXPECT_EQ(std::string::npos, result.err.find("ERROR: CLI::Run")) << result.err;
            EXPECT_FALSE(std::filesystem::exists(dir.File("o.xml")));
            continue;
        }
        // find must return 0, so the message has to open standard error rather than appear
        // anywhere in it.
        EXPECT_EQ(0u, result.err.find(c.errStart)) << result.err;
        EXPECT_EQ("", result.out);
    }
}

// A value nested many thousand levels deep used to overflow the stack of
// every tool before its logger existed: the contract is refused, naming it,
// and nothing is written.
TEST(ToolContract, a_contract_nested_too_deep_is_refused_before_any_work)
{
    TempDir dir;
    // 100000 nested arrays, far past the 64-level limit named in the expected message. deepObject
    // below gives the same depth with objects, in the form {"a":{"a":...1}...}.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += R"({"a":)";
        return text + "1" + std::string(100000, '}');
    }();
    // Writes a contract whose only option holds the given value, spliced in as raw text so the
    // nesting reaches the file as written. The input paths go through json dump so they are quoted
    // and escaped.
    const auto contract = [&dir](const std::string& name, const std::string& key,
                                 const std::string& value, const std::vector<std::string>& inputs,
                                 const std::string& output) {
        json files = inputs;
        return dir.Write(name, R"({"resolved_tool_contract": {"options": {")" + key + R"(": )" +
                                   value + R"(}, "log_level": "INFO", "nproc": 1, "input_files": )" +
                                   files.dump() + R"(, "output_files": [")" + dir.File(output) +
                                   R"("]}})");
    };
    // Real example inputs, so a tool that got past the contract would have data to start on and
    // would write output.
    const std::string ccs = TAVRIN_SOURCE_DIR "/examples/small/ccs.bam";
    const std::string primers = TAVRIN_SOURCE_DIR "/examples/small/primers.fasta";
    struct Case
    {
        std::string tool;
        std::string file;
    };
    // The cases cover an unknown key and a known key for cluster, refine's boolean option and an
    // unknown summarize key, with both array and object nesting. The depth refusal must come
    // whether or not the tool knows the key.
    const std::vector<Case> cases{
        {"cluster", contract("c1.json", "tavrin_cluster.task_options.zz", deep, {ccs}, "u.bam")},
        {"cluster", contract("c2.json", "tavrin_cluster.task_options.zz", deepObject, {ccs}, "u.bam")},
        {"cluster", contract("c3.json", "tavrin_cluster.task_options.poa_coverage", deep, {ccs}, "u.bam")},
        {"refine", contract("r.json", "tavrin_refine.task_options.require_polya_tc", deep,
                            {ccs, primers}, "f.bam")},
        {"summarize", contract("s.json", "tavrin_summarize.task_options.zz", deep, {ccs}, "s.csv")},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunTavrin3({c.tool, "--resolved-tool-contract", c.file});
        EXPECT_EQ(1, result.status) << c.file;
        // This one line must be the whole of standard error, so any earlier log output or crash
        // report fails the case.
        EXPECT_EQ("ERROR: CLI::Run - invalid resolved tool contract " + c.file +
                      ": Zorvik::CLI::ResolvedToolContract - JSON text nested deeper than 64 levels",
                  result.err);
        EXPECT_EQ("", result.out);
    }
    // The folder must hold only the five contract files written above, one per case. An output or
    // log file left by any tool would raise the count.
    EXPECT_EQ(cases.size(), FilesIn(dir.File("")).size());
}

// A key of the contract is logged escaped: one holding a line break cannot
// forge a log line. A value nested moderately deep is taken.
TEST(ToolContract, an_unknown_key_is_logged_escaped_and_a_moderately_nested_value_runs)
{
    TempDir dir;
    // Twenty levels, within the 64-level limit, so both values are parsed and then skipped as
    // unknown options.
    const std::string nested = std::string(20, '[') + std::string(20, ']');
    // Inside the raw string, backslash-n is a JSON escape, so the decoded key holds a real line
    // break.
    const std::string file = dir.Write(
        "rtc.json", R"({"resolved_tool_contract": {"options": {
        "tavrin_cluster.task_options.zz\n>|> FORGED line": )" + nested + R"(,
        "tavrin_cluster.task_options.deep": )" + nested + R"(},
        "log_level": "DEBUG", "nproc": 1,
        "input_files": [")" TAVRIN_SOURCE_DIR R"(/examples/small/ccs.bam"],
        "output_files": [")" + dir.File("u.bam") + R"("]}})");
    const ProcessResult result = RunTavrin3({"cluster", "--resolved-tool-contract", file});
    // Unknown options are logged at DEBUG and skipped, not treated as errors, so the run must
    // succeed.
    ASSERT_EQ(0, result.status) << result.err;
    // In the expected text the line break is the two characters backslash and n, and the key
    // appears without its tavrin_cluster.task_options. prefix.
    EXPECT_NE(std::string::npos,
              result.err.find("Ignoring option zz\\n>|> FORGED line of the resolved tool contract"))
        << result.err;
    EXPECT_NE(std::string::npos, result.err.find("Ignoring option deep of the resolved"));
    // No real line break may come before the forged marker anywhere in standard error.
    EXPECT_EQ(std::string::npos, result.err.find("\n>|> FORGED")) << result.err;
    // The output is named u.bam, yet the finished run is shown by u.transcriptset.xml written
    // beside it.
    EXPECT_TRUE(std::filesystem::exists(dir.File("u.transcriptset.xml")));
}

// A value of a contract may be as large as the file. Every message that
// quotes a value or path given to the run quotes at most its first 200
// bytes, so the error stays one short line.
TEST(ToolContract, every_message_quoting_a_given_value_is_bounded)
{
    TempDir dir;
    // One mebibyte of 'v'. Every message must quote only its first 200 bytes followed by "...",
    // which is the text in quoted.
    const std::string huge(1 << 20, 'v');
    const std::string quoted = std::string(200, 'v') + "...";
    const std::string ccs = TAVRIN_SOURCE_DIR "/examples/small/ccs.bam";
    const std::string primers = TAVRIN_SOURCE_DIR "/examples/small/primers.fasta";
    // Builds the document with json rather than raw text, so huge paths and keys are escaped and
    // the file stays valid JSON (except in the cut.json case).
    const auto contract = [&dir](const std::string& name, const json& inputs,
                                 const json& outputs, const json& options) {
        const json document = {{"resolved_tool_contract",
                                {{"options", options},
                                 {"log_level", "INFO"},
                                 {"nproc", 1},
                                 {"input_files", inputs},
                                 {"output_files", outputs}}}};
        return dir.Write(name, document.dump());
    };
    const json none = json::object();
    struct Case
    {
        std::string label;
        std::vector<std::string> args;
        // message is a prefix that must appear somewhere in the combined output, just before the
        // quoted value.
        std::string message;  // up to the quoted value
    };
    // The cases cover values from the contract and from the command line: log file, input and
    // primer paths, an unreadable data set, an output name, a numeric option, an option key and
    // text where the JSON reader stops. The command-line values are 100000 bytes, still far past
    // the 200-byte cut.
    const std::vector<Case> cases{
        {"log file",
         {"cluster", "--resolved-tool-contract",
          contract("log.json", {ccs}, {dir.File("u.bam")},
                   {{"tavrin_cluster.task_options.log_file", huge}})},
         "ERROR: could not open log file: "},
        {"log file on the command line",
         {"cluster", ccs, dir.File("u.bam"), "--log-file", std::string(100000, 'v')},
         "ERROR: could not open log file: "},
        {"missing input",
         {"cluster", "--resolved-tool-contract", contract("in.json", {huge}, {dir.File("u.bam")}, none)},
         "Input data file does not exist: "},
        {"missing input of polish",
         {"polish", "--resolved-tool-contract",
          contract("polish.json", {huge, ccs}, {dir.File("p.transcriptset.xml")}, none)},
         "Input data file does not exist: "},
        {"missing primers",
         {"refine", "--resolved-tool-contract",
          contract("primers.json", {ccs, huge + ".fasta"}, {dir.File("f.bam")}, none)},
         "Input barcode file does not exist: "},
        {"unreadable dataset",
         {"summarize", "--resolved-tool-contract",
          contract("summarize.json", {huge + ".bam"}, {dir.File("s.csv")}, none)},
         "Input file "},
        {"output name",
         {"cluster", "--resolved-tool-contract", contract("out.json", {ccs}, {huge + ".bam"}, none)},
         "ERROR: Output file "},
        {"a number on the command line",
         {"cluster", ccs, dir.File("u.bam"), "-j", std::string(100000, 'v')},
         "Zorvik::CLI::Results - invalid value for option "},
        {"option key",
         {"cluster", "--resolved-tool-contract", contract("key.json", {ccs}, {dir.File("u.bam")}, {{huge, 1}})},
         "Zorvik::CLI - unexpected option ID format: "},
        {"text the JSON reader stops in",
         {"cluster", "--resolved-tool-contract", dir.Write("cut.json", "{\"resolved_tool_contract\": \"" + huge)},
         "ERROR: CLI::Run - invalid resolved tool contract "},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunTavrin3(c.args);
        EXPECT_EQ(1, result.status) << c.label;
        // Both streams are joined, so the checks hold whichever stream the tool prints to. The
        // joined text must stay under 1000 bytes.
        const std::string message = result.out + result.err;
        EXPECT_LT(message.size(), 1000u) << c.label;
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.label << ": " << message.substr(0, 1000);
        // The cut.json message starts with that file's short path, so in that case only the length
        // bound and the prefix are checked.
        if (c.label != "text the JSON reader stops in") {
            EXPECT_NE(std::string::npos, message.find(quoted)) << c.label << ": "
                                                               << message.substr(0, 1000);
        }
    }
    // Several cluster cases name u.bam as their output, and none may get far enough to create it.
    EXPECT_FALSE(std::filesystem::exists(dir.File("u.bam")));
}

// A value given to a run may hold line breaks: file names may. Quoted as it
// stood, such a value printed a line of its own, shaped like a log line. Every
// quoted value now has its control bytes spelt out, so each message stays one
// line; the value is still recognisable in it.
TEST(ToolContract, every_quoted_value_has_its_control_bytes_spelt_out)
{
    TempDir dir;
    // forged holds a line break and a tab. spelt is the same text with each of them written as a
    // backslash escape, and every run's combined output must contain it.
    const std::string forged = "\n>|> FORGED -|- FATAL\tline";
    const std::string spelt = "\\n>|> FORGED -|- FATAL\\tline";
    const std::string ccs = TAVRIN_SOURCE_DIR "/examples/small/ccs.bam";
    const std::string primers = TAVRIN_SOURCE_DIR "/examples/small/primers.fasta";
    const std::string subreads = TAVRIN_SOURCE_DIR "/examples/small/subreads.subreadset.xml";
    // Output folder shared by the cases. Its name ends in a slash, so out + "f.bam" is a path
    // inside it.
    const std::string out = dir.File("out/");
    std::filesystem::create_directory(out);
    // Files and a folder that exist under such names.
    const std::string fasta = dir.Write("x" + forged + ".fasta", ">a\nACGT\n");
    const std::string existing = dir.Write("o" + forged + ".bam", "");
    const std::string empty = dir.Write("e" + forged + ".bam", "");
    const std::string folder = dir.File("folder" + forged);
    std::filesystem::create_directory(folder);
    // A real TranscriptSet is made first for the polish and summarize cases. cluster writes it as
    // t.transcriptset.xml beside t.bam.
    ASSERT_EQ(0, RunTavrin3({"cluster", ccs, dir.File("t.bam")}).status);
    const std::string transcripts = dir.File("t.transcriptset.xml");
    // Never created. The cases append an extension or /log to it to reach different existence
    // checks.
    const std::string missing = dir.File("missing" + forged);
    // Every contract here has the same input and output and varies only its options. DEBUG is the
    // log level, so an ignored option gets its log line.
    const auto contract = [&dir](const std::string& name, const json& options) {
        const json document = {{"resolved_tool_contract",
                                {{"options", options},
                                 {"log_level", "DEBUG"},
                                 {"nproc", 1},
                                 {"input_files", {TAVRIN_SOURCE_DIR "/examples/small/ccs.bam"}},
                                 {"output_files", {dir.File("out/c.bam")}}}}};
        return dir.Write(name, document.dump());
    };
    struct Case
    {
        std::string label;
        std::vector<std::string> args;
        // Expected exit status. The cases expecting 0 succeed, yet must still spell out the forged
        // text wherever they print it.
        int status;
    };
    // Each case carries the forged text in a single value: the tool name, a path, an option name
    // or value, or a contract key.
    const std::vector<Case> cases{
        {"unknown tool", {"refine" + forged}, 1},
        {"refine: missing input", {"refine", missing + ".bam", primers, out + "f.bam"}, 1},
        {"refine: input of another type", {"refine", fasta, primers, out + "f.bam"}, 1},
        {"refine: primers of another type", {"refine", ccs, missing + ".txt", out + "f.bam"}, 1},
        {"refine: missing primers", {"refine", ccs, missing + ".fasta", out + "f.bam"}, 1},
        {"refine: log file", {"refine", ccs, primers, out + "f.bam", "--log-file", missing + "/log"}, 1},
        {"refine: unknown option", {"refine", ccs, primers, out + "f.bam", "--zz" + forged}, 1},
        {"cluster: missing input", {"cluster", missing + ".bam", out + "c.bam"}, 1},
        {"cluster: input of another type", {"cluster", fasta, out + "c.bam"}, 1},
        {"cluster: output extension", {"cluster", ccs, out + "c" + forged + ".txt"}, 1},
        {"cluster: output folder", {"cluster", ccs, missing + "/c.bam"}, 1},
        {"cluster: cluster file is a folder", {"cluster", ccs, out + "c.bam", folder}, 1},
        {"cluster: thread count", {"cluster", ccs, out + "c.bam", "-j", "1" + forged}, 1},
        {"cluster: existing output", {"cluster", ccs, existing}, 0},
        {"polish: missing input", {"polish", missing + ".xml", subreads, out + "p.bam"}, 1},
        {"polish: input of another type", {"polish", fasta, subreads, out + "p.bam"}, 1},
        {"polish: missing subreads", {"polish", transcripts, missing + ".xml", out + "p.bam"}, 1},
        {"polish: report name", {"polish", transcripts, subreads, out + "p.bam", out + "r" + forged}, 1},
        {"summarize: missing input", {"summarize", missing + ".bam", out + "s.csv"}, 1},
        {"summarize: unreadable input", {"summarize", empty, out + "s.csv"}, 1},
        {"refine: INFO lines", {"refine", ccs, primers, out + "f" + forged + ".bam", "--log-level", "INFO"}, 0},
        {"refine: output extension", {"refine", ccs, primers, out + "f" + forged + ".txt"}, 1},
        {"summarize: log file", {"summarize", transcripts, out + "s.csv", "--log-file", missing + "/log"}, 1},
        {"contract: option id", {"cluster", "--resolved-tool-contract", contract("id.json", {{"zz" + forged, 1}})}, 1},
        {"contract: unknown option",
         {"cluster", "--resolved-tool-contract",
          contract("unknown.json", {{"tavrin_cluster.task_options.zz" + forged, 1}})},
         0},
        {"contract: log file",
         {"cluster", "--resolved-tool-contract",
          contract("log.json", {{"tavrin_cluster.task_options.log_file", missing + "/log"}})},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ProcessResult result = RunTavrin3(c.args);
        EXPECT_EQ(c.status, result.status) << result.err;
        for (const std::string& stream : {result.out, result.err}) {
            // Neither stream may hold a line break followed by the marker, nor start with it, so
            // the forged text never opens a line.
            EXPECT_EQ(std::string::npos, stream.find("\n>|> FORGED")) << stream;
            EXPECT_NE(0u, stream.rfind(">|> FORGED", 0)) << stream;
        }
        // The spelt-out form must be present, which shows the value was quoted rather than
        // dropped.
        EXPECT_NE(std::string::npos, (result.out + result.err).find(spelt)) << result.err;
    }
}

// The DEBUG line of an unknown key quotes it as every message does: a key
// of a megabyte shows its first 200 bytes.
TEST(ToolContract, the_line_of_an_unknown_key_is_bounded)
{
    TempDir dir;
    // The known prefix plus a one-mebibyte suffix. The log line names the key without its prefix,
    // so the 200 quoted bytes are all 'k'.
    const std::string key = "tavrin_cluster.task_options." + std::string(1 << 20, 'k');
    const json document = {{"resolved_tool_contract",
                            {{"options", {{key, 1}}},
                             {"log_level", "DEBUG"},
                             {"nproc", 1},
                             {"input_files", {TAVRIN_SOURCE_DIR "/examples/small/ccs.bam"}},
                             {"output_files", {dir.File("c.bam")}}}}};
    const ProcessResult result =
        RunTavrin3({"cluster", "--resolved-tool-contract", dir.Write("rtc.json", document.dump())});
    // Even at this size, an unknown key is not an error.
    ASSERT_EQ(0, result.status) << result.err.substr(0, 1000);
    EXPECT_NE(std::string::npos,
              result.err.find("Ignoring option " + std::string(200, 'k') +
                              "... of the resolved tool contract"));
    // Standard error stays far below the size of the key, so the key was not printed in full
    // anywhere.
    EXPECT_LT(result.err.size(), 100000u);
}

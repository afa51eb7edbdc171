#include "charlie/CharlieWorkflow.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DataSetQuery.h"
#include "OutputPrefix.h"
#include "OutputSet.h"
#include "ToolLogger.h"
#include "charlie/CharlieSettings.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetType.h"
#include "io/FastaReader.h"
#include "io/FastaSequence.h"
#include "io/FileUtils.h"
#include "logging/Logging.h"
#include "record/BamRecord.h"
#include "record/Tag.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Charlie {

namespace {

// Forward and reverse barcode index; (-1, -1) stands for reads without
// barcodes. Ordered as signed numbers, forward index first.
using BarcodePair = std::pair<int16_t, int16_t>;

// The overview while the records are read: every pair seen (the columns)
// and each transcript's count per pair (the rows, in byte order of names).
struct BarcodeOverview
{
    std::set<BarcodePair> Pairs;
    std::map<std::string, std::map<BarcodePair, int32_t>> Counts;
};

const BarcodePair Unbarcoded{-1, -1};

void Log(Logging::LogLevel level, const char* function, const std::string& text)
{
    Logging::LogMessage(__FILE__, function, __LINE__, level, Logging::Logger::Current()) << text;
}

// Logs at FATAL and ends the process; the outputs not yet committed are
// removed on the way out, and the logger writes its queue.
[[noreturn]] void Fatal(const char* function, const std::string& text)
{
    Log(Logging::LogLevel::FATAL, function, text);
    std::exit(EXIT_FAILURE);
}

// Splits at every separator; empty pieces count, so "" gives one piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// A decimal field read as std::stoi reads it (leading blanks, a sign, digits
// up to the first other character, 32 bits); false when it holds none.
bool ParseField(const std::string& field, int32_t& value)
{
    try {
        value = std::stoi(field);
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

bool IsBarcodeInput(BAM::DataSetType type)
{
    return type == BAM::DataSetType::BARCODE_SET || type == BAM::DataSetType::REFERENCE_SET;
}

// The record names of the barcode input's one FASTA file, in file order;
// entry i names barcode index i.
std::vector<std::string> BarcodeNames(const std::string& barcodeInput)
{
    const std::vector<std::string> fastaFiles = BAM::DataSet{barcodeInput}.FastaFiles();
    if (fastaFiles.size() != 1) Fatal("Runner", "Only one barcode fasta file allowed!");
    std::vector<std::string> names;
    BAM::FastaReader reader{fastaFiles.front()};
    BAM::FastaSequence sequence;
    while (reader.GetNext(sequence))
        names.push_back(sequence.Name());
    return names;
}

// The row name of a record: always from its hole number, never its name.
std::string TranscriptName(const BAM::BamRecord& record)
{
    if (!record.HasHoleNumber())
        Fatal("Runner", "ERROR: Invalid consensus BAM input. Missing hole number record " +
                            Utility::BoundedText(record.FullName()));
    // A hole number that is text or beyond 32 bits would otherwise surface
    // as a bare conversion error without the record's name.
    const BAM::Tag zm = record.Impl().TagValue("zm");
    const int64_t holeNumber = zm.IsIntegral() ? zm.ToInt64() : INT64_MIN;
    if (holeNumber < INT32_MIN || holeNumber > INT32_MAX)
        Fatal("Runner",
              "ERROR: Invalid consensus BAM input. Invalid hole number for record " +
                  Utility::BoundedText(record.FullName()));
    return "transcript/" + std::to_string(holeNumber);
}

// Adds the barcode counts of one record (tag ib: groups "forward,reverse,count"
// joined by ";"). A later count for the same transcript and pair replaces
// the earlier one.
void AddRecord(const BAM::BamRecord& record, BarcodeOverview& overview)
{
    const std::string name = TranscriptName(record);
    if (!record.Impl().HasTag("ib"))
        Fatal("Runner",
              "ERROR: Invalid consensus BAM input. Missing tag ib for record " +
                  Utility::BoundedText(record.FullName()));
    const std::string invalid = "ERROR: Invalid consensus BAM input. Invalid ib tag for record " +
                                Utility::BoundedText(record.FullName());
    const BAM::Tag ib = record.Impl().TagValue("ib");
    if (ib.Type() != BAM::TagType::STRING) Fatal("Runner", invalid);

    auto& counts = overview.Counts[name];
    for (const std::string& group : Split(boost::get<std::string>(ib.Data()), ';')) {
        const std::vector<std::string> fields = Split(group, ',');
        int32_t forward = 0;
        int32_t reverse = 0;
        int32_t count = 0;
        if (fields.size() != 3 || !ParseField(fields[0], forward) ||
            !ParseField(fields[1], reverse) || !ParseField(fields[2], count))
            Fatal("Runner", invalid);
        // Indices are 16-bit: 65535 is the -1 of reads without barcodes.
        const BarcodePair pair{static_cast<int16_t>(forward), static_cast<int16_t>(reverse)};
        overview.Pairs.insert(pair);
        counts[pair] = count;
    }
}

std::string PairLabel(const BarcodePair& pair, const std::vector<std::string>& barcodeNames)
{
    if (pair == Unbarcoded) return "unbarcoded";
    const std::string forward = std::to_string(pair.first);
    const std::string reverse = std::to_string(pair.second);
    if (barcodeNames.empty()) return forward + "--" + reverse;
    const int n = static_cast<int>(barcodeNames.size());
    if (pair.first < 0 || pair.first >= n || pair.second < 0 || pair.second >= n)
        Fatal("Runner", "Barcode index out of bounds. Requested indices " + forward + " and " +
                            reverse + ", but only " + std::to_string(n) +
                            " barcodes are available!");
    return barcodeNames[pair.first] + "--" + barcodeNames[pair.second];
}

// Header "name" and a column per pair, then a row per transcript; no line
// end after the last row, nothing quoted.
void WriteCsv(const BarcodeOverview& overview, const std::vector<std::string>& barcodeNames,
              std::ostream& out)
{
    out << "name";
    for (const BarcodePair& pair : overview.Pairs)
        out << ',' << PairLabel(pair, barcodeNames);
    for (const auto& row : overview.Counts) {
        out << '\n' << row.first;
        for (const BarcodePair& pair : overview.Pairs) {
            const auto found = row.second.find(pair);
            out << ',' << (found == row.second.end() ? 0 : found->second);
        }
    }
}

// The files that the output must not replace: the inputs and every file
// their datasets name.
std::vector<std::string> ProtectedInputs(const CharlieWorkflow::InputSelection& selection)
{
    std::vector<std::string> inputs = Utility::InputFilesOf(selection.Transcripts);
    if (!selection.Barcodes.empty()) {
        const std::vector<std::string> barcodeFiles = Utility::InputFilesOf(selection.Barcodes);
        inputs.insert(inputs.end(), barcodeFiles.begin(), barcodeFiles.end());
    }
    return inputs;
}

// The overview's name from the CSV argument.
std::string CsvFileFor(const std::string& outputCsv)
{
    return Utility::OutputPrefix(outputCsv, nullptr) + ".csv";
}

// An output name too long for its folder is refused before any input is
// read. Which CSV argument counts is left to ParsePositionalArgs: every
// one is checked.
void CheckOutputNames(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (Utility::EndsWith(arg, ".csv")) Utility::CheckOutputNamesFit({CsvFileFor(arg)});
}

}  // namespace

CharlieWorkflow::InputSelection CharlieWorkflow::ParsePositionalArgs(
    const std::vector<std::string>& args)
{
    InputSelection selection;
    for (const std::string& arg : args) {
        if (Utility::EndsWith(arg, ".xml") || Utility::EndsWith(arg, ".fasta") ||
            Utility::EndsWith(arg, ".bam")) {
            const BAM::DataSetType type = Utility::InputDataSetType(arg);
            if (Utility::IsReadInput(type)) {
                if (!selection.Transcripts.empty())
                    Fatal(__func__, "Only one transcript input file allowed!");
                if (!BAM::PathExists(arg))
                    Fatal(__func__,
                          "ERROR: Input data file does not exist: " + Utility::QuotedPath(arg));
                selection.Transcripts = arg;
            } else if (IsBarcodeInput(type)) {
                if (!selection.Barcodes.empty())
                    Fatal(__func__, "Only one barcode input file allowed!");
                selection.Barcodes = arg;
            } else {
                Fatal(__func__, "ERROR: Unsupported file " + Utility::QuotedPath(arg) +
                                    " of type " + BAM::DataSet::TypeName(type));
            }
        } else if (Utility::EndsWith(arg, ".csv")) {
            if (!selection.OutputCsv.empty()) Fatal(__func__, "Only one output csv file allowed!");
            selection.OutputCsv = arg;
            if (BAM::PathExists(arg))
                Log(Logging::LogLevel::WARN, __func__,
                    "Warning: Overwriting existing output file: " + Utility::QuotedPath(arg));
        }
    }
    return selection;
}

int CharlieWorkflow::Runner(const Zorvik::CLI::Results& options)
{
    // Unlike the other tools, summarize logs to standard output.
    Utility::SetupToolLogger(options, std::cout);
    const CharlieSettings settings{options};

    if (settings.InputFiles.size() > 3) {
        std::cerr << "ERROR: Please provide the input transcriptset.xml/BAM file and output.csv "
                     "file name"
                  << std::endl;
        return EXIT_FAILURE;
    }
    CheckOutputNames(settings.InputFiles);
    const InputSelection selection = ParsePositionalArgs(settings.InputFiles);

    std::vector<std::string> barcodeNames;
    if (!selection.Barcodes.empty()) barcodeNames = BarcodeNames(selection.Barcodes);

    const std::string csvFile = CsvFileFor(selection.OutputCsv);

    // The overview is written under a temporary name and appears only when
    // complete; an output that would replace an input is refused here.
    Utility::OutputSet outputs{ProtectedInputs(selection)};
    outputs.KeepFiles(options.GivenTexts());
    // Also removes what a killed run writing the overview left behind.
    outputs.PrepareTargets({csvFile}, __func__);
    std::ostream& csv = outputs.AddText(csvFile);

    const BAM::DataSet dataset{selection.Transcripts};
    const auto query = Utility::DataSetQuery(dataset);

    Log(Logging::LogLevel::INFO, __func__, "Start BAM parsing");
    BarcodeOverview overview;
    BAM::BamRecord record;
    while (query->GetNext(record))
        AddRecord(record, overview);
    Log(Logging::LogLevel::INFO, __func__, "End BAM parsing");

    Log(Logging::LogLevel::INFO, __func__, "Start CSV writing");
    WriteCsv(overview, barcodeNames, csv);
    outputs.Commit();
    Log(Logging::LogLevel::INFO, __func__, "End CSV writing");
    return EXIT_SUCCESS;
}

}  // namespace Charlie
}  // namespace Zorvik

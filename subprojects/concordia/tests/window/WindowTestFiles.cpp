/*
 * Writes the small input files for the window tests. A FASTA is written with lines wrapped at 60
 * bases and then indexed. A BAM is built from SAM text holding a header and one line per
 * MappedRead; the samtools executable converts it through std::system, and the .zqi index is built
 * beside the result. SamLine derives each read's query name, default bases and tags from its CIGAR
 * and fields. ReadRecords reads every record back through a DataSet query.
 */
#include "WindowTestFiles.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "header/ReadGroupId.h"
#include "io/BamFile.h"
#include "Sequence.h"
#include "io/IndexedFastaFile.h"
#include "query/EntireFileQuery.h"

namespace WindowTests {
namespace {

// Query length of a CIGAR text: the operations that consume read bases.
int32_t QueryLength(const std::string& cigar)
{
    // Digits build the count of the next operation, which resets after it. For example, "10=40S"
    // gives 50 and "5=200D5=" gives 10, since D uses no read bases.
    int32_t length = 0;
    int32_t count = 0;
    for (const char c : cigar) {
        if (c >= '0' && c <= '9') {
            count = count * 10 + (c - '0');
            continue;
        }
        if (c == '=' || c == 'X' || c == 'I' || c == 'S') length += count;
        count = 0;
    }
    return length;
}

void WriteFrames(std::ostream& line, const char* tag, const std::vector<uint16_t>& frames)
{
    // An empty vector writes no tag at all.
    if (frames.empty()) return;
    // B:S is the SAM array of unsigned 16-bit values.
    line << '\t' << tag << ":B:S";
    for (const uint16_t value : frames) line << ',' << value;
}

std::string SamLine(const MappedRead& read, const std::string& readGroup)
{
    const int32_t length = QueryLength(read.cigar);
    std::string bases = read.bases;
    if (bases.empty()) {
        // The bases cycle ACGT up to the query length, so a length of 6 gives ACGTAC.
        for (int32_t i = 0; i < length; ++i) bases += "ACGT"[i % 4];
    }
    // The record holds the reverse complement, and flag 16 below marks the reverse strand.
    if (read.reverse) bases = Zorvik::Consensus::ReverseComplement(bases);
    std::ostringstream line;
    // SAM positions are 1-based, hence start + 1. The query name is mv1/hole/0_length, and zm, qs
    // and qe repeat the hole number and the span 0..length.
    line << "mv1/" << read.hole << "/0_" << length << '\t' << (read.reverse ? 16 : 0) << '\t'
         << read.reference << '\t' << read.start + 1 << '\t' << read.mapQuality << '\t'
         << read.cigar << "\t*\t0\t0\t" << bases << "\t*\tRG:Z:" << readGroup
         << "\tzm:i:" << read.hole << "\tqs:i:0\tqe:i:" << length << "\trq:f:" << read.accuracy
         << "\tnp:i:1";
    // With no SNR values the sn tag is left out, which gives the record without SNR that the tests
    // use.
    if (!read.snr.empty()) {
        line << "\tsn:B:f";
        for (const float value : read.snr) line << ',' << value;
    }
    WriteFrames(line, "ip", read.ipd);
    WriteFrames(line, "pw", read.pulseWidth);
    line << '\n';
    return line.str();
}

void Run(const std::string& command)
{
    // Any non-zero status throws, with the failing command in the message.
    if (std::system(command.c_str()) != 0) throw std::runtime_error{"failed: " + command};
}

}  // namespace

std::string WriteIndexedFasta(const TempDir& dir, const std::string& name,
                              const FastaRecords& records)
{
    std::string text;
    for (const auto& record : records) {
        text += '>' + record.first + '\n';
        // Sequences are cut into 60-base lines: 400 bases give six lines of 60 and one of 40.
        for (size_t i = 0; i < record.second.size(); i += 60) {
            text += record.second.substr(i, 60) + '\n';
        }
    }
    const std::string path = dir.Write(name, text);
    const Zorvik::BAM::IndexedFastaFile indexed{path};  // builds the .fai beside the file
    return path;
}

std::string WriteIndexedBam(const TempDir& dir, const std::string& name,
                            const std::vector<std::pair<std::string, int>>& references,
                            const std::vector<MappedRead>& reads)
{
    // The same id is written in the @RG line and in the RG tag of every read.
    const std::string readGroup = Zorvik::BAM::ComputeReadGroupId("mv1", "SUBREAD");
    std::ostringstream sam;
    sam << "@HD\tVN:1.5\tSO:unknown\n";
    for (const auto& reference : references) {
        sam << "@SQ\tSN:" << reference.first << "\tLN:" << reference.second << '\n';
    }
    sam << "@RG\tID:" << readGroup
        << "\tPL:ZORVIK\tDS:READTYPE=SUBREAD;BINDINGKIT=736-518-500;"
           "SEQUENCINGKIT=736-664-300;BASECALLERVERSION=5.0.0;FRAMERATEHZ=100.000000\tPU:mv1\n";
    for (const auto& read : reads) sam << SamLine(read, readGroup);

    const std::string samPath = dir.Write(name + ".sam", sam.str());
    const std::string bamPath = dir.File(name);
    // Both paths are single-quoted for the shell, and --no-PG keeps samtools from adding a @PG
    // header line.
    Run(std::string{SAMTOOLS_EXECUTABLE} + " view -b --no-PG -o '" + bamPath + "' '" + samPath +
        "'");
    // The index is built from the finished BAM, so it has to come after the conversion.
    Zorvik::BAM::BamFile{bamPath}.BuildZqiFile();
    return bamPath;
}

std::vector<Zorvik::BAM::BamRecord> ReadRecords(const std::string& bam)
{
    const Zorvik::BAM::DataSet dataset{bam};
    Zorvik::BAM::EntireFileQuery query{dataset};
    std::vector<Zorvik::BAM::BamRecord> records;
    Zorvik::BAM::BamRecord record;
    while (query.GetNext(record)) records.push_back(record);
    return records;
}

}  // namespace WindowTests

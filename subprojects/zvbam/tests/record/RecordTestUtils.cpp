/*
 * Test helpers for the record tests: a temporary folder removed on destruction, a shell runner
 * that captures standard output, and conversions between SAM text, BAM files and BamRecord values.
 * SamToBam and SamtoolsView go through the samtools command via Run. ReadBam and WriteBam call
 * htslib directly on each record's raw data, giving tests an independent reader and writer to
 * compare the library against. AllowMatchOperations changes a process-wide CigarOperation flag and
 * restores it when destroyed, so the change lasts only for the object's lifetime.
 */
#include "RecordTestUtils.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

#include <htslib/sam.h>

namespace RecordTests {

using namespace Zorvik::BAM;

TempDir::TempDir()
{
    // TMPDIR is used when set. mkdtemp replaces the six X's in the string buffer in place and
    // creates the folder under that unique name.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string{base ? base : "/tmp"} + "/zvbam_record_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error{"mkdtemp failed"};
    // path_ keeps the pattern as mkdtemp rewrote it.
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The folder and all of its content are removed through the shell. The exit status is
    // discarded, so a failed removal never throws out of the destructor.
    const std::string cmd = "rm -rf '" + path_ + "'";
    const int rc = std::system(cmd.c_str());
    (void)rc;
}

std::string TempDir::Path(const std::string& name) const { return path_ + "/" + name; }

std::string Run(const std::string& command)
{
    // pclose is the deleter, so the pipe is still closed if an exception is thrown. On success the
    // pointer is released below, which lets pclose run once and its status be checked.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe{popen(command.c_str(), "r"), pclose};
    if (!pipe) throw std::runtime_error{"cannot run: " + command};
    std::string output;
    char buffer[4096];
    size_t n;
    // Reads in chunks of up to 4096 bytes until end of file.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe.release());
    // pclose returns a wait status. A command that was ended by a signal or exited with a non-zero
    // status counts as failed, and its collected output is dropped.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error{"command failed: " + command};
    return output;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out{path, std::ios::binary};
    out << text;
    // The stream state is checked after writing, so both a failed open and a failed write throw.
    if (!out) throw std::runtime_error{"cannot write " + path};
}

std::string ReadText(const std::string& path)
{
    // There is no error check here: a file that cannot be opened yields an empty string.
    std::ifstream in{path, std::ios::binary};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SamToBam(const std::string& samText, const std::string& bamPath)
{
    // The intermediate SAM file sits beside the BAM, named with ".sam" appended, and is left in
    // place.
    const std::string samPath = bamPath + ".sam";
    WriteText(samPath, samText);
    // --no-PG stops samtools from adding a @PG line to the header. Standard error is merged into
    // the captured output, which is then discarded.
    Run(std::string{SAMTOOLS_EXECUTABLE} + " view --no-PG -b -o '" + bamPath + "' '" + samPath +
        "' 2>&1");
}

std::vector<BamRecord> ReadBam(const std::string& bamPath)
{
    std::unique_ptr<samFile, int (*)(samFile*)> file{sam_open(bamPath.c_str(), "rb"), hts_close};
    if (!file) throw std::runtime_error{"cannot open " + bamPath};
    std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> hdr{sam_hdr_read(file.get()),
                                                          sam_hdr_destroy};
    if (!hdr) throw std::runtime_error{"cannot read header of " + bamPath};
    // The library's own header is parsed from the header text that htslib read, so each record can
    // be bound to it after decoding.
    const auto header = BamHeader::ParseSamText(sam_hdr_str(hdr.get()));

    std::vector<BamRecord> records;
    while (true) {
        BamRecord record;
        // A new record is made on each pass, and sam_read1 decodes straight into its raw htslib
        // data.
        const int rc = sam_read1(file.get(), hdr.get(), record.Impl().RawData().get());
        // -1 means end of file; anything below it is a read error.
        if (rc == -1) break;
        if (rc < -1) throw std::runtime_error{"cannot read record of " + bamPath};
        // This must come after sam_read1 has filled the raw data; it attaches the parsed header to
        // the record.
        internal::InstallReadRecord(record, header);
        records.push_back(std::move(record));
    }
    return records;
}

void WriteBam(const std::string& headerText, const std::vector<BamRecord>& records,
              const std::string& bamPath)
{
    std::unique_ptr<samFile, int (*)(samFile*)> file{sam_open(bamPath.c_str(), "wb"), hts_close};
    if (!file) throw std::runtime_error{"cannot open " + bamPath};
    // A null parse result and a failed header write both throw before any record is written.
    std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> hdr{
        sam_hdr_parse(headerText.size(), headerText.c_str()), sam_hdr_destroy};
    if (!hdr || sam_hdr_write(file.get(), hdr.get()) != 0)
        throw std::runtime_error{"cannot write header of " + bamPath};
    // Each record's raw data is written as it is. hts_close runs when the file pointer leaves
    // scope, so the BAM is complete only once WriteBam returns.
    for (const auto& record : records)
        if (sam_write1(file.get(), hdr.get(), record.Impl().RawData().get()) < 0)
            throw std::runtime_error{"cannot write record to " + bamPath};
}

std::string SamtoolsView(const std::string& bamPath)
{
    // There is no -h and no stderr redirection, so the result holds only record lines.
    return Run(std::string{SAMTOOLS_EXECUTABLE} + " view '" + bamPath + "'");
}

std::string SubreadHeaderText(const std::string& readType, const std::string& ipdCodec,
                              const std::string& pwCodec)
{
    // The header has two @SQ lines, and the parameters fill the read group description. With the
    // defaults this gives "DS:READTYPE=SUBREAD;Ipd:CodecV1=ip;PulseWidth:CodecV1=pw".
    return "@HD\tVN:1.6\tSO:unknown\n"
           "@SQ\tSN:chr1\tLN:100000\n"
           "@SQ\tSN:chr2\tLN:5000\n"
           "@RG\tID:rg1\tPL:ZORVIK\tDS:READTYPE=" +
           readType + ";Ipd:" + ipdCodec + "=ip;PulseWidth:" + pwCodec +
           "=pw\tPU:movie1\tPM:VORTEL\n";
}

BamHeader HeaderFromText(const std::string& text) { return BamHeader::ParseSamText(text); }

// The current flag is saved before it is overwritten. allow=true sets RejectMatchOperations to
// false.
AllowMatchOperations::AllowMatchOperations(bool allow)
    : saved_{CigarOperation::RejectMatchOperations}
{
    CigarOperation::RejectMatchOperations = !allow;
}

// Restoring the saved value lets nested guards unwind correctly in reverse order.
AllowMatchOperations::~AllowMatchOperations() { CigarOperation::RejectMatchOperations = saved_; }

}  // namespace RecordTests

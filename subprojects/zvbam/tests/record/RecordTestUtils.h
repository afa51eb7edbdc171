#ifndef ZVBAM_TESTS_RECORD_RECORDTESTUTILS_H
#define ZVBAM_TESTS_RECORD_RECORDTESTUTILS_H

#include <string>
#include <vector>

#include "header/BamHeader.h"
#include "record/BamRecord.h"

namespace RecordTests {

/// A fresh folder under the system temp folder, removed with its content.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const;

private:
    std::string path_;
};

/// Runs a shell command and returns its standard output; throws when it
/// exits with another status than 0.
std::string Run(const std::string& command);

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

/// A BAM file made by samtools from SAM text.
void SamToBam(const std::string& samText, const std::string& bamPath);

/// The records of a BAM file, read with plain htslib into records the way
/// the library's reader fills them.
std::vector<Zorvik::BAM::BamRecord> ReadBam(const std::string& bamPath);

/// Writes records with htslib's sam_write1 under a header given as SAM text.
void WriteBam(const std::string& headerText, const std::vector<Zorvik::BAM::BamRecord>& records,
              const std::string& bamPath);

/// The record lines of `samtools view` of a file.
std::string SamtoolsView(const std::string& bamPath);

/// A subread header: one reference "chr1", read group "rg1" of movie
/// "movie1" with the given read type and frame codecs.
std::string SubreadHeaderText(const std::string& readType = "SUBREAD",
                              const std::string& ipdCodec = "CodecV1",
                              const std::string& pwCodec = "CodecV1");

Zorvik::BAM::BamHeader HeaderFromText(const std::string& text);

/// Switches 'M' acceptance for one scope.
class AllowMatchOperations
{
public:
    explicit AllowMatchOperations(bool allow = true);
    ~AllowMatchOperations();

private:
    bool saved_;
};

}  // namespace RecordTests

#endif

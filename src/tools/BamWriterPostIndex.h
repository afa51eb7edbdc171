#ifndef TAVRIN3_BAMWRITERPOSTINDEX_H
#define TAVRIN3_BAMWRITERPOSTINDEX_H

#include <memory>
#include <string>

#include "header/BamHeader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"

namespace Zorvik {

/// A BAM writer whose file gets its .zqi index once it is complete.
///
/// Records go to a temporary file; the destructor moves it to its final name
/// and then indexes it. A tool that must never leave a BAM file without an
/// index behind ends the process (FATAL, exit status 1) when indexing fails,
/// because a destructor cannot report the failure otherwise. Destroyed while
/// an exception unwinds through it (a run that failed half-way), it publishes
/// nothing: the partial file is discarded and no index is built.
class BamWriterPostIndex
{
public:
    /// Opens the writer (default compression, 4 threads, bins computed,
    /// temporary file); the writer's errors propagate.
    BamWriterPostIndex(std::string filename, const BAM::BamHeader& header);
    ~BamWriterPostIndex();

    BamWriterPostIndex(const BamWriterPostIndex&) = delete;
    BamWriterPostIndex& operator=(const BamWriterPostIndex&) = delete;

    void Write(const BAM::BamRecord& record);

    const std::string& Filename() const { return filename_; }

private:
    std::unique_ptr<BAM::BamWriter> writer_;
    std::string filename_;
    int uncaughtAtStart_;
};

}  // namespace Zorvik

#endif  // TAVRIN3_BAMWRITERPOSTINDEX_H

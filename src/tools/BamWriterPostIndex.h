#ifndef TAVRIN3_BAMWRITERPOSTINDEX_H
#define TAVRIN3_BAMWRITERPOSTINDEX_H

#include <memory>
#include <string>

#include "header/BamHeader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"

namespace Zorvik {

namespace Utility {
class OutputSet;
}

/// A BAM writer whose file gets its .zqi index once it is complete.
///
/// On its own, records go to a temporary file; the destructor moves it to its
/// final name and then indexes it. A tool that must never leave a BAM file
/// without an index behind ends the process (FATAL, exit status 1) when
/// indexing fails, because a destructor cannot report the failure otherwise.
/// Destroyed while an exception unwinds through it (a run that failed
/// half-way), it publishes nothing: the partial file is discarded and no
/// index is built.
///
/// Given an output set, the BAM file and its index are two outputs of that
/// set: both are written under temporary names and appear only when the set
/// is committed, together with the run's other outputs. Close (or the
/// destructor) finishes both; Close reports failures as exceptions.
class BamWriterPostIndex
{
public:
    /// Opens the writer (default compression, 4 threads, bins computed,
    /// temporary file); the writer's errors propagate.
    BamWriterPostIndex(std::string filename, const BAM::BamHeader& header);
    /// The same, writing the file and its index as outputs of `outputs`.
    BamWriterPostIndex(std::string filename, const BAM::BamHeader& header,
                       Utility::OutputSet& outputs);
    ~BamWriterPostIndex();

    BamWriterPostIndex(const BamWriterPostIndex&) = delete;
    BamWriterPostIndex& operator=(const BamWriterPostIndex&) = delete;

    void Write(const BAM::BamRecord& record);

    /// Completes the BAM file and builds its index; std::runtime_error
    /// naming the file when either fails. Further calls do nothing.
    void Close();

    const std::string& Filename() const { return filename_; }

private:
    std::unique_ptr<BAM::BamWriter> writer_;
    std::string filename_;
    Utility::OutputSet* outputs_ = nullptr;
    std::string bamPath_;    // where the records go: the final or the set's temporary name
    std::string indexPath_;  // where the index goes
    bool closed_ = false;
    int uncaughtAtStart_;
};

}  // namespace Zorvik

#endif  // TAVRIN3_BAMWRITERPOSTINDEX_H

#ifndef TAVRIN3_OUTPUTSET_H
#define TAVRIN3_OUTPUTSET_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/DataSetType.h"

namespace Zorvik {
namespace Utility {

namespace internal {
struct OutputEntry;
}

/// The output files of one tool run, published together or not at all.
///
/// Every output is written under a temporary name in its final folder,
/// created exclusively (never through an existing file or symbolic link).
/// Nothing appears under a final name before Commit, which renames the
/// temporaries into place once every output is complete. When anything fails
/// (a write, a close, or the run itself before Commit) all files of the set
/// are removed; a failed rename removes those already renamed too. A process
/// that ends on a signal or through exit() removes the temporaries as well
/// (crash handlers and utility/TemporaryFiles.h); should it end while Commit
/// renames, the renames finish first, so that the folder holds either the
/// whole set or what it held before, never a mix of this run's outputs and
/// an earlier run's.
///
///     OutputSet outputs{InputFilesOf(input)};             // never overwritten
///     outputs.PrepareTargets({prefix + ".csv", prefix + ".bam"}, "Runner");
///     std::ostream& csv = outputs.AddText(prefix + ".csv"); // before any work
///     const std::string& bam = outputs.AddFile(prefix + ".bam");
///     ... write csv; a writer opens `bam` by name and closes it ...
///     outputs.Complete(prefix + ".bam");
///     outputs.Commit();
///
/// Names are checked when they are added, so a run refuses bad output names
/// before it starts working: a name too long for its folder, a folder or
/// other non-regular file, a name whose folder entry is one of the inputs
/// (resolved paths compared), and a name added twice are refused with
/// std::runtime_error. CheckTarget runs the same test on a name that the run
/// may or may not write; PrepareTargets runs it on the names a run is about
/// to add and clears what a killed run left under them.
class OutputSet
{
public:
    /// `inputs`: files the run reads, which no output may replace.
    explicit OutputSet(std::vector<std::string> inputs = {});
    /// Removes every file of a set that was not committed.
    ~OutputSet();

    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    /// Throws std::runtime_error when `filename` cannot be an output.
    void CheckTarget(const std::string& filename) const;

    /// Checks every name as CheckTarget does, then removes the temporary
    /// files that a run writing one of them left behind when it was killed
    /// before it could clean up: regular files in its folder named like the
    /// temporaries of this set (`filename` + "." + 16 lower-case hexadecimal
    /// digits + ".tmp"). Call it before adding these names, so that the
    /// temporaries are those of an earlier run. A file that this run uses is
    /// never removed, whatever its name: an input, a file given to KeepFiles,
    /// the file the current logger writes to (its raw descriptor), and the
    /// files behind standard input, output and error, each compared by
    /// identity (device and inode), so a hard link or another spelling of the
    /// path is kept too. Every removal and every file kept is logged at INFO
    /// under `function`.
    void PrepareTargets(const std::vector<std::string>& filenames, const char* function);

    /// Files that PrepareTargets never removes though the run may not read
    /// them: the files the run was given, which every text of its command
    /// line and of its resolved tool contract names (CLI::Results::
    /// GivenTexts); a text that names no existing file is never matched.
    /// Unlike the inputs, an output may replace them.
    void KeepFiles(const std::vector<std::string>& paths);

    /// A text output: the stream writes to its temporary file; every write
    /// error is kept and reported by Commit.
    std::ostream& AddText(const std::string& filename);
    /// The stream of a text output added before.
    std::ostream& Text(const std::string& filename);

    /// An output that a writer opens by name: returns the temporary name to
    /// write to. The writer must have closed it before Complete is called.
    const std::string& AddFile(const std::string& filename);
    /// Marks a file output as finished; Commit refuses unfinished ones.
    void Complete(const std::string& filename);

    bool Contains(const std::string& filename) const;

    /// Finishes the text outputs and renames every temporary into place.
    /// Throws std::runtime_error naming the failing output; nothing of the
    /// set is left on disk then.
    void Commit();

    /// Removes every file of the set (nothing after a Commit).
    void Discard() noexcept;

private:
    internal::OutputEntry& Find(const std::string& filename);
    internal::OutputEntry& Add(const std::string& filename);
    /// Renames every temporary into place.
    void Publish();

    std::vector<std::string> resolvedInputs_;
    std::vector<std::string> keptFiles_;
    std::vector<std::unique_ptr<internal::OutputEntry>> entries_;
    bool committed_ = false;
    bool discarded_ = false;
};

/// The files a run reads through `input`: the file itself and, for a
/// dataset, every file it names, with the .zqi index of each BAM file.
std::vector<std::string> InputFilesOf(const std::string& input);

/// Refuses, with std::runtime_error naming it, an output name that no file
/// can have: a path of PATH_MAX bytes or more, a name longer than its
/// folder allows, or one whose temporary file's path would reach PATH_MAX.
/// Runs check every final name they will write with it before they read any
/// input; CheckTarget checks it too.
void CheckOutputNamesFit(const std::vector<std::string>& filenames);

/// Whether CheckOutputNamesFit takes the name.
bool OutputNameFits(const std::string& filename);

/// The dataset type of an input file; std::runtime_error naming the file
/// when it cannot be read as a dataset.
BAM::DataSetType InputDataSetType(const std::string& input);

/// Whether a dataset of this type holds reads that a tool takes as its main
/// input: alignment, consensus alignment, consensus read, subread and
/// transcript sets.
bool IsReadInput(BAM::DataSetType type);

/// The absolute path with every symbolic link and "."/".." resolved; for a
/// file that does not exist yet, OutputEntryPath.
std::string ResolvedPath(const std::string& path);

/// The folder entry that writing `path` as an output replaces: its folder
/// resolved, its own name kept. An output that is a symbolic link replaces
/// the link, never the file it points to.
std::string OutputEntryPath(const std::string& path);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_OUTPUTSET_H

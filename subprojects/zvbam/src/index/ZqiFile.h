#ifndef ZVBAM_INDEX_ZQIFILE_H
#define ZVBAM_INDEX_ZQIFILE_H

#include <cstddef>
#include <string>

namespace Zorvik {
namespace BAM {

class BamFile;

struct ZqiFile
{
    // Writes the .zqi index of the BAM file under its ZqiFilename, reading
    // every record from the first to the last. Returns once the index is
    // complete; any error (reading the BAM file, writing the index) reaches
    // the caller, and then no index file is left at that name.
    static void CreateForBam(const BamFile& bamFile, int compressionLevel, size_t numThreads);

    // The same, with the index written under `zqiFilename` (a tool that
    // publishes all its outputs at once builds it under a temporary name).
    static void CreateForBam(const BamFile& bamFile, const std::string& zqiFilename,
                             int compressionLevel, size_t numThreads);
};

}  // namespace BAM
}  // namespace Zorvik

#endif

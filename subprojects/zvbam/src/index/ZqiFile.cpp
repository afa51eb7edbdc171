#include "index/ZqiFile.h"

#include <unistd.h>

#include "index/ZqiBuilder.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace BAM {

void ZqiFile::CreateForBam(const BamFile& bamFile, const int compressionLevel,
                           const size_t numThreads)
{
    CreateForBam(bamFile, bamFile.ZqiFilename(), compressionLevel, numThreads);
}

void ZqiFile::CreateForBam(const BamFile& bamFile, const std::string& indexName,
                           const int compressionLevel, const size_t numThreads)
{
    const size_t numReferences = bamFile.Header().Sequences().size();
    ZqiBuilder builder{indexName, numReferences, compressionLevel, numThreads};
    try {
        BamReader reader{BamFile{bamFile}};
        BamRecord record;
        while (true) {
            const int64_t offset = reader.VirtualTell();
            if (!reader.GetNext(record)) break;
            builder.AddRecord(record, offset);
        }
        builder.Close();
    } catch (...) {
        builder.Abandon();
        // An index left over from an earlier version of this BAM file would
        // now describe records that are no longer there.
        ::unlink(indexName.c_str());
        throw;
    }
}

void BamFile::BuildZqiFile() const { ZqiFile::CreateForBam(*this, -1, 4); }

}  // namespace BAM
}  // namespace Zorvik

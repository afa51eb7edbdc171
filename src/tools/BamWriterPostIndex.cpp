#include "BamWriterPostIndex.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "index/ZqiFile.h"
#include "io/BamFile.h"
#include "logging/Logging.h"

namespace Zorvik {

namespace {
constexpr int IndexCompressionLevel = -1;
constexpr size_t IndexThreads = 4;
constexpr size_t WriterThreads = 4;
}  // namespace

BamWriterPostIndex::BamWriterPostIndex(std::string filename, const BAM::BamHeader& header)
    : writer_{std::make_unique<BAM::BamWriter>(filename, header, -1, WriterThreads,
                                               BAM::ComputeBins, true)}
    , filename_{std::move(filename)}
    , uncaughtAtStart_{std::uncaught_exceptions()}
{}

void BamWriterPostIndex::Write(const BAM::BamRecord& record) { writer_->Write(record); }

BamWriterPostIndex::~BamWriterPostIndex()
{
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        // The run is failing: a truncated file under the final name would
        // pass for a finished output. The writer's own destructor drops its
        // temporary file when it goes away during unwinding.
        writer_.reset();
        return;
    }
    try {
        // The BAM file must be complete under its final name before it can
        // be reopened for indexing.
        if (writer_) {
            writer_->Close();
            writer_.reset();
        }
        const BAM::BamFile file{filename_};
        BAM::ZqiFile::CreateForBam(file, IndexCompressionLevel, IndexThreads);
    } catch (const std::exception& e) {
        ZV_LOG_ERROR << e.what();
        ZV_LOG_FATAL << "Could not generate ZQI file for BAM file " << filename_;
        std::exit(EXIT_FAILURE);
    } catch (...) {
        ZV_LOG_FATAL << "Could not generate ZQI file for BAM file " << filename_;
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace Zorvik

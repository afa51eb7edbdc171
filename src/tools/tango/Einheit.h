#ifndef TAVRIN3_TANGO_EINHEIT_H
#define TAVRIN3_TANGO_EINHEIT_H

#include <memory>

#include "record/BamRecord.h"
#include "tango/PolishLosses.h"

namespace Zorvik {
namespace Tango {

/// The work unit of one cluster: the unpolished transcript as read, and its
/// polished record once every window of the transcript polished. A unit
/// without a polished record is a cluster that failed to polish.
struct Einheit
{
    explicit Einheit(BAM::BamRecord transcript) : Transcript{std::move(transcript)} {}

    const BAM::BamRecord Transcript;
    std::unique_ptr<BAM::BamRecord> Polished;
    /// What polishing this transcript lost, for the run's closing summary.
    PolishLosses Losses;
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_EINHEIT_H

#ifndef TAVRIN3_TANGO_CLUSTERTASK_H
#define TAVRIN3_TANGO_CLUSTERTASK_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "record/BamRecord.h"
#include "tango/ClusterInputError.h"
#include "tango/Einheit.h"
#include "tango/PolishWindow.h"
#include "tango/SubreadIndex.h"
#include "tango/TangoSettings.h"

namespace Zorvik {
namespace Tango {

using SubreadList = std::vector<std::shared_ptr<BAM::BamRecord>>;

/// Polishes one unpolished transcript: fetches the subreads of its member
/// molecules, samples them down to 1.5 x coverage, maps them onto the
/// transcript and polishes it window by window. On success the unit gets its
/// polished record and `processed` grows by one; `pending` falls by one on
/// every end. Input faults throw ClusterInputError; any other error (but
/// running out of memory) is rethrown naming the cluster.
class ClusterTask
{
public:
    ClusterTask(std::atomic<int>& pending, const SubreadIndex& subreads,
                std::atomic<int>& processed, const TangoSettings& settings)
        : pending_{pending}, subreads_{subreads}, processed_{processed}, settings_{settings}
    {}

    void operator()(std::shared_ptr<Einheit>& unit) const;

private:
    void Polish(Einheit& unit) const;

    std::atomic<int>& pending_;
    const SubreadIndex& subreads_;
    std::atomic<int>& processed_;
    const TangoSettings& settings_;
};

/// The text split at `separator`; a run of separators counts as one.
std::vector<std::string> SplitFields(const std::string& text, char separator);

/// The molecules of the transcript's "im" members, at most 2 x coverage + 1
/// of them. Throws ClusterInputError for a transcript without hole number
/// or "im", and for a member that is not "movie/hole/any".
std::vector<ZmwMember> ClusterMembers(const BAM::BamRecord& transcript, int32_t coverage);

/// The subreads that go on to mapping: all of them up to 1.5 x coverage,
/// else that many, full-pass subreads first, taken molecule by molecule in
/// rounds.
SubreadList SelectSubreads(const SubreadList& subreads, int32_t coverage, const std::string& name);

/// The first valid minimap2 mapping of each subread onto the transcript, in
/// subread order; subreads without one are left out.
std::vector<BAM::BamRecord> MapSubreads(const std::string& name, const std::string& bases,
                                        const SubreadList& subreads);

/// (start, length) of the polishing windows of a template: 500 bases each,
/// the last one up to 999; one window for a template below 500 bases.
std::vector<std::pair<int32_t, int32_t>> WindowSpans(int32_t length);

/// The polished record of a transcript whose every window polished.
BAM::BamRecord PolishedRecord(const BAM::BamRecord& transcript, const WindowJob& job);

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_CLUSTERTASK_H

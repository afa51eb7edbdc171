// One spoa consensus per cluster, and the consensus taking the place of the
// representative's own bases.

#include <spoa/spoa.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MM2Helper.h"
#include "sierra/ClusterTasks.h"
#include "utility/BoundedText.h"
#include "utility/Stopwatch.h"

namespace Zorvik {

namespace {

using Cluster = std::pair<std::string, ReadList>;

// Stable-sorts the members by NumPasses, most first, so ties keep their mapping order. It aligns
// the first poaCoverage members into one spoa graph and stores a non-empty consensus on the member
// whose Name equals the cluster name. If no member has that name, the process ends.
void ClusterConsensus(Cluster& cluster, unsigned long poaCoverage)
{
    const std::string& name = cluster.first;
    ReadList& members = cluster.second;
    std::stable_sort(members.begin(), members.end(), [](const ReadPtr& a, const ReadPtr& b) {
        return a->NumPasses > b->NumPasses;
    });
    const auto representative = std::find_if(
        members.begin(), members.end(), [&](const ReadPtr& read) { return read->Name == name; });
    if (representative == members.end()) {
        std::string text = "PROBLEM for cluster " + Utility::BoundedText(name) + " and reads ";
        for (const auto& member : members)
            text += "\t" + Utility::BoundedText(member->Name);
        internal::FatalExit("operator()", text);
    }

    auto engine = spoa::AlignmentEngine::Create(spoa::AlignmentType::kSW, 5, -4, -8);
    spoa::Graph graph{};
    // For example, with poaCoverage 10 and 4 members all 4 are aligned, while with 30 members only
    // the 10 with the most passes are aligned.
    const size_t used = std::min<size_t>(poaCoverage, members.size());
    for (size_t i = 0; i < used; ++i) {
        const Read& member = *members[i];
        const std::string& sequence =
            member.SavedSequence.empty() ? member.Sequence : member.SavedSequence;
        const spoa::Alignment alignment = engine->Align(sequence, graph);
        graph.AddAlignment(alignment, sequence, 1);
    }
    std::string consensus = graph.GenerateConsensus();
    // An empty consensus leaves the representative's Consensus as it was, so
    // UseConsensusAsSequence skips that read.
    if (!consensus.empty()) (*representative)->Consensus = std::move(consensus);
}

}  // namespace

void SierraWorkflowHelper::ConsensusSpoa(ReadList& reads, ReadList& members,
                                         unsigned long poaCoverage) const
{
    Utility::Stopwatch timer;
    internal::VerboseLabel(Verbose, "Consensus");

    // Clusters are keyed by the representative's name, and a member mapped onto several targets is
    // added to each of their lists.
    std::map<std::string, ReadList> clusters;
    for (const auto& member : members)
        for (const auto& mapping : member->Mapped)
            clusters[reads[mapping.TargetId]->Name].push_back(member);

    constexpr size_t kBatchSize = 50;
    const size_t threads = NumThreads < 2 ? 1 : NumThreads;
    std::vector<std::vector<Cluster>> batches;
    for (auto& cluster : clusters) {
        // A cluster of a single read gets no consensus.
        if (cluster.second.size() < 2) continue;
        // With one thread every cluster goes into one batch. Otherwise batches hold at most 50, so
        // 120 clusters give batches of 50, 50 and 20. The member lists are moved out of the map,
        // leaving it unusable afterwards.
        if (batches.empty() || (threads >= 2 && batches.back().size() == kBatchSize))
            batches.emplace_back();
        batches.back().emplace_back(cluster.first, std::move(cluster.second));
    }
    internal::RunBatches(batches, threads, [poaCoverage](std::vector<Cluster>& batch) {
        for (auto& cluster : batch)
            ClusterConsensus(cluster, poaCoverage);
    });

    Print("Consensus", Verbose, timer, true);
}

void SierraWorkflowHelper::UseConsensusAsSequence(ReadList& reads)
{
    for (const auto& read : reads) {
        if (read->Consensus.empty()) continue;
        // Only the first replacement saves the bases, so across repeated rounds SavedSequence
        // keeps the original read.
        if (read->SavedSequence.empty()) read->SavedSequence = read->Sequence;
        // Consensus is cleared after the move, so a second call without a new consensus leaves the
        // read unchanged.
        read->Sequence = std::move(read->Consensus);
        read->Length = read->Sequence.size();
        read->Consensus.clear();
    }
}

}  // namespace Zorvik

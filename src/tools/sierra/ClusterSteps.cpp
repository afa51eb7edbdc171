/*
 * Converts BAM records into a read list and reshapes each read's Mapped list, whose TargetId
 * values index that list, to form clusters around representatives. SortReads renumbers Id to
 * position, so it must run before any mapping is added, because TargetId values set earlier would
 * point at the wrong reads. SettleRepresentatives and FoldRepresentatives work from groups
 * computed before they change anything. ClusterSizes and ChangedClusterMembers compare clusters
 * before and after a step.
 */
#include "sierra/ClusterSteps.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "ReadFromRecord.h"
#include "logging/Logging.h"
#include "sierra/ClusterTasks.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Sierra {

namespace {

// Groups are in ascending target order, and a read with several mappings appears in several
// groups.
std::map<int32_t, ReadList> GroupsByTarget(const ReadList& reads)
{
    std::map<int32_t, ReadList> groups;
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            groups[mapping.TargetId].push_back(read);
    return groups;
}

ReadMapping SelfMapping(const Read& read)
{
    return ReadMapping::Link(read.Id);
}

}  // namespace

ReadList ConvertRecords(const std::vector<BAM::BamRecord>& records,
                        const std::shared_ptr<ReadLengths>& lengths)
{
    ReadList reads;
    reads.reserve(records.size());
    for (const auto& record : records) {
        const int32_t length = record.Impl().SequenceLength();
        // Reads of 50 bases or fewer are dropped, and Id is the place among kept reads. Lengths
        // 40, 100 and 60, for example, give Ids 0 and 1.
        if (length <= 50) continue;
        auto read = ReadFromRecord(record, static_cast<int32_t>(reads.size()), lengths);
        (*lengths)[read] = length;
        reads.push_back(std::move(read));
    }
    reads.shrink_to_fit();
    return reads;
}

void CheckUniqueNames(const ReadList& reads, const std::string& input)
{
    std::unordered_map<std::string, int> seen;
    seen.reserve(reads.size());
    for (const auto& read : reads) {
        // Throws at the second occurrence, so the name reported is the first repeat met in read
        // order.
        if (++seen[read->Name] == 2)
            throw std::runtime_error{
                "Read name " + Utility::BoundedText(read->Name) +
                " occurs more than once in the input " +
                Utility::QuotedPath(input) +
                "; every read must have a name of its own (is a BAM file listed twice, or "
                "do two BAM files hold the same reads?)"};
    }
}

void SortReads(ReadList& reads)
{
    std::stable_sort(reads.begin(), reads.end(),
                     [](const ReadPtr& a, const ReadPtr& b) { return a->Length > b->Length; });
    for (size_t i = 0; i < reads.size(); ++i)
        reads[i]->Id = static_cast<int32_t>(i);
}

bool ApplyClusterFile(ReadList& reads, const std::string& filename)
{
    std::ifstream in{filename};
    if (!in) return false;
    std::unordered_map<std::string, std::string> targetOf;
    std::string line;
    while (std::getline(in, line)) {
        // For each read, a later line overwrites an earlier one, so each read gets at most one
        // link from the file.
        if (line == "from to") continue;
        std::istringstream words{line};
        std::string read;
        std::string target;
        words >> read >> target;
        targetOf[read] = target;
    }

    std::unordered_map<std::string, ReadPtr> byName;
    for (const auto& read : reads)
        byName[read->Name] = read;
    for (const auto& read : reads) {
        const auto entry = targetOf.find(read->Name);
        if (entry == targetOf.end()) continue;
        const auto target = byName.find(entry->second);
        if (target == byName.end()) {
            // A membership file from another input: the read is clustered
            // afresh instead of being attached to a read that is not there.
            ZV_LOG_WARN << "Cluster file names unknown target "
                        << Utility::BoundedText(entry->second) << " for read "
                        << Utility::BoundedText(read->Name);
            continue;
        }
        // The link is appended, so any mapping the read already had is kept.
        read->Mapped.push_back(ReadMapping::Link(target->second->Id));
    }
    return true;
}

void SettleRepresentatives(ReadList& reads)
{
    const auto groups = GroupsByTarget(reads);
    std::set<int32_t> marked;
    for (const auto& group : groups) {
        const int32_t key = group.first;
        if (marked.count(key) > 0) continue;
        Read& target = *reads[key];
        // For example, reads 2 and 5 map only onto each other. At key 2, read 5 is marked and 2's
        // mapping is cleared; key 5 is then skipped, so 5 keeps its link to 2.
        if (target.Mapped.size() == 1) {
            const Read& other = *reads[target.Mapped.front().TargetId];
            if (other.Mapped.size() == 1 && other.Mapped.front().TargetId == key)
                marked.insert(other.Id);
        }
        target.Mapped.clear();
    }
}

void FoldRepresentatives(ReadList& reads)
{
    // Sizes and groups are taken before any change, so relinking below does not alter which
    // targets are visited.
    const auto counts = ClusterSizes(reads);
    const auto groups = GroupsByTarget(reads);
    for (const auto& group : groups) {
        Read& target = *reads[group.first];
        // For example, 4 maps to 1, 7 maps to 4, and only 4 maps to 1. Key 1 gives 1 its
        // self-mapping. At key 4, read 1 had one mapping onto it, so 1 is relinked to 4, and 4
        // gets its self-mapping.
        if (!target.Mapped.empty()) {
            Read& other = *reads[target.Mapped.front().TargetId];
            const auto count = counts.find(other.Id);
            if (count != counts.end() && count->second == 1) {
                other.Mapped.clear();
                other.Mapped.push_back(ReadMapping::Link(target.Id));
            }
            target.Mapped.clear();
        }
        target.Mapped.push_back(SelfMapping(target));
    }
}

std::map<int32_t, int> ClusterSizes(const ReadList& reads)
{
    std::map<int32_t, int> sizes;
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            ++sizes[mapping.TargetId];
    return sizes;
}

ReadList ChangedClusterMembers(const ReadList& reads, const std::map<int32_t, int>& sizesBefore)
{
    std::map<int32_t, ReadList> groups;
    for (const auto& read : reads) {
        if (read->Mapped.empty()) continue;
        if (read->Mapped.size() > 1)
            internal::FatalExit(
                "Runner", "Too many maps. Please report this error along with the data used.");
        groups[read->Mapped.front().TargetId].push_back(read);
    }
    ReadList members;
    for (const auto& group : groups) {
        const auto before = sizesBefore.find(group.first);
        // Clusters absent from sizesBefore are ignored, and a cluster that lost all its reads has
        // no group here, so neither is reported.
        if (before == sizesBefore.end()) continue;
        // If sizesBefore says 3 had 4 reads and 5 now map onto it, all 5 are returned.
        if (before->second != static_cast<int>(group.second.size()))
            members.insert(members.end(), group.second.begin(), group.second.end());
    }
    return members;
}

}  // namespace Sierra
}  // namespace Zorvik

/*
 * Polishes one clustered transcript. The molecule list is read from the transcript's im tag, and
 * the subreads of those molecules are fetched. They are sampled down to about 1.5 times the
 * coverage, with full-pass subreads preferred. Each subread is aligned to the transcript, and the
 * transcript is polished window by window. If every window succeeds, a record with the polished
 * bases, carried tags, a subread count and an accuracy is built. operator() wraps Polish: it
 * always lowers the shared pending counter, and it adds the transcript name to unexpected errors.
 * processed_ counts only transcripts that succeed.
 */
#include "tango/ClusterTask.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/variant/get.hpp>

#include <cmath>
#include <new>
#include <unordered_map>

#include "MM2Helper.h"
#include "ReadFromRecord.h"
#include "record/Orientation.h"
#include "record/Tag.h"
#include "record/TagCollection.h"
#include "tango/TangoLog.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Tango {

namespace {

constexpr int32_t kWindowLength = 500;
// These are bits of the subread's local-context flags; IsFullPass needs both of them set.
constexpr uint8_t kAdapterBefore = 1;
constexpr uint8_t kAdapterAfter = 2;

// Subreads of each molecule, by hole number, in subread order.
using MoleculeGroups = std::unordered_map<int64_t, SubreadList>;

// std::stoi throws invalid_argument or out_of_range, and both derive from logic_error. For
// example, "  42x" gives 42, while "x42" or a number beyond int range gives a ClusterInputError.
int32_t ParseHoleNumber(const std::string& field, const std::string& member)
{
    // Decimal with leading blanks and a sign; whatever follows the digits is
    // ignored.
    try {
        return std::stoi(field);
    } catch (const std::logic_error&) {
        throw ClusterInputError{"Invalid ZMW name in cluster: " + Utility::BoundedText(member)};
    }
}

// Takes subread i of every molecule that has one, round after round, until
// `maximum` are selected or a round adds nothing.
void Interleave(const MoleculeGroups& groups, uint64_t maximum, SubreadList& selected)
{
    // Groups are visited in unordered_map order, which is unspecified, so which molecules fill the
    // final round can vary. For example, with A{a0,a1,a2}, B{b0} and maximum 3, round 0 takes a0
    // and b0, and round 1 takes a1 and stops.
    for (size_t i = 0;; ++i) {
        bool appended = false;
        for (const auto& group : groups) {
            if (group.second.size() > i) {
                selected.push_back(group.second[i]);
                appended = true;
            }
            if (selected.size() >= maximum) return;
        }
        // Nothing was added in this round, so no group has a subread at index i and none has one
        // at any later index.
        if (!appended) return;
    }
}

bool IsFullPass(const BAM::BamRecord& subread)
{
    const uint8_t flags = subread.LocalContextFlags();
    return (flags & kAdapterBefore) != 0 && (flags & kAdapterAfter) != 0;
}

}  // namespace

std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    // token_compress_on merges runs of separators, so "a,,b" splits into "a" and "b" rather than
    // giving an empty middle field.
    boost::split(fields, text, boost::is_any_of(std::string(1, separator)),
                 boost::token_compress_on);
    return fields;
}

std::vector<ZmwMember> ClusterMembers(const BAM::BamRecord& transcript, int32_t coverage)
{
    const std::string name = Utility::BoundedText(transcript.FullName());  // for messages
    if (!transcript.HasHoleNumber())
        throw ClusterInputError{"Invalid consensus BAM input. Missing hole number record " + name};
    if (!transcript.Impl().HasTag("im"))
        throw ClusterInputError{"Invalid consensus BAM input. Missing tag im for record " + name};
    // boost::get throws if the im tag does not hold a string. That error is not a
    // ClusterInputError, so operator() wraps it with the transcript name.
    const std::string memberText = boost::get<std::string>(transcript.Impl().TagValue("im").Data());

    // One molecule past the limit still takes part.
    const auto limit = static_cast<size_t>(std::max<int64_t>(0, int64_t{2} * coverage));
    std::vector<ZmwMember> members;
    for (const auto& member : SplitFields(memberText, ',')) {
        const std::vector<std::string> fields = SplitFields(member, '/');
        // Each member must have exactly three slash-separated parts. For example, "x/42/y" becomes
        // {x, 42}, and the third part is not used.
        if (fields.size() != 3)
            throw ClusterInputError{"Invalid ZMW name in cluster: " + Utility::BoundedText(member)};
        members.push_back(ZmwMember{fields[0], ParseHoleNumber(fields[1], member)});
        if (members.size() > limit) {
            TANGO_LOG(DEBUG, "operator()") << "Found too many ZMWs for cluster " << name;
            break;
        }
    }
    return members;
}

SubreadList SelectSubreads(const SubreadList& subreads, int32_t coverage, const std::string& name)
{
    // The product is truncated: a coverage of 10 allows 15 subreads, and a coverage of 7 allows
    // 10.
    const uint64_t maximum =
        coverage > 0 ? static_cast<uint64_t>(static_cast<double>(coverage) * 1.5) : 0;
    if (subreads.size() <= maximum) return subreads;
    TANGO_LOG(DEBUG, "operator()") << "Found too many subreads for cluster "
                                   << Utility::BoundedText(name) << ". Sampling down.";

    MoleculeGroups fullPass;
    MoleculeGroups other;
    size_t fullCount = 0;
    size_t otherCount = 0;
    for (const auto& subread : subreads) {
        const int64_t hole = subread->HoleNumber();
        if (IsFullPass(*subread)) {
            fullPass[hole].push_back(subread);
            ++fullCount;
        } else {
            other[hole].push_back(subread);
            ++otherCount;
        }
    }

    SubreadList selected;
    // When full-pass subreads alone reach the maximum, only they are used, spread across
    // molecules. Otherwise all of them are kept and the rest is filled from the others. For
    // example, with a maximum of 15 and 12 full-pass subreads, the result holds all 12 plus 3
    // others.
    if (fullCount >= maximum) {
        Interleave(fullPass, maximum, selected);
        return selected;
    }
    for (const auto& group : fullPass)
        selected.insert(selected.end(), group.second.begin(), group.second.end());
    if (selected.size() < maximum && otherCount != 0) Interleave(other, maximum, selected);
    return selected;
}

std::vector<BAM::BamRecord> MapSubreads(const std::string& name, const std::string& bases,
                                        const SubreadList& subreads)
{
    // The aligner's only reference is this transcript, so every valid hit lies on the template
    // being polished.
    const MM2Aligner aligner{{{name, bases}}, FINE_ALIGN, 1};
    auto lengths = std::make_shared<ReadLengths>();
    std::vector<BAM::BamRecord> mapped;
    int32_t id = 0;
    for (const auto& subread : subreads) {
        // Ids count up from 0 in selection order, and each call uses a fresh length table.
        const auto read = ReadFromRecord(*subread, id++, lengths);
        const MM2Result result = aligner.Align(read);
        // Only the first valid alignment of each subread is kept. A subread with no valid
        // alignment is dropped, so the result can be shorter than the input.
        for (int i = 0; i < result.NumAlignments; ++i) {
            if (!result.ValidAlignment(i)) continue;
            mapped.push_back(result.MapRecord(i));
            break;
        }
    }
    return mapped;
}

std::vector<std::pair<int32_t, int32_t>> WindowSpans(int32_t length)
{
    // Every window is 500 long except the last, which takes the remainder and can be up to 999
    // long. A length of 1200 gives (0,500) and (500,700); a length of 500 gives (0,500); a length
    // of 0 gives (0,0).
    if (length < kWindowLength) return {{0, length}};
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t start = 0; start <= length - kWindowLength; start += kWindowLength) {
        const bool fullWindow = start + 2 * kWindowLength - 1 < length;
        spans.emplace_back(start, fullWindow ? kWindowLength : length - start);
        if (!fullWindow) break;
    }
    return spans;
}

BAM::BamRecord PolishedRecord(const BAM::BamRecord& transcript, const WindowJob& job)
{
    std::string qualities;
    for (const auto& window : job.ClampedQualities)
        for (const uint8_t q : window)
            qualities.push_back(static_cast<char>(q + 33));
    double errorSum = 0.0;
    for (const auto& window : job.ConsensusQualities)
        for (const int q : window.Qualities)
            errorSum += std::pow(10.0, q / -10.0);
    // Accuracy is one minus the mean error probability, summed over the consensus qualities and
    // divided by the number of output qualities. For example, Q20 and Q30 give (0.01 + 0.001) / 2
    // = 0.0055, so the accuracy is 0.9945.
    const auto accuracy =
        static_cast<float>(1.0 - errorSum / static_cast<double>(qualities.size()));

    BAM::BamRecord polished{transcript};
    // Only these tags carry over; the unpolished transcript's others do not
    // describe the polished sequence. An absent one stays absent.
    const BAM::TagCollection input = transcript.Impl().Tags();
    BAM::TagCollection tags;
    for (const char* kept : {"ib", "im", "is"}) {
        const auto found = input.find(kept);
        tags[kept] = found != input.end() ? found->second : BAM::Tag{};
    }
    // iz records how many subreads the job reports it used, not how many were fetched.
    tags["iz"] = BAM::Tag{static_cast<int32_t>(job.NumSubreads)};
    tags["rq"] = BAM::Tag{accuracy};
    polished.Impl().Tags(tags);
    polished.HoleNumber(transcript.HoleNumber());
    polished.ReadGroupId(transcript.ReadGroupId());
    polished.Impl().SetSequenceAndQualities(job.PolishedBases, qualities);
    polished.Impl().Name(transcript.FullName());
    return polished;
}

void ClusterTask::operator()(std::shared_ptr<Einheit>& unit) const
{
    // The destructor runs on a normal return and on every exception, so pending_ drops exactly
    // once per unit.
    struct LowerPending
    {
        std::atomic<int>& Pending;
        ~LowerPending() { --Pending; }
    } lowerPending{pending_};

    try {
        Polish(*unit);
    } catch (const ClusterInputError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error{"Polishing " + Utility::BoundedText(unit->Transcript.FullName()) +
                                 " failed: " + e.what()};
    }
}

void ClusterTask::Polish(Einheit& unit) const
{
    const BAM::BamRecord& transcript = unit.Transcript;
    const std::string name = transcript.FullName();
    const int32_t coverage = settings_.Coverage;

    const std::string shown = Utility::BoundedText(name);  // for messages
    const SubreadList subreads = subreads_.Fetch(ClusterMembers(transcript, coverage));
    // An empty result is logged but not treated as a failure: polishing goes on with no mapped
    // reads.
    if (subreads.empty())
        TANGO_LOG(ERROR, "operator()") << "Could not find ZMWs for cluster " << shown;
    else
        TANGO_LOG(DEBUG, "operator()") << "Found " << subreads.size() << " for cluster " << shown;

    WindowJob job;
    job.Template = transcript.Sequence(BAM::Orientation::NATIVE, false, false);
    job.Mapped = MapSubreads(name, job.Template, SelectSubreads(subreads, coverage, name));
    job.TranscriptName = name;
    job.Coverage = coverage;

    const auto length = static_cast<int32_t>(job.Template.size());
    for (const auto& span : WindowSpans(length)) {
        // The first window that fails ends the whole transcript, and the windows after it are not
        // attempted.
        if (PolishWindow(job, span.first, span.second)) continue;
        // The transcript is left out whole: its windows without a read are
        // not kept either.
        unit.Losses = job.Losses;
        unit.Losses.WindowsWithoutValidRead = 0;
        ++unit.Losses.NotConverged;
        if (length < kWindowLength)
            TANGO_LOG(DEBUG, "operator()") << "Could not polish " << shown;
        else
            TANGO_LOG(DEBUG, "operator()") << "Could not polish " << shown << " in window "
                                           << span.first << "-" << (span.first + span.second);
        return;
    }
    // On success the losses from every window are kept, including windows that had no valid read,
    // and only here are Polished set and processed_ counted.
    unit.Losses = job.Losses;
    unit.Polished = std::make_unique<BAM::BamRecord>(PolishedRecord(transcript, job));
    ++processed_;
}

}  // namespace Tango
}  // namespace Zorvik

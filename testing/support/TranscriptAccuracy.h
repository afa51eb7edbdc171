#ifndef TAVRIN_TESTING_SUPPORT_TRANSCRIPTACCURACY_H
#define TAVRIN_TESTING_SUPPORT_TRANSCRIPTACCURACY_H

// Scores transcript sequences against the generator's truth (transcripts.fasta
// and molecules.tsv of a tavrin3-simdata run): each transcript is compared
// with the isoform that most of its member reads came from, by a global
// alignment in which every mismatch, inserted and deleted base is an error.

#include <parasail.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TranscriptAccuracy {

/// Errors of one transcript against its truth, and the truth's length.
struct Score
{
    int64_t Errors = 0;
    int64_t Length = 0;
};

/// Phred value of an error rate; a transcript without errors counts as
/// QV 60.
inline double Qv(int64_t errors, int64_t length)
{
    if (length <= 0) return 0.0;
    if (errors <= 0) return 60.0;
    return std::min(60.0, -10.0 * std::log10(static_cast<double>(errors) / length));
}

inline std::string ReverseComplement(const std::string& bases)
{
    std::string out(bases.rbegin(), bases.rend());
    for (char& c : out) {
        switch (c) {
            case 'A': c = 'T'; break;
            case 'C': c = 'G'; break;
            case 'G': c = 'C'; break;
            case 'T': c = 'A'; break;
            default: c = 'N';
        }
    }
    return out;
}

/// Alignment columns that are not matches, in a global alignment (match 2,
/// mismatch -3, gap 5 + 2 per base); the better of both strands.
inline Score Compare(const std::string& truth, const std::string& sequence)
{
    static parasail_matrix_t* matrix = parasail_matrix_create("ACGT", 2, -3);
    Score best{-1, static_cast<int64_t>(truth.size())};
    for (const std::string& candidate : {sequence, ReverseComplement(sequence)}) {
        std::unique_ptr<parasail_result_t, void (*)(parasail_result_t*)> result{
            parasail_nw_stats_striped_16(truth.c_str(), static_cast<int>(truth.size()),
                                         candidate.c_str(), static_cast<int>(candidate.size()), 5,
                                         2, matrix),
            parasail_result_free};
        if (!result) throw std::runtime_error{"alignment failed"};
        const int64_t errors =
            parasail_result_get_length(result.get()) - parasail_result_get_matches(result.get());
        if (best.Errors < 0 || errors < best.Errors) best.Errors = errors;
    }
    return best;
}

/// Errors of the truth without its first and last `margin` bases: the
/// sequence may start and end anywhere (its overhangs are free), so what is
/// counted is the interior, away from where the transcript's ends are drawn.
inline Score CompareInterior(const std::string& truth, const std::string& sequence, size_t margin)
{
    static parasail_matrix_t* matrix = parasail_matrix_create("ACGT", 2, -3);
    if (truth.size() <= 2 * margin) return Score{0, 0};
    const std::string core = truth.substr(margin, truth.size() - 2 * margin);
    Score best{-1, static_cast<int64_t>(core.size())};
    for (const std::string& candidate : {sequence, ReverseComplement(sequence)}) {
        // Gaps at the start and end of the sequence (the database) are free.
        std::unique_ptr<parasail_result_t, void (*)(parasail_result_t*)> result{
            parasail_sg_dx_stats_striped_16(core.c_str(), static_cast<int>(core.size()),
                                            candidate.c_str(), static_cast<int>(candidate.size()),
                                            5, 2, matrix),
            parasail_result_free};
        if (!result) throw std::runtime_error{"alignment failed"};
        const int64_t errors =
            parasail_result_get_length(result.get()) - parasail_result_get_matches(result.get());
        if (best.Errors < 0 || errors < best.Errors) best.Errors = errors;
    }
    return best;
}

/// The part [start, end) of the truth that the sequence covers, on the
/// strand that fits it better: where a semi-global alignment places it, the
/// truth's overhangs free. What lies outside was never part of the sequence,
/// so no step that works inside it (polishing) can restore it.
inline std::pair<size_t, size_t> CoveredSpan(const std::string& truth, const std::string& sequence)
{
    static parasail_matrix_t* matrix = parasail_matrix_create("ACGT", 2, -3);
    std::pair<size_t, size_t> best{0, truth.size()};
    int bestScore = 0;
    bool first = true;
    for (const std::string& candidate : {sequence, ReverseComplement(sequence)}) {
        std::unique_ptr<parasail_result_t, void (*)(parasail_result_t*)> result{
            parasail_sg_dx_trace_striped_16(candidate.c_str(), static_cast<int>(candidate.size()),
                                            truth.c_str(), static_cast<int>(truth.size()), 5, 2,
                                            matrix),
            parasail_result_free};
        if (!result) throw std::runtime_error{"alignment failed"};
        std::unique_ptr<parasail_cigar_t, void (*)(parasail_cigar_t*)> cigar{
            parasail_result_get_cigar(result.get(), candidate.c_str(),
                                      static_cast<int>(candidate.size()), truth.c_str(),
                                      static_cast<int>(truth.size()), matrix),
            parasail_cigar_free};
        if (!cigar) throw std::runtime_error{"alignment failed"};
        const int score = parasail_result_get_score(result.get());
        if (first || score > bestScore) {
            best = {static_cast<size_t>(cigar->beg_ref),
                    static_cast<size_t>(parasail_result_get_end_ref(result.get())) + 1};
            bestScore = score;
            first = false;
        }
    }
    return best;
}

/// Name (first word of the header) -> bases.
inline std::map<std::string, std::string> ReadFasta(const std::string& path)
{
    std::ifstream in{path};
    if (!in) throw std::runtime_error{"cannot read " + path};
    std::map<std::string, std::string> sequences;
    std::string line;
    std::string* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '>') {
            current = &sequences[line.substr(1, line.find_first_of(" \t") - 1)];
            continue;
        }
        if (current) *current += line;
    }
    return sequences;
}

/// Consensus read name -> the isoform it was made from.
inline std::map<std::string, std::string> ReadOrigins(const std::string& moleculesTsv)
{
    std::ifstream in{moleculesTsv};
    if (!in) throw std::runtime_error{"cannot read " + moleculesTsv};
    std::map<std::string, std::string> origins;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream words{line};
        for (std::string field; std::getline(words, field, '\t');)
            fields.push_back(field);
        if (fields.size() > 2) origins[fields[1]] = fields[2];
    }
    return origins;
}

/// The isoform most of the members came from (the first of equals in name
/// order); empty when none is known.
inline std::string MajorityOrigin(const std::vector<std::string>& members,
                                  const std::map<std::string, std::string>& origins)
{
    std::map<std::string, int> votes;
    for (const auto& member : members) {
        const auto found = origins.find(member);
        if (found != origins.end()) ++votes[found->second];
    }
    std::string best;
    int most = 0;
    for (const auto& vote : votes) {
        if (vote.second > most) {
            best = vote.first;
            most = vote.second;
        }
    }
    return best;
}

/// The members of an "im" text.
inline std::vector<std::string> Members(const std::string& im)
{
    std::vector<std::string> members;
    std::istringstream in{im};
    for (std::string member; std::getline(in, member, ',');)
        if (!member.empty()) members.push_back(member);
    return members;
}

/// Figures over a set of transcripts.
struct Summary
{
    size_t Count = 0;
    int64_t Errors = 0;
    int64_t Length = 0;
    double MedianIdentity = 0.0;
    double MedianQv = 0.0;
    double ShareQv30 = 0.0;
    double ShareQv40 = 0.0;

    double Identity() const { return Length > 0 ? 1.0 - static_cast<double>(Errors) / Length : 0; }
    double AggregateQv() const { return Qv(Errors, Length); }
};

inline Summary Summarize(const std::vector<Score>& scores)
{
    Summary summary;
    summary.Count = scores.size();
    if (scores.empty()) return summary;
    std::vector<double> identities;
    std::vector<double> qvs;
    size_t qv30 = 0;
    size_t qv40 = 0;
    for (const auto& score : scores) {
        summary.Errors += score.Errors;
        summary.Length += score.Length;
        identities.push_back(1.0 - static_cast<double>(score.Errors) / score.Length);
        const double qv = Qv(score.Errors, score.Length);
        qvs.push_back(qv);
        if (qv >= 30) ++qv30;
        if (qv >= 40) ++qv40;
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    summary.MedianIdentity = median(identities);
    summary.MedianQv = median(qvs);
    summary.ShareQv30 = static_cast<double>(qv30) / scores.size();
    summary.ShareQv40 = static_cast<double>(qv40) / scores.size();
    return summary;
}

}  // namespace TranscriptAccuracy

#endif

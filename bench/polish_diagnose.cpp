// Where polish's remaining errors sit, for the polish benchmark's data (a
// diagnostic, not a benchmark):
//
//   polish_diagnose TRUTH.fasta MOLECULES.tsv UNPOLISHED.bam POLISHED.bam SUBREADS.xml [WORST]
//
// First every error of the unpolished and the polished transcripts against
// their truth, counted by kind (a base missing from the transcript, an extra
// one, a substitution), by place (within 10 bases of a truth end or inside)
// and by the homopolymer it touches, and whether polishing kept, fixed or
// made it; then the polished errors by distance to the truth's ends and to
// the inner window borders, and the interior QV by the number of reads of the
// busiest window (tag iz).
//
// Then the WORST polished transcripts (default 5; 0 for none) are polished
// again window by window as polish does it, printing each window's reads
// (strand, span on the window, pins, length, z-score, evaluator state),
// whether the window converged, and whether the reads score the truth of
// the window higher than the polished bases (then the search missed it; if
// not, the reads themselves favour the error). Every window read's bases,
// pulse widths and inter-pulse durations are also checked against the
// subread they were cut from.

#include <parasail.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Integrator.h"
#include "Polish.h"
#include "RejectMatchOperations.h"
#include "TranscriptAccuracy.h"
#include "dataset/DataSet.h"
#include "query/EntireFileQuery.h"
#include "record/BamRecord.h"
#include "record/Frames.h"
#include "record/Orientation.h"
#include "tango/ClusterTask.h"
#include "tango/PolishWindow.h"
#include "tango/SubreadIndex.h"
#include "window/WindowConsensusSettings.h"

namespace {

using namespace TranscriptAccuracy;
using namespace Zorvik;

using Records = std::map<std::string, BAM::BamRecord>;
using SubreadList = std::vector<std::shared_ptr<BAM::BamRecord>>;

constexpr size_t kEndMargin = 10;

struct Error
{
    char Kind;     // 'D' base missing from the sequence, 'I' extra base in it, 'X' substitution
    size_t Truth;  // position in the truth
    size_t Seq;    // position in the sequence (on the strand aligned)
};

struct Alignment
{
    std::vector<Error> Errors;
    bool Reverse = false;
    /// Truth position of each sequence position and of its end.
    std::vector<size_t> SeqToTruth;
};

Alignment AlignStrand(const std::string& truth, const std::string& sequence)
{
    static parasail_matrix_t* matrix = parasail_matrix_create("ACGT", 2, -3);
    std::unique_ptr<parasail_result_t, void (*)(parasail_result_t*)> result{
        parasail_nw_trace_striped_16(truth.c_str(), int(truth.size()), sequence.c_str(),
                                     int(sequence.size()), 5, 2, matrix),
        parasail_result_free};
    std::unique_ptr<parasail_cigar_t, void (*)(parasail_cigar_t*)> cigar{
        parasail_result_get_cigar(result.get(), truth.c_str(), int(truth.size()), sequence.c_str(),
                                  int(sequence.size()), matrix),
        parasail_cigar_free};
    Alignment a;
    size_t t = 0;
    size_t q = 0;
    for (int i = 0; i < cigar->len; ++i) {
        const char op = parasail_cigar_decode_op(cigar->seq[i]);
        for (uint32_t k = 0; k < parasail_cigar_decode_len(cigar->seq[i]); ++k) {
            // The truth is parasail's query: 'I' consumes it only, 'D' the sequence only.
            if (op != 'I') a.SeqToTruth.push_back(t);
            if (op == 'X') a.Errors.push_back({'X', t, q});
            if (op == 'I') a.Errors.push_back({'D', t, q});
            if (op == 'D') a.Errors.push_back({'I', t, q});
            t += op != 'D';
            q += op != 'I';
        }
    }
    a.SeqToTruth.push_back(t);
    return a;
}

/// The global alignment of the sequence, on the strand with fewer errors.
Alignment Align(const std::string& truth, const std::string& sequence)
{
    Alignment forward = AlignStrand(truth, sequence);
    Alignment reverse = AlignStrand(truth, ReverseComplement(sequence));
    reverse.Reverse = true;
    return reverse.Errors.size() < forward.Errors.size() ? reverse : forward;
}

/// Length of the run of equal bases at `at` or just before it (an inserted
/// base lengthens the run it joins).
size_t RunAt(const std::string& s, size_t at)
{
    const auto run = [&s](size_t i) {
        if (i >= s.size()) return size_t{0};
        size_t b = i;
        size_t e = i + 1;
        while (b > 0 && s[b - 1] == s[i]) --b;
        while (e < s.size() && s[e] == s[i]) ++e;
        return e - b;
    };
    return std::max(run(at), at > 0 ? run(at - 1) : 0);
}

bool NearPosition(const std::set<size_t>& positions, size_t at, size_t within)
{
    const auto it = positions.lower_bound(at > within ? at - within : 0);
    return it != positions.end() && *it <= at + within;
}

Records ReadAll(const std::string& path)
{
    Records records;
    BAM::EntireFileQuery query{BAM::DataSet{path}};
    BAM::BamRecord record;
    while (query.GetNext(record))
        records.emplace(record.FullName(), record);
    return records;
}

std::string Bases(const BAM::BamRecord& r) { return r.Sequence(BAM::Orientation::NATIVE, false, false); }

std::vector<std::string> MembersOf(const BAM::BamRecord& r)
{
    return Members(boost::get<std::string>(r.Impl().TagValue("im").Data()));
}

const char* StateName(Consensus::EvaluatorState s)
{
    switch (s) {
        case Consensus::EvaluatorState::VALID: return "VALID";
        case Consensus::EvaluatorState::ALPHA_BETA_MISMATCH: return "ALPHA_BETA_MISMATCH";
        case Consensus::EvaluatorState::POOR_ZSCORE: return "POOR_ZSCORE";
        case Consensus::EvaluatorState::TEMPLATE_TOO_SMALL: return "TEMPLATE_TOO_SMALL";
        default: return "OTHER";
    }
}

template <typename Map>
void PrintCounts(const char* title, const Map& counts)
{
    std::printf("== %s\n", title);
    for (const auto& c : counts)
        std::cout << "  " << c.first << "  " << c.second << '\n';
}

// ---- every transcript ------------------------------------------------------

struct Tallies
{
    std::map<std::string, int64_t> Counts;
    std::map<size_t, int64_t> ByEndDistance;     // bin start (5 bases), 50 = farther
    std::map<int, int64_t> ByBorderDistance;     // bin start (5 bases), 60 = farther
    std::map<int, std::pair<int64_t, int64_t>> InteriorByReads;  // iz bin -> (unpolished, polished) errors
    std::map<int, int64_t> InteriorBasesByReads;
};

void TallyTranscript(const std::string& truth, const std::string& unpolished, const BAM::BamRecord& polished,
                     Tallies& tallies)
{
    const std::string pol = Bases(polished);
    const Alignment pe = Align(truth, pol);
    const Alignment ue = Align(truth, unpolished);
    std::set<size_t> unpolishedAt;
    std::set<size_t> polishedAt;
    for (const auto& e : ue.Errors)
        unpolishedAt.insert(e.Truth);
    for (const auto& e : pe.Errors)
        polishedAt.insert(e.Truth);

    auto& counts = tallies.Counts;
    counts["truth bases"] += int64_t(truth.size());
    counts["unpolished errors"] += int64_t(ue.Errors.size());
    counts["polished errors"] += int64_t(pe.Errors.size());
    for (const auto& e : ue.Errors)
        if (!NearPosition(polishedAt, e.Truth, 2)) ++counts["unpolished errors fixed"];
    const auto windows = Tango::WindowSpans(int32_t(unpolished.size()));
    for (const auto& e : pe.Errors) {
        ++counts[NearPosition(unpolishedAt, e.Truth, 2) ? "polished errors kept" : "polished errors made"];
        const size_t endDistance = std::min(e.Truth, truth.size() - std::min(truth.size(), e.Truth + 1));
        ++tallies.ByEndDistance[std::min<size_t>(endDistance, 50) / 5 * 5];
        const bool atEnd = endDistance < kEndMargin;
        const size_t run = RunAt(truth, e.Truth);
        ++counts[std::string{"polished "} + e.Kind + (atEnd ? " at ends" : " inside") +
                 (run >= 3 ? ", run >= 3" : run == 2 ? ", run 2" : ", run 1")];
        if (atEnd) continue;
        // Polishing keeps window lengths nearly, so the unpolished borders serve.
        const size_t at = pe.Reverse ? pol.size() - std::min(pol.size(), e.Seq) : e.Seq;
        int border = 1000;
        for (const auto& span : windows)
            if (span.first > 0) border = std::min(border, std::abs(int(at) - span.first));
        ++tallies.ByBorderDistance[std::min(border, 60) / 5 * 5];
    }

    const auto& tags = polished.Impl();
    const int iz = tags.HasTag("iz") ? int(boost::get<int32_t>(tags.TagValue("iz").Data())) : -1;
    const int bin = std::min(iz, 30) / 3 * 3;
    const auto inside = [&truth](const Error& e) { return e.Truth >= kEndMargin && e.Truth + kEndMargin < truth.size(); };
    tallies.InteriorBasesByReads[bin] += int64_t(truth.size() - std::min(truth.size(), 2 * kEndMargin));
    tallies.InteriorByReads[bin].first += std::count_if(ue.Errors.begin(), ue.Errors.end(), inside);
    tallies.InteriorByReads[bin].second += std::count_if(pe.Errors.begin(), pe.Errors.end(), inside);
}

void PrintTallies(const Tallies& t)
{
    PrintCounts("errors against the truth (kind: D missing, I extra, X substituted base)", t.Counts);
    PrintCounts("polished errors by distance to the nearer truth end (bin of 5; 50 = farther)", t.ByEndDistance);
    PrintCounts("polished errors inside by distance to the nearest inner window border (bin of 5; 60 = farther)",
                t.ByBorderDistance);
    std::printf("== interior QV by reads of the busiest window (iz, bin of 3; 30 = more)\n");
    for (const auto& c : t.InteriorByReads) {
        const int64_t bases = t.InteriorBasesByReads.at(c.first);
        std::printf("  %3d  bases %8lld  unpolished QV %5.1f  polished QV %5.1f\n", c.first, (long long)bases,
                    Qv(c.second.first, bases), Qv(c.second.second, bases));
    }
}

// ---- one transcript, window by window ----------------------------------------

struct WindowTotals
{
    int ReadsChecked = 0;
    int ReadsMiscut = 0;
    int WindowsWrong = 0;
    int TruthScoresHigher = 0;
    std::map<std::string, int> States;
};

/// Whether the window read's bases, IPD and PW codes are those of its
/// subread at one place.
bool CutRight(const Data::MappedRead& read, const SubreadList& subreads)
{
    for (const auto& sub : subreads) {
        if (sub->FullName() != read.Name) continue;
        const std::string bases = Bases(*sub);
        const auto pw = BAM::Frames::Encode(sub->PulseWidth(BAM::Orientation::NATIVE).Data());
        const auto ipd = BAM::Frames::Encode(sub->IPD(BAM::Orientation::NATIVE).Data());
        for (size_t at = bases.find(read.Seq); at != std::string::npos; at = bases.find(read.Seq, at + 1)) {
            if (std::equal(read.PW.begin(), read.PW.end(), pw.begin() + long(at)) &&
                std::equal(read.IPD.begin(), read.IPD.end(), ipd.begin() + long(at)))
                return true;
        }
        return false;
    }
    return false;
}

/// The window's reads as PolishWindow offers them.
std::vector<Data::MappedRead> WindowReads(const Tango::WindowJob& job, int32_t start, int32_t length)
{
    std::vector<Data::MappedRead> reads;
    for (const auto& clipped : Tango::ClippedReads(job.Mapped, start, length)) {
        const Data::MappedRead read = Tango::WindowRead(clipped, start, length);
        if (Tango::Offerable(read)) reads.push_back(read);
    }
    return reads;
}

void DiagnoseWindow(const Tango::WindowJob& job, int32_t start, int32_t length, const SubreadList& subreads,
                    const std::string& truth, const Alignment& unpolished, WindowTotals& totals)
{
    const Consensus::WindowConsensusSettings settings;
    const Consensus::IntegratorConfig config{settings.MinZScore, 25.0};
    Consensus::Integrator integrator{job.Template.substr(size_t(start), size_t(length)), config};
    std::vector<Data::MappedRead> used;
    int valid = 0;
    for (const auto& read : WindowReads(job, start, length)) {
        ++totals.ReadsChecked;
        const bool cutRight = CutRight(read, subreads);
        totals.ReadsMiscut += !cutRight;
        const auto state = integrator.AddRead(read);
        ++totals.States[StateName(state)];
        valid += state == Consensus::EvaluatorState::VALID;
        used.push_back(read);
        std::printf("      %-32s %s [%3zu,%3zu) pins %d%d %4zu bases  z %7.2f  %s%s\n", read.Name.c_str(),
                    read.Strand == Data::StrandType::FORWARD ? "+" : "-", read.TemplateStart, read.TemplateEnd,
                    read.PinStart, read.PinEnd, read.Seq.size(), integrator.ZScores().back(), StateName(state),
                    cutRight ? "" : "  MISCUT");
        if (valid == job.Coverage) break;
    }
    bool converged = false;
    try {
        converged = Consensus::PolishWithMasking(integrator, settings, false);
    } catch (const std::exception& e) {
        std::printf("      polishing threw: %s\n", e.what());
    }
    std::printf("    window %d-%d: %zu reads offered, %d valid, converged %d", start, start + length, used.size(),
                valid, converged);

    // The same reads on the window's truth (forward-strand transcripts only).
    if (!unpolished.Reverse) {
        const auto toTruth = [&](size_t p) { return unpolished.SeqToTruth.at(size_t(start) + p); };
        const size_t truthStart = toTruth(0);
        const std::string truthWindow = truth.substr(truthStart, toTruth(size_t(length)) - truthStart);
        if (std::string(integrator) != truthWindow) {
            Consensus::Integrator onTruth{truthWindow, config};
            for (auto read : used) {
                read.TemplateStart = read.PinStart ? 0 : toTruth(read.TemplateStart) - truthStart;
                read.TemplateEnd = read.PinEnd ? truthWindow.size() : toTruth(read.TemplateEnd) - truthStart;
                onTruth.AddRead(read);
            }
            const double gain = onTruth.LL() - integrator.LL();
            ++totals.WindowsWrong;
            totals.TruthScoresHigher += gain > 0;
            std::printf(", differs from its truth; LL(truth) - LL(polished) = %.2f", gain);
        }
    }
    std::printf("\n");
}

void DiagnoseTranscript(const BAM::BamRecord& transcript, const BAM::BamRecord& polished, const std::string& truth,
                        const std::string& origin, const Tango::SubreadIndex& index, WindowTotals& totals)
{
    const std::string name = transcript.FullName();
    const std::string pol = Bases(polished);
    const Alignment pe = Align(truth, pol);
    const Alignment ue = Align(truth, Bases(transcript));
    std::printf("\n== %s (%s, %zu bases; unpolished %zu errors, polished %zu)\n", name.c_str(), origin.c_str(),
                truth.size(), ue.Errors.size(), pe.Errors.size());
    for (const auto& e : pe.Errors)
        std::printf("  polished %c at truth %zu (run %zu): %s\n", e.Kind, e.Truth, RunAt(truth, e.Truth),
                    truth.substr(e.Truth >= 8 ? e.Truth - 8 : 0, 17).c_str());

    Tango::WindowJob job;
    job.Template = Bases(transcript);
    const SubreadList subreads = index.Fetch(Tango::ClusterMembers(transcript, job.Coverage));
    job.Mapped = Tango::MapSubreads(name, job.Template, Tango::SelectSubreads(subreads, job.Coverage, name));
    std::printf("  %zu subreads, %zu mapped\n", subreads.size(), job.Mapped.size());
    for (const auto& m : job.Mapped) {
        const auto cigar = m.CigarData(false);
        std::printf("    %-32s %s on [%d,%d), clips %u%c ... %u%c\n", m.FullName().c_str(),
                    m.AlignedStrand() == BAM::Strand::FORWARD ? "+" : "-", int(m.ReferenceStart()),
                    int(m.ReferenceEnd()), cigar.front().Length(), cigar.front().Char(), cigar.back().Length(),
                    cigar.back().Char());
    }
    for (const auto& span : Tango::WindowSpans(int32_t(job.Template.size())))
        DiagnoseWindow(job, span.first, span.second, subreads, truth, ue, totals);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 6) {
        std::cerr << "usage: polish_diagnose TRUTH.fasta MOLECULES.tsv UNPOLISHED.bam POLISHED.bam SUBREADS.xml "
                     "[WORST]\n";
        return 2;
    }
    try {
        Utility::AllowCigarMatchOperations();  // minimap2's mappings, as polish takes them
        const auto truth = ReadFasta(argv[1]);
        const auto origins = ReadOrigins(argv[2]);
        const Records unpolished = ReadAll(argv[3]);
        const Records polished = ReadAll(argv[4]);
        const int worst = argc > 6 ? std::stoi(argv[6]) : 5;

        Tallies tallies;
        std::vector<std::pair<size_t, std::string>> ranking;  // (polished errors, name)
        for (const auto& entry : polished) {
            const auto up = unpolished.find(entry.first);
            const std::string origin = MajorityOrigin(MembersOf(entry.second), origins);
            if (up == unpolished.end() || !truth.count(origin)) continue;
            TallyTranscript(truth.at(origin), Bases(up->second), entry.second, tallies);
            ranking.emplace_back(Align(truth.at(origin), Bases(entry.second)).Errors.size(), entry.first);
        }
        PrintTallies(tallies);
        if (worst <= 0) return 0;

        std::sort(ranking.rbegin(), ranking.rend());
        const Tango::SubreadIndex index{BAM::DataSet{argv[5]}};
        WindowTotals totals;
        for (size_t w = 0; w < size_t(worst) && w < ranking.size(); ++w) {
            const BAM::BamRecord& transcript = unpolished.at(ranking[w].second);
            const std::string origin = MajorityOrigin(MembersOf(transcript), origins);
            DiagnoseTranscript(transcript, polished.at(ranking[w].second), truth.at(origin), origin, index, totals);
        }
        std::printf("\n== windows of the %d worst transcripts\n", worst);
        std::printf("  window reads %d, cut from their subread wrongly %d\n", totals.ReadsChecked, totals.ReadsMiscut);
        PrintCounts("evaluator states", totals.States);
        std::printf("  windows that differ from their truth %d, of which the truth scores higher in %d\n",
                    totals.WindowsWrong, totals.TruthScoresHigher);
    } catch (const std::exception& e) {
        std::cerr << "polish_diagnose: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

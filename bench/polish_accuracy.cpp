// Accuracy of transcript sequences against the truth of a tavrin3-simdata
// run, for the polish benchmark (bench/polish.sh):
//
//   polish_accuracy TRUTH.fasta MOLECULES.tsv CLUSTERS.bam LABEL=FILE...
//
// CLUSTERS.bam holds the transcripts with their member lists ("im"); each
// FILE (a BAM file, or FASTA named like the transcripts) is scored against
// the isoform that most members of each transcript came from. One line of
// figures per LABEL; interior_QV leaves out the first and last 10 bases of
// each truth transcript, where the transcript's ends are drawn (tail clipping
// and the cluster consensus set them; polishing keeps them). span_QV scores
// each set against the part of the truth that the transcript's unpolished
// sequence covers: bases that refine's tail clipping took with the tail (a
// transcript ending in A's is cut with its poly(A)) are left out, since no
// later step sees them, while every error inside that part counts.

#include <boost/variant/get.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TranscriptAccuracy.h"
#include "dataset/DataSet.h"
#include "query/EntireFileQuery.h"
#include "record/BamRecord.h"
#include "record/Orientation.h"

namespace {

using namespace TranscriptAccuracy;

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct BamContent
{
    std::map<std::string, std::string> Sequences;
    std::map<std::string, std::vector<std::string>> Members;
};

BamContent ReadBam(const std::string& path)
{
    BamContent content;
    Zorvik::BAM::EntireFileQuery query{Zorvik::BAM::DataSet{path}};
    Zorvik::BAM::BamRecord record;
    while (query.GetNext(record)) {
        const std::string name = record.FullName();
        content.Sequences[name] = record.Sequence(Zorvik::BAM::Orientation::NATIVE, false, false);
        if (record.Impl().HasTag("im"))
            content.Members[name] =
                Members(boost::get<std::string>(record.Impl().TagValue("im").Data()));
    }
    return content;
}

// Bases at each end of a transcript that the interior figure leaves out.
constexpr size_t kEndMargin = 10;

struct Scores
{
    std::vector<Score> Whole;
    std::vector<Score> Interior;
    std::vector<Score> Span;
};

// What a transcript is scored against: its truth and the part of it that
// the unpolished transcript covers.
struct Target
{
    const std::string* Truth = nullptr;
    std::pair<size_t, size_t> Span;
};

Scores ScoreAll(const std::map<std::string, std::string>& sequences,
                const std::map<std::string, Target>& targets)
{
    std::vector<std::pair<const Target*, const std::string*>> pairs;
    for (const auto& entry : sequences) {
        const auto target = targets.find(entry.first);
        if (target == targets.end()) continue;
        pairs.emplace_back(&target->second, &entry.second);
    }
    Scores scores{std::vector<Score>(pairs.size()), std::vector<Score>(pairs.size()),
                  std::vector<Score>(pairs.size())};
    const size_t numThreads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (size_t t = 0; t < numThreads; ++t)
        workers.emplace_back([&, t] {
            for (size_t i = t; i < pairs.size(); i += numThreads) {
                const std::string& truth = *pairs[i].first->Truth;
                const auto span = pairs[i].first->Span;
                scores.Whole[i] = Compare(truth, *pairs[i].second);
                scores.Interior[i] = CompareInterior(truth, *pairs[i].second, kEndMargin);
                scores.Span[i] =
                    Compare(truth.substr(span.first, span.second - span.first), *pairs[i].second);
            }
        });
    for (auto& worker : workers)
        worker.join();
    return scores;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::cerr << "usage: polish_accuracy TRUTH.fasta MOLECULES.tsv CLUSTERS.bam LABEL=FILE...\n";
        return 2;
    }
    try {
        const auto truth = ReadFasta(argv[1]);
        const auto origins = ReadOrigins(argv[2]);
        const BamContent clusters = ReadBam(argv[3]);
        std::map<std::string, Target> targets;
        for (const auto& cluster : clusters.Members) {
            const std::string origin = MajorityOrigin(cluster.second, origins);
            if (origin.empty() || !truth.count(origin)) continue;
            const std::string& bases = truth.at(origin);
            targets[cluster.first] = Target{&bases, CoveredSpan(bases, clusters.Sequences.at(cluster.first))};
        }

        std::printf("%-12s %11s %15s %9s %12s %11s %11s %11s %8s\n", "set", "transcripts",
                    "median_identity", "median_QV", "aggregate_QV", "share>=QV30", "share>=QV40",
                    "interior_QV", "span_QV");
        for (int i = 4; i < argc; ++i) {
            const std::string arg = argv[i];
            const auto eq = arg.find('=');
            if (eq == std::string::npos) throw std::runtime_error{"expected LABEL=FILE: " + arg};
            const std::string label = arg.substr(0, eq);
            const std::string file = arg.substr(eq + 1);
            const auto sequences = EndsWith(file, ".bam") ? ReadBam(file).Sequences : ReadFasta(file);
            const Scores scores = ScoreAll(sequences, targets);
            const Summary s = Summarize(scores.Whole);
            std::printf("%-12s %11zu %15.5f %9.1f %12.1f %11.3f %11.3f %11.1f %8.1f\n",
                        label.c_str(), s.Count, s.MedianIdentity, s.MedianQv, s.AggregateQv(),
                        s.ShareQv30, s.ShareQv40, Summarize(scores.Interior).AggregateQv(),
                        Summarize(scores.Span).AggregateQv());
        }
    } catch (const std::exception& e) {
        std::cerr << "polish_accuracy: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

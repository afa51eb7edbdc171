// The engine's exact numbers, pinned down to the bit: for seeded windows of
// every compiled model, with reads on both strands, the log-likelihood of
// every read, of every single-base mutation (and a few ambiguous and longer
// ones), the stored matrices, the polished consensus and its quality values.
// Speed work on the recursion, the evaluator and the integrator must leave
// every one of them unchanged.
//
// Each case is written as lines of text (doubles as their bit patterns) in
// sections; golden/EngineOutputs.txt holds the line count and a 64-bit
// FNV-1a digest of each section. When a section differs, the whole text of
// the case is written to <build>/concordia_golden/<case>.txt, so that it can
// be compared line by line with the text of a build that still agreed. With
// CONCORDIA_GOLDEN_DUMP set to a folder, every case is written there, with
// its lines of the table of digests in <case>.digests.

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "Evaluator.h"
#include "Integrator.h"
#include "Mutation.h"
#include "Polish.h"
#include "QualityValues.h"
#include "ScaledMatrix.h"
#include "Sequence.h"
#include "StateError.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::MappedRead;
using Zorvik::Data::StrandType;

namespace {

/// The bit pattern of a floating-point value, in hexadecimal; Integer is
/// the unsigned type of its size.
template <typename Integer, typename Float>
std::string Bits(Float value)
{
    static_assert(sizeof(Integer) == sizeof(Float), "one bit pattern per value");
    Integer bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(2 * sizeof bits)
         << static_cast<uint64_t>(bits);
    return text.str();
}

/// The text of one case, in named sections.
class Record
{
public:
    void Section(const std::string& name)
    {
        order_.push_back(name);
        current_ = &sections_[name];
    }

    Record& operator<<(const std::string& text)
    {
        line_ += text;
        return *this;
    }
    Record& operator<<(double value) { return *this << Bits<uint64_t>(value); }
    Record& operator<<(float value) { return *this << Bits<uint32_t>(value); }
    Record& operator<<(size_t value) { return *this << std::to_string(value); }
    Record& operator<<(int value) { return *this << std::to_string(value); }

    /// Ends a line of the current section.
    void End()
    {
        current_->push_back(line_);
        line_.clear();
    }

    const std::vector<std::string>& Order() const { return order_; }
    const std::vector<std::string>& Lines(const std::string& section) const
    {
        return sections_.at(section);
    }

    static uint64_t Digest(const std::vector<std::string>& lines)
    {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (const auto& line : lines) {
            for (unsigned char c : line + "\n") {
                hash ^= c;
                hash *= 0x100000001b3ull;
            }
        }
        return hash;
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<std::string>> sections_;
    std::vector<std::string>* current_ = nullptr;
    std::string line_;
};

std::string RandomBases(std::minstd_rand0& engine, size_t length)
{
    std::string bases(length, 'A');
    for (auto& b : bases)
        b = "ACGT"[engine() % 4];
    return bases;
}

/// The truth with a substitution, an insertion and a deletion, apart and
/// away from the ends.
std::string Damaged(const std::string& truth)
{
    const size_t third = truth.size() / 3;
    const auto other = [&truth](size_t at) { return truth[at] == 'A' ? 'C' : 'A'; };
    std::vector<Mutation> errors{Mutation::Substitution(third / 2, other(third / 2)),
                                 Mutation::Insertion(third + third / 2, other(third + third / 2)),
                                 Mutation::Deletion(2 * third + third / 2, 1)};
    return ApplyMutations(truth, &errors);
}

/// A read simulated by the model from truth[start, end) (its reverse
/// complement on the reverse strand), placed on [start, end) of the draft;
/// at least two bases long.
MappedRead SimulatedRead(const ModelConfig& model, const CompiledModelCase& chemistry,
                         std::minstd_rand0& engine, const std::string& truth, StrandType strand,
                         size_t start, size_t end, bool pinStart, bool pinEnd,
                         const std::string& name)
{
    const std::string part = truth.substr(start, end - start);
    const std::string source = strand == StrandType::REVERSE ? ReverseComplement(part) : part;
    while (true) {
        auto read = model.SimulateRead(&engine, source, name).first;
        if (read.Seq.size() < 2) continue;
        read.Model = chemistry.Chemistry;
        return MappedRead{read, strand, start, end, pinStart, pinEnd};
    }
}

struct Span
{
    StrandType Strand;
    size_t Start;
    /// Counted from the end of the draft when negative: -1 is its end.
    long End;
    bool PinStart;
    bool PinEnd;
};

/// Every read's state and likelihoods, and its matrices cell by cell.
void RecordEvaluators(const Integrator& ai, Record& record, const std::string& prefix)
{
    record.Section(prefix + "reads");
    for (size_t i = 0; i < ai.States().size(); ++i) {
        const Evaluator& e = ai.GetEvaluator(i);
        record << std::to_string(static_cast<int>(e.Status())) << " " << e.ReadName() << " "
               << e.LL() << " " << e.NumFlipFlops() << " " << e.ZScore() << " "
               << e.NormalParameters().first << " " << e.NormalParameters().second;
        record.End();
    }
    record.Section(prefix + "matrices");
    for (size_t i = 0; i < ai.States().size(); ++i) {
        const Evaluator& e = ai.GetEvaluator(i);
        for (const ScaledMatrix* m : {&e.Alpha(), &e.Beta()}) {
            size_t reallocations = 0;
            record << "matrix " << i << " " << m->Rows() << "x" << m->Columns() << " used "
                   << m->UsedEntries() << " allocated " << m->AllocatedEntries();
            record.End();
            for (size_t c = 0; c < m->Columns(); ++c) {
                const auto used = m->UsedRowRange(c);
                record << c << " [" << used.first << "," << used.second << ") " << m->LogScale(c);
                const SparseColumn* col = m->ColumnAt(c);
                if (col != nullptr) {
                    reallocations += col->Reallocations();
                    record << " stored [" << col->BeginRow() << "," << col->EndRow() << ") "
                           << col->Size();
                    for (size_t r = col->BeginRow(); r < col->EndRow(); ++r)
                        record << " " << col->Get(r);
                }
                record.End();
            }
            record << "reallocations " << reallocations;
            record.End();
        }
    }
}

/// The single-base mutations of the whole template, substitutions by
/// ambiguity codes every 7th position, and two-base mutations every 11th.
std::vector<Mutation> ScoredMutations(size_t length)
{
    std::vector<Mutation> ms = SingleBaseMutations(0, length - 1);
    for (size_t i = 0; i < length; i += 7)
        for (char code : std::string{"RYN"})
            ms.push_back(Mutation::Substitution(i, code));
    for (size_t i = 1; i + 2 < length; i += 11) {
        ms.push_back(Mutation::Deletion(i, 2));
        ms.push_back(Mutation::Substitution(i, "GT"));
        ms.push_back(Mutation::Insertion(i, "CA"));
    }
    return ms;
}

void RecordScores(Integrator& ai, Record& record, const std::string& prefix)
{
    record.Section(prefix + "scores");
    record << "LL " << ai.LL();
    record.End();
    for (const auto& m : ScoredMutations(ai.TemplateLength())) {
        record << m.ToString();
        try {
            for (double ll : ai.LLs(m))
                record << " " << ll;
            record << " total " << ai.LL(m);
        } catch (const Zorvik::Exception::InvalidEvaluatorException& e) {
            record << " throws " << e.what();
        }
        record.End();
    }
}

void RecordPolish(Integrator& ai, const PolishResult& result, Record& record,
                  const std::string& prefix)
{
    record.Section(prefix + "polish");
    record << std::string(ai) << " converged " << std::to_string(result.HasConverged)
           << " tested " << result.MutationsTested << " applied " << result.MutationsApplied
           << " rounds " << result.Rounds;
    record.End();
    for (size_t k = 0; k < result.MaxAlphaPopulated.size(); ++k) {
        record << result.MaxAlphaPopulated[k] << " " << result.MaxBetaPopulated[k] << " "
               << result.MaxNumFlipFlops[k];
        record.End();
    }
}

void RecordQualities(Integrator& ai, Record& record, const std::string& prefix)
{
    record.Section(prefix + "qvs");
    const QualityValues qvs = ConsensusQVs(ai);
    for (size_t i = 0; i < qvs.Qualities.size(); ++i) {
        record << qvs.Qualities[i] << " " << qvs.DeletionQVs[i] << " " << qvs.InsertionQVs[i]
               << " " << qvs.SubstitutionQVs[i];
        record.End();
    }
}

/// One window: reads of the spans, simulated by the model from a seeded
/// truth and added to a damaged draft; scored, polished (with a masking pass
/// when masked) and given quality values.
Record RunCase(const CompiledModelCase& chemistry, unsigned seed, const std::vector<Span>& spans,
               bool masked)
{
    std::minstd_rand0 engine{seed};
    const std::string truth = RandomBases(engine, 90 + engine() % 31);
    const std::string draft = Damaged(truth);
    const auto model = chemistry.Create(Zorvik::Data::SNR{8, 9, 7, 10});

    Record record;
    Integrator ai{draft, IntegratorConfig{-3.4, 25.0}};
    record.Section("added");
    for (size_t k = 0; k < spans.size(); ++k) {
        const Span& s = spans[k];
        // The damage keeps the length, so a span of the truth is a span of
        // the draft.
        const size_t end = s.End < 0 ? draft.size() + 1 + static_cast<size_t>(s.End)
                                     : static_cast<size_t>(s.End);
        const MappedRead read = SimulatedRead(*model, chemistry, engine, truth, s.Strand, s.Start,
                                              end, s.PinStart, s.PinEnd, "r" + std::to_string(k));
        record << read.Name << " " << read.Seq << " "
               << std::to_string(static_cast<int>(ai.AddRead(read)));
        record.End();
    }
    RecordEvaluators(ai, record, "initial ");
    RecordScores(ai, record, "initial ");

    const PolishConfig cfg{40, 10, 20, false};
    PolishResult result = Polish(&ai, cfg);
    if (masked) {
        ai.MaskIntervals(3, 0.25);
        result = Polish(&ai, cfg);
    }
    RecordPolish(ai, result, record, "");
    RecordEvaluators(ai, record, "polished ");
    RecordQualities(ai, record, "");

    // Diploid candidates bring ambiguous codes into the consensus.
    const PolishResult diploid = Polish(&ai, PolishConfig{3, 10, 20, true});
    RecordPolish(ai, diploid, record, "diploid ");
    RecordScores(ai, record, "diploid ");
    return record;
}

/// The chemistry's name with every character but letters and digits made
/// an underscore.
std::string Label(const CompiledModelCase& chemistry)
{
    std::string label = chemistry.Chemistry;
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return label;
}

/// Bit patterns of exp, log and log10 over a seeded spread of arguments:
/// the only functions of the C library the engine's numbers go through
/// (sqrt is exact). The digests below were recorded on a machine whose
/// library gave this digest; a library that rounds even one of these
/// differently cannot reproduce them, so the comparison is skipped there
/// rather than reported as a change of the engine.
uint64_t LibmProbeDigest()
{
    std::mt19937_64 engine{20261216};
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        const double u = static_cast<double>(engine() >> 11) * 0x1.0p-53;
        const double small = -745.0 + 1454.0 * u;   // exp's whole finite range
        const double positive = std::ldexp(0.5 + u, static_cast<int>(engine() % 2000) - 1000);
        lines.push_back(Bits<uint64_t>(std::exp(small)) + Bits<uint64_t>(std::log(positive)) +
                        Bits<uint64_t>(std::log10(positive)));
    }
    return Record::Digest(lines);
}

/// "case section" → "lines digest".
std::map<std::string, std::string> ExpectedDigests()
{
    std::ifstream in{std::string{TAVRIN_SOURCE_DIR} +
                     "/subprojects/concordia/tests/golden/EngineOutputs.txt"};
    std::map<std::string, std::string> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // case, section (may hold spaces), lines, digest: split off the last two.
        const size_t digestAt = line.rfind(' ');
        const size_t linesAt = line.rfind(' ', digestAt - 1);
        expected[line.substr(0, linesAt)] = line.substr(linesAt + 1);
    }
    return expected;
}

void WriteCase(const std::filesystem::path& folder, const std::string& name, const Record& record)
{
    std::filesystem::create_directories(folder);
    std::ofstream out{folder / (name + ".txt")};
    for (const auto& section : record.Order()) {
        out << "== " << section << "\n";
        for (const auto& line : record.Lines(section))
            out << line << "\n";
    }
}

struct GoldenCase
{
    /// Letters, digits and underscores: also the test's name.
    std::string Name;
    const CompiledModelCase* Chemistry;
    unsigned Seed;
    std::vector<Span> Spans;
    bool Masked;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.Name; }

std::vector<GoldenCase> Cases()
{
    // Whole-window reads on alternating strands; and reads on parts of the
    // window, pinned or not, down to windows of 4 and 5 bases, which the
    // evaluator scores with the backward extension, the forward extension to
    // the end and the whole forward fill.
    const std::vector<Span> whole{
        {StrandType::FORWARD, 0, -1, true, true}, {StrandType::REVERSE, 0, -1, true, true},
        {StrandType::FORWARD, 0, -1, true, true}, {StrandType::REVERSE, 0, -1, true, true},
        {StrandType::FORWARD, 0, -1, true, true}, {StrandType::REVERSE, 0, -1, true, true},
        {StrandType::FORWARD, 0, -1, true, true}, {StrandType::REVERSE, 0, -1, true, true}};
    const std::vector<Span> parts{
        {StrandType::FORWARD, 0, -1, true, true},   {StrandType::REVERSE, 0, -1, true, true},
        {StrandType::FORWARD, 0, -1, true, true},   {StrandType::REVERSE, 0, -1, true, true},
        {StrandType::FORWARD, 0, 60, true, false},  {StrandType::REVERSE, 30, -1, false, true},
        {StrandType::FORWARD, 15, 75, false, false}, {StrandType::REVERSE, 10, 50, false, false},
        {StrandType::FORWARD, 40, 44, false, false}, {StrandType::REVERSE, 62, 66, false, false},
        {StrandType::REVERSE, 0, 5, true, false},   {StrandType::FORWARD, 20, 23, false, false}};
    std::vector<GoldenCase> cases;
    unsigned seed = 11;
    for (const auto& chemistry : CompiledModels()) {
        cases.push_back({Label(chemistry) + "_whole", &chemistry, seed++, whole, false});
        cases.push_back({Label(chemistry) + "_parts", &chemistry, seed++, parts, true});
    }
    return cases;
}

}  // namespace

class GoldenOutputTest : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(GoldenOutputTest, EngineOutputsStayBitForBit)
{
    const GoldenCase& c = GetParam();
    const auto expected = ExpectedDigests();
    char probe[17];
    std::snprintf(probe, sizeof probe, "%016" PRIx64, LibmProbeDigest());
    const auto recordedProbe = expected.find("libm probe");
    if (recordedProbe != expected.end() && recordedProbe->second != "20000 " + std::string{probe})
        GTEST_SKIP() << "this C library rounds exp/log differently from the one the digests were "
                        "recorded with (probe "
                     << probe << ")";
    const char* dump = std::getenv("CONCORDIA_GOLDEN_DUMP");
    std::ostringstream table;
    const Record record = RunCase(*c.Chemistry, c.Seed, c.Spans, c.Masked);
    bool same = true;
    for (const auto& section : record.Order()) {
        const auto& lines = record.Lines(section);
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016" PRIx64, Record::Digest(lines));
        const std::string actual = std::to_string(lines.size()) + " " + digest;
        const std::string key = c.Name + " " + section;
        table << key << " " << actual << "\n";
        const auto found = expected.find(key);
        const bool match = found != expected.end() && found->second == actual;
        EXPECT_TRUE(match) << key << ": expected "
                           << (found == expected.end() ? "nothing" : found->second) << ", got "
                           << actual;
        same = same && match;
    }
    if (!same)
        WriteCase(std::filesystem::path{TAVRIN_BINARY_DIR} / "concordia_golden", c.Name, record);
    if (dump != nullptr) {
        WriteCase(dump, c.Name, record);
        std::ofstream out{std::filesystem::path{dump} / (c.Name + ".digests")};
        out << table.str();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, GoldenOutputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return info.param.Name;
                         });

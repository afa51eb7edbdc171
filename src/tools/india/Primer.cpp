/*
 * Builds primer records from FASTA input and reduces them to the shared prefixes used for
 * concatemer scoring. ParsePrimers reads every FASTA file the dataset names, upper-cases each
 * sequence and derives its reverse complement with Complement. It ends the process on a bad name
 * suffix, a repeated sequence in either orientation, a name collision after cleaning, or fewer
 * than two usable primers. PrimerPrefixes then folds each primer into a list of prefixes, merging
 * it into the entry with which it shares the longest start in any orientation.
 */
#include "india/Primer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <set>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "io/FastaReader.h"
#include "io/FastaSequence.h"

namespace Zorvik {

char Complement(const char base)
{
    switch (base) {
        case 'A': return 'T';
        case 'C': return 'G';
        case 'G': return 'C';
        case 'T': return 'A';
        case 'a': return 't';
        case 'c': return 'g';
        case 'g': return 'c';
        case 't': return 'a';
        case '-': return '-';
        default: throw std::invalid_argument{"invalid base!"};
    }
}

// Walking from the back and complementing each base gives the reverse complement. Any base
// Complement rejects, such as N, throws out of this call. Example: ACGG gives CCGT.
std::string ReverseComplement(const std::string& bases)
{
    std::string result;
    result.reserve(bases.size());
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        result.push_back(Complement(*it));
    return result;
}

namespace India {

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << message << std::endl;
    std::exit(EXIT_FAILURE);
}

bool EndsWithAny(const std::string& name, const std::vector<std::string>& suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(), [&name](const std::string& suffix) {
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

// Example: "bc-1/IGNORE_5p" becomes "bc_1_5p". The /IGNORE markers are removed first, then every
// character that is not an ASCII letter, digit or underscore becomes '_'.
std::string CleanName(std::string name)
{
    const std::string ignore{"/IGNORE"};
    for (size_t found = name.find(ignore); found != std::string::npos; found = name.find(ignore))
        name.erase(found, ignore.size());
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) && u < 128) && c != '_') c = '_';
    }
    return name;
}

size_t SharedPrefix(const std::string& a, const std::string& b)
{
    const size_t limit = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

std::vector<Primer> ParsePrimers(const std::string& filename)
{
    const BAM::DataSet dataset{filename};
    std::vector<Primer> primers;
    std::set<std::string> seen;  // sequences and reverse complements of used primers
    std::set<std::string> names;
    size_t numUsed = 0;

    for (const auto& fasta : dataset.FastaFiles()) {
        BAM::FastaReader reader{fasta};
        BAM::FastaSequence record;
        while (reader.GetNext(record)) {
            const std::string& rawName = record.Name();
            // The suffix test runs on the raw name, before /IGNORE is removed and characters are
            // replaced.
            const bool isFive = EndsWithAny(rawName, {"P5", "5p", "5P"});
            const bool isThree = EndsWithAny(rawName, {"P3", "3p", "3P"});
            if (!isFive && !isThree)
                Fail("ERROR: Barcode names must contain either '3p' or '5p' suffix!");

            const bool ignored = rawName.find("/IGNORE") != std::string::npos;
            Primer primer;
            primer.Name = CleanName(rawName);
            primer.Sequence = record.Bases();
            // Upper-casing first means Complement only sees upper-case letters. It also means a
            // lower-case sequence and its upper-case form count as the same sequence below.
            std::transform(primer.Sequence.begin(), primer.Sequence.end(), primer.Sequence.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            primer.SequenceRC = ReverseComplement(primer.Sequence);
            primer.Length = static_cast<int32_t>(primer.Sequence.size());
            primers.push_back(primer);

            // Ignored primers are still returned, but they take no part in the uniqueness and
            // count checks.
            if (ignored) continue;
            // seen holds both orientations of each used primer. A primer equal to an earlier
            // primer's reverse complement therefore fails as well.
            if (seen.count(primer.Sequence) || seen.count(primer.SequenceRC))
                Fail(
                    "ERROR: Barcode sequences are not unique! Some of them might be reverse "
                    "complements! Please check your input barcodes!");
            seen.insert(primer.Sequence);
            seen.insert(primer.SequenceRC);
            names.insert(primer.Name);
            ++numUsed;
        }
    }

    // Names are collected only from used primers. A set smaller than the count means two cleaned
    // names collided.
    if (numUsed != names.size())
        Fail(
            "ERROR: Barcode names are not unique after replacing non-word characters! Please "
            "check your input barcodes! " +
            std::to_string(numUsed) + " " + std::to_string(names.size()));
    if (numUsed < 2) Fail("ERROR: Please provide at least 2 barcode sequences!");
    return primers;
}

void PrimerPrefixes(const std::vector<Primer>& primers, std::vector<std::string>& prefixes,
                    const size_t minSharedLength)
{
    for (const auto& primer : primers) {
        // The first primer seeds an empty list. Entries already present on entry are treated like
        // any other entry.
        if (prefixes.empty()) {
            prefixes.push_back(primer.Sequence);
            continue;
        }
        size_t best = 0;
        int bestEntry = -1;
        std::string candidate;
        for (size_t e = 0; e < prefixes.size(); ++e) {
            const std::string& entry = prefixes[e];
            // Each entry and its reverse complement are compared with both orientations of the
            // primer. Only a strictly longer match replaces the current best, so ties keep the
            // earlier entry and the earlier comparison.
            const size_t c = std::max(SharedPrefix(entry, primer.SequenceRC),
                                      SharedPrefix(entry, primer.Sequence));
            if (c > best) {
                candidate = entry.substr(0, c);
                best = c;
                bestEntry = static_cast<int>(e);
            }
            const std::string entryRC = ReverseComplement(entry);
            const size_t d = std::max(SharedPrefix(entryRC, primer.SequenceRC),
                                      SharedPrefix(entryRC, primer.Sequence));
            if (d > best) {
                candidate = entryRC.substr(0, d);
                best = d;
                bestEntry = static_cast<int>(e);
            }
        }
        // Example with minSharedLength 4: entry ACGTAA and primer ACGTCC share 4 bases, so ACGTAA
        // is removed and ACGT is appended at the end. With a minimum of 5, the primer is appended
        // whole.
        if (bestEntry < 0 || best < minSharedLength) {
            prefixes.push_back(primer.Sequence);
        } else {
            prefixes.erase(prefixes.begin() + bestEntry);
            prefixes.push_back(candidate);
        }
    }
}

}  // namespace India
}  // namespace Zorvik

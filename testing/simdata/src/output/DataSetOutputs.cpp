/*
 * Writes a dataset XML file that describes one BAM file and its .zqi index. It then rewrites every
 * unique id, creation time and time-stamped name in the element tree with seed-derived or fixed
 * values, so the output is byte-stable. The random stream for the ids is keyed on the run seed and
 * an FNV-1a hash of the dataset type name. The tree is walked depth-first, so the ids depend only
 * on seed, type and element order.
 */
#include "DataSetOutputs.h"

#include <cstdio>
#include <stdexcept>

#include "Random.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetMetadata.h"
#include "dataset/ExternalResource.h"

namespace Zorvik {
namespace SimData {
namespace {

const char* const kIndexMetaType = "Zorvik.Index.ZorvikIndex";
// The moment the simulated movie claims to have been recorded.
// Whole seconds: the dataset time stamp adds milliseconds only when non-zero.
const char* const kFixedStamp = "260101_120000";
const char* const kFixedCreatedAt = "2026-01-01T12:00:00Z";

std::string UuidFrom(Random& rng)
{
    const uint64_t hi = rng.Next();
    const uint64_t lo = rng.Next();
    // Random (version 4, variant 1) layout.
    const uint64_t a = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;
    const uint64_t b = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
    // 36 characters in 8-4-4-4-12 hex groups, plus the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(a >> 32), static_cast<unsigned long long>((a >> 16) & 0xffff),
                  static_cast<unsigned long long>(a & 0xffff), static_cast<unsigned long long>(b >> 48),
                  static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return text;
}

// A string hash that is the same everywhere (std::hash is not).
uint64_t Fnv1a(const std::string& text)
{
    // The standard 64-bit FNV-1a offset basis and prime. Each byte is XORed in before the
    // multiply.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

void MakeReproducible(BAM::internal::DataSetElement& element, Random& rng)
{
    if (element.HasAttribute("UniqueId")) element.Attribute("UniqueId", UuidFrom(rng));
    if (element.HasAttribute("CreatedAt")) element.Attribute("CreatedAt", kFixedCreatedAt);
    if (element.HasAttribute("TimeStampedName")) {
        const std::string stamped = element.Attribute("TimeStampedName");
        // Keeps everything before the last dash and replaces the rest, so a name ending in
        // -<stamp> gets the fixed stamp. A name with no dash keeps all of itself as the prefix and
        // gains -<stamp>.
        const size_t dash = stamped.rfind('-');
        const std::string prefix = dash == std::string::npos ? stamped : stamped.substr(0, dash);
        element.Attribute("TimeStampedName", prefix + "-" + kFixedStamp);
    }
    for (auto& child : element.Children())
        MakeReproducible(child, rng);
}

}  // namespace

void WriteDataSetXml(const DataSetDescription& description, const std::string& xmlPath, uint64_t seed)
{
    BAM::DataSet dataset{BAM::DataSet::TypeFromName(description.TypeName)};
    BAM::ExternalResource resource{description.ResourceMetaType, description.BamName};
    resource.FileIndices().Add(BAM::FileIndex{kIndexMetaType, description.BamName + ".zqi"});
    dataset.ExternalResources().Add(resource);
    dataset.Attribute("Name", description.Name);
    dataset.Metadata(BAM::DataSetMetadata{std::to_string(description.NumRecords),
                                          std::to_string(description.TotalLength)});

    // Applied after all attributes are set and before Save, so every drawn id and fixed time
    // replaces what the dataset layer created.
    Random rng = Random::ForStream(seed, Fnv1a(description.TypeName));
    MakeReproducible(dataset.Base(), rng);
    dataset.Save(xmlPath);
}

}  // namespace SimData
}  // namespace Zorvik

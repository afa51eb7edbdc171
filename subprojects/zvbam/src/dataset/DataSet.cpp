/*
 * DataSet holds a polymorphic DataSetBase through a unique_ptr, together with a base directory
 * against which relative resource ids are resolved. It can be made from a type, a list of files,
 * one file name or XML text. Each constructor then fills CreatedAt and Version if they are empty.
 * Type names and enum values convert by position in TypeNames, so that list must follow the order
 * of DataSetType. Copies clone the held dataset, and the path queries walk its external resources
 * and resolve each ResourceId against the base directory.
 */
#include "dataset/DataSet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "dataset/DataSetIO.h"
#include "dataset/Timestamp.h"
#include "io/FileUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

namespace {

// The position of each name is its DataSetType value: TypeName indexes this list and TypeFromName
// builds its map from it.
const std::vector<std::string>& TypeNames()
{
    static const std::vector<std::string> names{
        "DataSet",          "AlignmentSet", "BarcodeSet",    "ConsensusAlignmentSet",
        "ConsensusReadSet", "ContigSet",    "HdfSubreadSet", "ReferenceSet",
        "SubreadSet",       "TranscriptSet", "TranscriptAlignmentSet"};
    return names;
}

std::unique_ptr<DataSetBase> MakeDataSet(DataSetType type)
{
    switch (type) {
        case DataSetType::DATASET:
            return std::make_unique<DataSetBase>();
        case DataSetType::ALIGNMENT_SET:
            return std::make_unique<AlignmentSet>();
        case DataSetType::BARCODE_SET:
            return std::make_unique<BarcodeSet>();
        case DataSetType::CONSENSUS_ALIGNMENT_SET:
            return std::make_unique<ConsensusAlignmentSet>();
        case DataSetType::CONSENSUS_READ_SET:
            return std::make_unique<ConsensusReadSet>();
        case DataSetType::CONTIG_SET:
            return std::make_unique<ContigSet>();
        case DataSetType::HDF_SUBREAD_SET:
            return std::make_unique<HdfSubreadSet>();
        case DataSetType::REFERENCE_SET:
            return std::make_unique<ReferenceSet>();
        case DataSetType::SUBREAD_SET:
            return std::make_unique<SubreadSet>();
        case DataSetType::TRANSCRIPT_SET:
            return std::make_unique<TranscriptSet>();
        case DataSetType::TRANSCRIPT_ALIGNMENT_SET:
            return std::make_unique<TranscriptAlignmentSet>();
    }
    // Reached only for a value that matches none of the named enum cases.
    throw std::runtime_error{"unsupported dataset type"};
}

std::string ToUpper(std::string text)
{
    // std::toupper needs a value representable as unsigned char, hence the cast before the call.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const std::string& DefaultDataSetVersion()
{
    static const std::string version{"4.0.0"};
    return version;
}

// A dataset built by type resolves relative paths against the current directory.
DataSet::DataSet(DataSetType type) : baseDirectory_{CurrentDirectory()}
{
    dataset_ = MakeDataSet(type);
    InitDefaultAttributes();
}

// The default is the generic DATASET type.
DataSet::DataSet() : DataSet{DataSetType::DATASET} {}

DataSet::DataSet(const std::vector<std::string>& filenames)
    : dataset_{internal::DataSetFromUris(filenames)}, baseDirectory_{CurrentDirectory()}
{
    InitDefaultAttributes();
}

DataSet::DataSet(const std::string& filename) : dataset_{internal::DataSetFromUri(filename)}
{
    // A dataset XML names its resources relative to its own folder; the paths
    // of every other input are stored as given, relative to the current one.
    using internal::HasSuffixIgnoreCase;
    // Suffixes are matched ignoring case, so "reads.BAM" resolves against the current directory,
    // while "run/set.xml" resolves against "run".
    if (HasSuffixIgnoreCase(filename, ".fofn") || HasSuffixIgnoreCase(filename, ".bam") ||
        HasSuffixIgnoreCase(filename, ".fasta") || HasSuffixIgnoreCase(filename, ".fa"))
        baseDirectory_ = CurrentDirectory();
    else
        baseDirectory_ = ParentDirectory(filename);
    InitDefaultAttributes();
}

DataSet DataSet::FromXml(const std::string& xml)
{
    DataSet result;
    // The default-constructed result already holds a generic dataset. Once that is replaced, the
    // defaults are filled again for the new one, and the base directory stays the current
    // directory.
    result.dataset_ = internal::DataSetFromXmlString(xml);
    result.InitDefaultAttributes();
    return result;
}

// Clone gives each copy its own dataset, so changing one copy does not change the other.
DataSet::DataSet(const DataSet& other)
    : dataset_{other.dataset_->Clone()}, baseDirectory_{other.baseDirectory_}
{}

DataSet::DataSet(DataSet&& other) noexcept = default;

DataSet& DataSet::operator=(const DataSet& other)
{
    // Skips cloning the held dataset when an object is assigned to itself.
    if (this != &other) {
        dataset_ = other.dataset_->Clone();
        baseDirectory_ = other.baseDirectory_;
    }
    return *this;
}

DataSet& DataSet::operator=(DataSet&& other) noexcept = default;

DataSet::~DataSet() = default;

void DataSet::InitDefaultAttributes()
{
    // Attribute returns a reference, so the assignment writes into the dataset. A value that is
    // already present, such as one read from a file, is kept.
    std::string& createdAt = dataset_->Attribute("CreatedAt");
    if (createdAt.empty())
        createdAt = internal::ToIso8601Timestamp(std::chrono::system_clock::now());
    std::string& version = dataset_->Attribute("Version");
    if (version.empty()) version = DefaultDataSetVersion();
}

std::string DataSet::TypeName(DataSetType type)
{
    const auto index = static_cast<unsigned int>(type);
    // Values past the name list throw instead of indexing beyond it.
    if (index >= TypeNames().size()) throw std::runtime_error{"unsupported dataset type"};
    return TypeNames()[index];
}

DataSetType DataSet::TypeFromName(const std::string& name)
{
    // The map is built once, on first use, from the position of each name.
    static const std::map<std::string, DataSetType> table = [] {
        std::map<std::string, DataSetType> result;
        for (std::size_t i = 0; i < TypeNames().size(); ++i)
            result.emplace(TypeNames()[i], static_cast<DataSetType>(i));
        return result;
    }();
    const auto found = table.find(name);
    if (found == table.end()) {
        std::string known;
        // The map is ordered, so the error message lists the known names alphabetically.
        for (const auto& entry : table)
            known += (known.empty() ? "" : ", ") + entry.first;
        throw std::out_of_range{"unknown dataset type \"" + Utility::BoundedText(name) +
                                "\" (known types: " + known + ")"};
    }
    return found->second;
}

// The type comes from the local name of the dataset's element, so an unknown element name throws
// out_of_range here.
DataSetType DataSet::Type() const { return TypeFromName(dataset_->Label().LocalName()); }

// Returns *this so that setters can be chained.
DataSet& DataSet::Attribute(const std::string& name, const std::string& value)
{
    Base().Attribute(name, value);
    return *this;
}

DataSet& DataSet::Metadata(const DataSetMetadata& metadata)
{
    Base().Metadata(metadata);
    return *this;
}

std::string DataSet::ResolvePath(const std::string& path) const
{
    return ResolveFilePath(path, baseDirectory_);
}

std::vector<std::string> DataSet::ResourcePathsMatching(const std::string& metatypeWord) const
{
    // The match is a case-insensitive substring test: "fasta" matches any MetaType containing
    // FASTA anywhere.
    const std::string word = ToUpper(metatypeWord);
    std::vector<std::string> result;
    for (const ExternalResource& resource : dataset_->ExternalResources()) {
        const std::string& metatype = resource.Attribute("MetaType");
        if (ToUpper(metatype).find(word) == std::string::npos) continue;
        result.push_back(ResolvePath(resource.Attribute("ResourceId")));
    }
    return result;
}

// Any resource whose MetaType contains "fasta" in any case is listed.
std::vector<std::string> DataSet::FastaFiles() const { return ResourcePathsMatching("fasta"); }

// Only top-level resources are listed, unlike AllFiles, which also walks index files and nested
// resources.
std::vector<std::string> DataSet::ResolvedResourceIds() const
{
    std::vector<std::string> result;
    for (const ExternalResource& resource : dataset_->ExternalResources())
        result.push_back(ResolvePath(resource.Attribute("ResourceId")));
    return result;
}

namespace {

// Depth-first: each resource's id comes first, then its file indices, then its nested resources.
void CollectFiles(const ExternalResources& resources, std::vector<std::string>& files)
{
    for (const ExternalResource& resource : resources) {
        files.push_back(resource.Attribute("ResourceId"));
        for (const FileIndex& index : resource.FileIndices())
            files.push_back(index.Attribute("ResourceId"));
        CollectFiles(resource.ExternalResources(), files);
    }
}

}  // namespace

std::vector<std::string> DataSet::AllFiles() const
{
    std::vector<std::string> files;
    CollectFiles(dataset_->ExternalResources(), files);
    // Ids are collected unresolved and then all resolved against the same base directory.
    for (std::string& file : files)
        file = ResolvePath(file);
    return files;
}

DataSet& DataSet::operator+=(const DataSet& other)
{
    *dataset_ += *other.dataset_;
    return *this;
}

void DataSet::Save(const std::string& filename) const
{
    internal::WriteDataSetFile(*dataset_, filename);
}

void DataSet::SaveToStream(std::ostream& out) const
{
    internal::WriteDataSetStream(*dataset_, out);
}

// If file "/d/run/a.bam" goes in XML "/d/set.xml", the result is "run/a.bam"; if the XML is
// "/d/other/set.xml", the relative path would start with "..", so "/d/run/a.bam" is returned
// instead.
std::string DataSet::ResourcePathForXml(const std::string& filePath, const std::string& xmlPath)
{
    namespace fs = std::filesystem;
    const std::string file = ResolveFilePath(filePath, CurrentDirectory());
    // A path that resolves to empty is returned as it is.
    if (file.empty()) return file;
    const fs::path absoluteFile = fs::path{file}.lexically_normal();
    std::string folder = ParentDirectory(xmlPath);
    // An XML path directly under the root has no parent text left, so the root folder is used.
    if (folder.empty() && !xmlPath.empty() && xmlPath.front() == '/') folder = "/";
    const fs::path xmlFolder = fs::path{ResolveFilePath(folder, CurrentDirectory())}.lexically_normal();
    // A path that climbs out of the XML's folder would depend on how the
    // folders are linked; the absolute path does not.
    const fs::path relative = absoluteFile.lexically_relative(xmlFolder);
    // An empty result means no relative path could be formed, and the absolute path is used as
    // well.
    if (relative.empty() || *relative.begin() == "..") return absoluteFile.string();
    return relative.string();
}

}  // namespace BAM
}  // namespace Zorvik

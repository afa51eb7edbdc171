#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"
#include "dataset/DataSetType.h"
#include "dataset/XmlNamespaces.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

// A dataset of any kind, opened from files or built in memory, with the
// folder its relative resource paths are resolved against.
class DataSet
{
public:
    // Empty dataset of that kind; base directory = current directory.
    explicit DataSet(DataSetType type);
    DataSet();
    explicit DataSet(const BamFile& bamFile);
    // Inputs loaded and merged; base directory = current directory.
    explicit DataSet(const std::vector<std::string>& filenames);
    // A dataset XML resolves its resources against its own folder; a BAM,
    // FASTA or list input against the current directory.
    explicit DataSet(const std::string& filename);

    static DataSet FromXml(const std::string& xml);

    DataSet(const DataSet& other);
    DataSet(DataSet&& other) noexcept;
    DataSet& operator=(const DataSet& other);
    DataSet& operator=(DataSet&& other) noexcept;
    ~DataSet();

    static std::string TypeName(DataSetType type);
    // Throws std::out_of_range for a name that is none of the eleven.
    static DataSetType TypeFromName(const std::string& name);

    // The kind named by the local name of the root element.
    DataSetType Type() const;

    // The owned dataset tree.
    const DataSetBase& Base() const { return *dataset_; }
    DataSetBase& Base() { return *dataset_; }

    // Convenience forwards to the root element.
    const std::string& Attribute(const std::string& name) const { return Base().Attribute(name); }
    std::string& Attribute(const std::string& name) { return Base().Attribute(name); }
    DataSet& Attribute(const std::string& name, const std::string& value);
    const Zorvik::BAM::ExternalResources& ExternalResources() const { return Base().ExternalResources(); }
    Zorvik::BAM::ExternalResources& ExternalResources() { return Base().ExternalResources(); }
    const Zorvik::BAM::Filters& Filters() const { return Base().Filters(); }
    Zorvik::BAM::Filters& Filters() { return Base().Filters(); }
    const DataSetMetadata& Metadata() const { return Base().Metadata(); }
    DataSetMetadata& Metadata() { return Base().Metadata(); }
    DataSet& Metadata(const DataSetMetadata& metadata);

    const std::string& BaseDirectory() const { return baseDirectory_; }
    std::string ResolvePath(const std::string& path) const;

    // Top-level resources whose meta type contains "bam" (any case), resolved
    // and opened, in resource order. Adds an empty "ExternalResources" child
    // when the dataset has none.
    std::vector<BamFile> BamFiles() const;
    // Resolved paths of top-level resources whose meta type contains "fasta".
    std::vector<std::string> FastaFiles() const;
    std::vector<std::string> ResolvedResourceIds() const;
    std::vector<std::string> AllFiles() const;
    std::set<std::string> SequencingChemistries() const;

    const internal::XmlNamespaceRegistry& Namespaces() const { return dataset_->Namespaces(); }
    internal::XmlNamespaceRegistry& Namespaces() { return dataset_->Namespaces(); }

    DataSet& operator+=(const DataSet& other);

    void Save(const std::string& filename) const;
    void SaveToStream(std::ostream& out) const;

    // The text to store as "ResourceId" for a file that a tool writes next to
    // its dataset XML: the file's path relative to the XML's folder, so that
    // a reader resolving it against that folder finds the file, or the
    // absolute path when the two share no folder below the working directory.
    // Both paths are taken as given on the command line (relative to the
    // current directory, or absolute).
    static std::string ResourcePathForXml(const std::string& filePath, const std::string& xmlPath);

private:
    void InitDefaultAttributes();
    std::vector<std::string> ResourcePathsMatching(const std::string& metatypeWord) const;

    std::unique_ptr<DataSetBase> dataset_;
    std::string baseDirectory_;
};

// The default "Version" of a dataset whose root carries an empty one.
const std::string& DefaultDataSetVersion();

}  // namespace BAM
}  // namespace Zorvik

/*
 * Turns input paths into one in-memory dataset and writes datasets back out as XML.
 * DataSetFromUris and DataSetFromUri each start a fresh LoadContext and call LoadAll, which sends
 * every path through LoadOne by its suffix. A list of file names goes to LoadFofn, which resolves
 * its lines against the list's folder and calls LoadAll again, so lists can nest. The shared
 * LoadContext holds the chain of lists being read, and LoadFofn uses it to refuse self-reference
 * and excessive depth. Once every input is loaded, LoadAll folds each later dataset into the first
 * with +=, while writing goes through WriteDataSetXml to a file or to a caller's stream.
 */
#include "dataset/DataSetIO.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dataset/DataSetXml.h"
#include "io/FileUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

// The lists of input files being read, outermost first, by canonical path.
struct LoadContext
{
    // LoadFofn pushes onto this before it recurses and pops on its way out, so it holds exactly
    // the chain of lists from the outermost down to the one being read.
    std::vector<std::string> openLists;
};

// Declared ahead because LoadFofn calls back into it, which makes the recursion mutual.
std::unique_ptr<DataSetBase> LoadAll(const std::vector<std::string>& paths,
                                     bool rebaseXmlResources, LoadContext& context);

std::string CanonicalPath(const std::string& path)
{
    // realpath resolves symlinks, "." and "..", so two spellings of one list compare equal in the
    // cycle check; when it fails, for example on a missing file, the path is used as given.
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) != nullptr) return buffer;
    return path;
}

// Rewrites every relative "ResourceId" of resources and index files against
// the given folder, so the paths hold from the current directory.
void RebaseResourceIds(DataSetElement& element, const std::string& folder)
{
    // The recursion covers the whole subtree, so nested resources and their index files are
    // rebased too, while other elements keep their attributes untouched.
    const std::string local = element.Label().LocalName();
    if ((local == "ExternalResource" || local == "FileIndex") && element.HasAttribute("ResourceId"))
        element.Attribute("ResourceId", ResolveFilePath(element.Attribute("ResourceId"), folder));
    for (DataSetElement& child : element.Children())
        RebaseResourceIds(child, folder);
}

std::unique_ptr<DataSetBase> LoadXml(const std::string& path, bool rebaseResources)
{
    std::ifstream in{path};
    if (!in)
        throw std::runtime_error{"could not open XML file for reading: " + Utility::QuotedPath(path)};
    auto dataset = ReadDataSetXml(in);
    // The folder is that of the XML file itself, taken only after the whole document has parsed.
    if (rebaseResources) RebaseResourceIds(*dataset, ParentDirectory(path));
    return dataset;
}

std::unique_ptr<DataSetBase> LoadFofn(const std::string& path, LoadContext& context)
{
    const std::string folder = ParentDirectory(path);
    std::ifstream in{path};
    if (!in)
        throw std::runtime_error{"could not open FOFN for reading: " + Utility::QuotedPath(path)};

    // The file is opened before this check, so an unreadable list fails with the open error first;
    // the key is canonical, so "a/../x.fofn" and "x.fofn" collide.
    const std::string key = CanonicalPath(path);
    if (std::find(context.openLists.cbegin(), context.openLists.cend(), key) !=
        context.openLists.cend())
        throw std::runtime_error{
            "list of input files names itself (directly or through another list): " +
            Utility::QuotedPath(path)};
    // Counts the lists already open: with 64 open, a further one is refused, so at most 64 lists
    // are read at once.
    if (context.openLists.size() >= MaxFofnNestingDepth)
        throw std::runtime_error{"lists of input files nested deeper than " +
                                 std::to_string(MaxFofnNestingDepth) + " levels: " +
                                 Utility::QuotedPath(path)};

    std::vector<std::string> lines = ReadFofnLines(in);
    // Entries are resolved against the list's own folder, so a relative entry names a file beside
    // the list, not one in the current directory.
    for (std::string& line : lines)
        line = ResolveFilePath(line, folder);

    // Pushed only after every check and the line reading have succeeded, so an earlier throw
    // leaves the stack untouched.
    context.openLists.push_back(key);
    // The guard pops on a normal return as well as on a throw, so two sibling entries naming the
    // same list are not mistaken for a cycle.
    struct Pop
    {
        LoadContext& context;
        ~Pop() { context.openLists.pop_back(); }
    } pop{context};
    // Entries of a list are always rebased, even when the outermost call came from DataSetFromUri.
    return LoadAll(lines, true, context);
}

std::unique_ptr<DataSetBase> LoadFasta(const std::string& path)
{
    // No file is opened here; the dataset only names the FASTA path as its single external
    // resource.
    auto dataset = std::make_unique<ReferenceSet>();
    dataset->ExternalResources().Add(
        ExternalResource{"Zorvik.ReferenceFile.ReferenceFastaFile", path});
    return dataset;
}

std::unique_ptr<DataSetBase> LoadOne(const std::string& path, bool rebaseXmlResources,
                                     LoadContext& context)
{
    // Because the tests ignore case, "READS.BAM" loads as BAM; a name matching none of the
    // suffixes, including one with no suffix, throws.
    if (HasSuffixIgnoreCase(path, ".xml")) return LoadXml(path, rebaseXmlResources);
    if (HasSuffixIgnoreCase(path, ".bam")) return DataSetFromBamPath(path);
    if (HasSuffixIgnoreCase(path, ".fofn")) return LoadFofn(path, context);
    if (HasSuffixIgnoreCase(path, ".fasta") || HasSuffixIgnoreCase(path, ".fa"))
        return LoadFasta(path);
    throw std::runtime_error{"unsupported extension on input file: " + Utility::QuotedPath(path)};
}

std::unique_ptr<DataSetBase> LoadAll(const std::vector<std::string>& paths,
                                     bool rebaseXmlResources, LoadContext& context)
{
    // Also reached when a list file yields no lines, so an empty list is an error as well.
    if (paths.empty()) throw std::runtime_error{"empty input URI list"};

    std::vector<std::unique_ptr<DataSetBase>> datasets;
    datasets.reserve(paths.size());
    // Every input is loaded before any merging begins, so a failing input throws before the first
    // dataset is changed.
    for (const std::string& path : paths)
        datasets.push_back(LoadOne(path, rebaseXmlResources, context));

    // Inputs 2..n go into the first; the first is never merged with itself,
    // which would double its filters and metadata.
    for (std::size_t i = 1; i < datasets.size(); ++i) {
        *datasets.front() += *datasets[i];
        // Frees each merged dataset at once instead of holding all of them until return.
        datasets[i].reset();
    }
    return std::move(datasets.front());
}

}  // namespace

bool HasSuffixIgnoreCase(const std::string& path, const std::string& suffix)
{
    if (path.size() < suffix.size()) return false;
    // Compares the suffix with the path's last suffix.size() characters: for "x.BAM" and ".bam",
    // 'B' and 'b' both upper to 'B'. The unsigned char cast keeps std::toupper defined for bytes
    // above 127, and the length test above stops the iterator from moving before the start.
    return std::equal(suffix.cbegin(), suffix.cend(), path.cend() - suffix.size(),
                      [](char a, char b) {
                          return std::toupper(static_cast<unsigned char>(a)) ==
                                 std::toupper(static_cast<unsigned char>(b));
                      });
}

std::unique_ptr<DataSetBase> DataSetFromUris(const std::vector<std::string>& paths)
{
    LoadContext context;
    return LoadAll(paths, true, context);
}

std::unique_ptr<DataSetBase> DataSetFromUri(const std::string& path)
{
    LoadContext context;
    // A one-element list, with rebasing off, so a lone XML keeps its resource paths as written.
    return LoadAll({path}, false, context);
}

std::unique_ptr<DataSetBase> DataSetFromXmlString(const std::string& xml)
{
    // An empty string throws its own message before any parsing.
    if (xml.empty()) throw std::runtime_error{"empty XML string"};
    std::istringstream in{xml};
    return ReadDataSetXml(in);
}

void WriteDataSetFile(const DataSetBase& dataset, const std::string& fileName)
{
    // With trunc, an existing file of that name is overwritten.
    std::ofstream out{fileName, std::ios::out | std::ios::trunc};
    if (!out) {
        throw std::runtime_error{"could not open XML file for writing: " +
                                 Utility::QuotedPath(fileName)};
    }
    WriteDataSetXml(dataset, out);
    // A full disk shows only when the buffered text goes out: a file that
    // was not written in full is no saved dataset.
    out.close();
    // close flushes the buffer, and a failed flush sets the stream's fail state tested here.
    if (!out) {
        throw std::runtime_error{"could not write XML file: " + Utility::QuotedPath(fileName)};
    }
}

void WriteDataSetFile(const std::unique_ptr<DataSetBase>& dataset, const std::string& fileName)
{
    // The pointer must not be null; it is dereferenced unchecked.
    WriteDataSetFile(*dataset, fileName);
}

void WriteDataSetStream(const DataSetBase& dataset, std::ostream& out)
{
    WriteDataSetXml(dataset, out);
}

void WriteDataSetStream(const std::unique_ptr<DataSetBase>& dataset, std::ostream& out)
{
    WriteDataSetXml(*dataset, out);
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

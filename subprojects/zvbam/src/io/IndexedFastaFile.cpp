/*
 * Wraps an htslib faidx handle to give random access to reference bases. The object owns a single
 * handle: Open loads the new index before dropping the old one, and Close frees it, while copying
 * reopens the other object's file by name. Every query goes through Handle(), which throws when
 * nothing is open. The fetches convert half-open 0-based ranges for htslib, free the malloc'd
 * buffers it returns and strip white space from them. SubsequenceForRecord builds on those
 * fetches: it can gap the reference span of a record to match its CIGAR and can reverse-complement
 * it for reverse-strand records.
 */
#include "io/IndexedFastaFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "record/BamRecord.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

// htslib returns fetched bases in malloc'd memory, so they must be released with free rather than
// delete.
struct FreeDeleter
{
    void operator()(char* p) const { std::free(p); }
};

std::string WithoutWhitespace(const char* text, const hts_pos_t length)
{
    std::string result;
    // A negative length, as a fetch may report, gives an empty result instead of a huge
    // reservation.
    result.reserve(static_cast<size_t>(std::max<hts_pos_t>(length, 0)));
    for (hts_pos_t i = 0; i < length; ++i) {
        if (std::isspace(static_cast<unsigned char>(text[i])) == 0) result += text[i];
    }
    return result;
}

char Complement(const char base)
{
    switch (base) {
        case 'A': return 'T';
        case 'T': return 'A';
        case 'C': return 'G';
        case 'G': return 'C';
        case 'a': return 't';
        case 't': return 'a';
        case 'c': return 'g';
        case 'g': return 'c';
        // N, gap characters and any other symbol come back unchanged, so gaps survive the
        // reverse-complement.
        default: return base;
    }
}

}  // namespace

IndexedFastaFile::IndexedFastaFile(const std::string& filename)
{
    if (!Open(filename)) {
        throw std::runtime_error{"Cannot open file " + Utility::QuotedPath(filename)};
    }
}

IndexedFastaFile::IndexedFastaFile(const IndexedFastaFile& other)
    : IndexedFastaFile{other.filename_}
{}

IndexedFastaFile& IndexedFastaFile::operator=(const IndexedFastaFile& other)
{
    if (this != &other) {
        // After Close() a failed Open() leaves this object closed and the exception reports the
        // name it tried.
        const std::string name = other.filename_;
        Close();
        if (!Open(name)) {
            throw std::runtime_error{"Cannot open file " + Utility::QuotedPath(name)};
        }
    }
    return *this;
}

IndexedFastaFile::~IndexedFastaFile() { Close(); }

bool IndexedFastaFile::Open(std::string filename)
{
    faidx_t* handle = fai_load(filename.c_str());
    // The old handle is only released once the new index has loaded, so a failed Open keeps the
    // current file usable.
    if (handle == nullptr) return false;
    Close();
    filename_ = std::move(filename);
    handle_ = handle;
    return true;
}

void IndexedFastaFile::Close()
{
    filename_.clear();
    if (handle_ != nullptr) {
        fai_destroy(handle_);
        handle_ = nullptr;
    }
}

const faidx_t* IndexedFastaFile::Handle() const
{
    if (handle_ == nullptr) {
        // Every query goes through here, so using a closed object throws instead of passing null
        // to htslib.
        throw std::exception{};
    }
    return handle_;
}

int IndexedFastaFile::NumSequences() const { return faidx_nseq(Handle()); }

std::string IndexedFastaFile::SequenceName(const int index) const
{
    if (index < 0 || index >= NumSequences()) {
        throw std::runtime_error{"FASTA index out of range"};
    }
    // faidx_iseq gives a name owned by the index; it is copied into the returned string.
    return faidx_iseq(Handle(), index);
}

std::vector<std::string> IndexedFastaFile::SequenceNames() const
{
    const int count = NumSequences();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        names.emplace_back(faidx_iseq(Handle(), i));
    }
    return names;
}

bool IndexedFastaFile::HasSequence(const std::string& name) const
{
    return faidx_has_seq(Handle(), name.c_str()) != 0;
}

int IndexedFastaFile::SequenceLength(const std::string& name) const
{
    const int length = faidx_seq_len(Handle(), name.c_str());
    if (length < 0) {
        throw std::runtime_error{"could not determine FASTA sequence length"};
    }
    return length;
}

std::string IndexedFastaFile::Subsequence(const std::string& name, const int32_t begin,
                                          const int32_t end) const
{
    hts_pos_t length = 0;
    std::unique_ptr<char, FreeDeleter> bases{
        faidx_fetch_seq64(Handle(), name.c_str(), begin, end - 1, &length)};
    if (!bases) {
        throw std::runtime_error{"could not fetch FASTA sequence"};
    }
    return WithoutWhitespace(bases.get(), length);
}

std::string IndexedFastaFile::Subsequence(const ReferenceInterval& interval) const
{
    return Subsequence(interval.Name, interval.Start, interval.End);
}

std::string IndexedFastaFile::Subsequence(const std::string& region) const
{
    hts_pos_t length = 0;
    std::unique_ptr<char, FreeDeleter> bases{fai_fetch64(Handle(), region.c_str(), &length)};
    if (!bases) {
        throw std::runtime_error{"could not fetch FASTA sequence"};
    }
    return WithoutWhitespace(bases.get(), length);
}

std::string IndexedFastaFile::SubsequenceForRecord(const BamRecord& record,
                                                   const Orientation orientation,
                                                   const bool gapped,
                                                   const bool exciseSoftClips) const
{
    // Fails early on a closed file before the record is read.
    Handle();
    std::string subsequence =
        Subsequence(record.ReferenceName(), record.ReferenceStart(), record.ReferenceEnd());

    const bool mapped = record.Impl().IsMapped();
    // Unmapped records have no CIGAR to align to, so they get the plain fetched span.
    if (gapped && mapped) {
        // position walks the growing string; each inserted gap is skipped over so later operations
        // land after it.
        size_t position = 0;
        for (const auto& op : record.Impl().CigarData()) {
            const auto length = static_cast<size_t>(op.Length());
            switch (op.Type()) {
                case CigarOperationType::HARD_CLIP:
                    break;
                case CigarOperationType::SOFT_CLIP:
                    if (!exciseSoftClips) {
                        subsequence.insert(position, length, '-');
                        position += length;
                    }
                    break;
                case CigarOperationType::INSERTION:
                    subsequence.insert(position, length, '-');
                    position += length;
                    break;
                case CigarOperationType::PADDING:
                    subsequence.insert(position, length, '*');
                    position += length;
                    break;
                // Matches, mismatches and deletions consume reference bases already in the string,
                // so they only advance the position. For example, 2S3M1I2M over reference "ACGTA"
                // gives "--ACG-TA".
                default:
                    position += length;
            }
        }
    }

    // Genomic orientation, or a forward-strand record, keeps the bases as stored; only native
    // orientation of a reverse-strand record is reverse-complemented.
    if (orientation == Orientation::NATIVE && record.Impl().IsReverseStrand()) {
        std::reverse(subsequence.begin(), subsequence.end());
        std::transform(subsequence.begin(), subsequence.end(), subsequence.begin(), Complement);
    }
    return subsequence;
}

}  // namespace BAM
}  // namespace Zorvik

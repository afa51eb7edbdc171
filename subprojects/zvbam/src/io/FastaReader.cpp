#include "io/FastaReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {

class FastaReaderPrivate
{
public:
    explicit FastaReaderPrivate(const std::string& filename) : filename_{filename}
    {
        stream_.open(filename_);
        if (!stream_) {
            throw std::runtime_error{"FastaReader - could not open " + Utility::QuotedPath(filename_) +
                                     " for reading"};
        }
        SkipLeadingBlankLines();
        ReadAhead();
        ThrowOnReadError();
    }

    bool GetNext(FastaSequence& record)
    {
        ThrowOnReadError();
        if (!havePending_) return false;
        record = FastaSequence{std::move(name_), std::move(bases_)};
        name_.clear();
        bases_.clear();
        havePending_ = false;
        ReadAhead();
        return true;
    }

private:
    static bool IsBlank(const std::string& line)
    {
        return std::all_of(line.begin(), line.end(),
                           [](const unsigned char c) { return std::isspace(c) != 0; });
    }

    bool Failed() const { return stream_.fail() || stream_.bad(); }

    // A read error (a folder given as the file, a failing disk) would end the
    // file early as if it were complete; the sequences after it would be lost
    // unnoticed, and the one being read would come back cut short.
    void ThrowOnReadError() const
    {
        if (stream_.bad()) {
            throw std::runtime_error{"FastaReader - could not read " +
                                     Utility::QuotedPath(filename_)};
        }
    }

    // Blank lines before the first header carry nothing; anything else there
    // would be bases without a name, which we refuse rather than drop.
    void SkipLeadingBlankLines()
    {
        while (!Failed() && stream_.peek() != std::char_traits<char>::eof() &&
               stream_.peek() != '>') {
            std::string line;
            std::getline(stream_, line);
            if (!IsBlank(line)) {
                throw std::runtime_error{"FastaReader - text before the first '>' in " +
                                         Utility::QuotedPath(filename_) + ": '" +
                                         Utility::BoundedText(line) + "'"};
            }
        }
        if (stream_.eof()) stream_.clear(stream_.rdstate() & ~std::ios::failbit);
    }

    void ReadAhead()
    {
        if (Failed()) return;
        const int first = stream_.get();
        if (first == std::char_traits<char>::eof()) return;
        // By construction the stream stands at a '>' here: at the start the
        // leading lines were checked, later the bases loop stops at one.
        std::getline(stream_, name_);
        havePending_ = true;

        while (!Failed()) {
            const int next = stream_.peek();
            if (next == '>' || next == std::char_traits<char>::eof()) break;
            std::string line;
            std::getline(stream_, line);
            bases_ += line;
        }
        bases_.erase(std::remove_if(bases_.begin(), bases_.end(),
                                    [](const unsigned char c) { return std::isspace(c) != 0; }),
                     bases_.end());
    }

    std::string filename_;
    std::ifstream stream_;
    std::string name_;
    std::string bases_;
    bool havePending_ = false;
};

}  // namespace internal

FastaReader::FastaReader(const std::string& filename)
    : d_{std::make_unique<internal::FastaReaderPrivate>(filename)}
{}

FastaReader::~FastaReader() = default;

bool FastaReader::GetNext(FastaSequence& record) { return d_->GetNext(record); }

std::vector<FastaSequence> FastaReader::ReadAll(const std::string& filename)
{
    std::vector<FastaSequence> result;
    result.reserve(256);
    FastaReader reader{filename};
    FastaSequence sequence;
    while (reader.GetNext(sequence)) {
        result.push_back(std::move(sequence));
    }
    return result;
}

}  // namespace BAM
}  // namespace Zorvik

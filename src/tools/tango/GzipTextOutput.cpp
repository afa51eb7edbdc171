#include "tango/GzipTextOutput.h"

#include <boost/iostreams/filter/gzip.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace Tango {

GzipTextOutput::GzipTextOutput(std::ostream& sink, std::string name)
    : sink_{sink}, name_{std::move(name)}
{
    out_.push(boost::iostreams::gzip_compressor{});
    out_.push(sink_);
}

void GzipTextOutput::Close()
{
    // The stream buffer turns compression and sink errors into a bad stream;
    // closing the chain writes the rest of the data and the trailer.
    bool failed = false;
    std::string detail;
    try {
        out_.flush();
        failed = !out_;
        out_.reset();
        sink_.flush();
    } catch (const std::exception& e) {
        failed = true;
        detail = std::string{": "} + e.what();
    }
    if (failed || !sink_)
        throw std::runtime_error{"Could not write " + Utility::QuotedPath(name_) + detail};
}

}  // namespace Tango
}  // namespace Zorvik

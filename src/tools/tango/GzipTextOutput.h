#ifndef TAVRIN3_TANGO_GZIPTEXTOUTPUT_H
#define TAVRIN3_TANGO_GZIPTEXTOUTPUT_H

#include <boost/iostreams/filtering_stream.hpp>

#include <ostream>
#include <string>

namespace Zorvik {
namespace Tango {

/// A text written gzip-compressed (zlib's default level) into another
/// stream, such as a text output of an output set.
class GzipTextOutput
{
public:
    /// `name` names the output in error messages.
    GzipTextOutput(std::ostream& sink, std::string name);

    GzipTextOutput(const GzipTextOutput&) = delete;
    GzipTextOutput& operator=(const GzipTextOutput&) = delete;

    std::ostream& Stream() { return out_; }

    /// Completes the gzip stream (its trailer included) and hands every byte
    /// to the sink; throws std::runtime_error naming the output when
    /// compressing or writing failed.
    void Close();

private:
    boost::iostreams::filtering_ostream out_;
    std::ostream& sink_;
    std::string name_;
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_GZIPTEXTOUTPUT_H

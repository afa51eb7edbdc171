#ifndef ZVBAM_IO_IRECORDWRITER_H
#define ZVBAM_IO_IRECORDWRITER_H

namespace Zorvik {
namespace BAM {

class BamRecord;
class BamRecordImpl;

/// A sink of BAM records.
class IRecordWriter
{
public:
    virtual ~IRecordWriter();

    /// Pushes all buffered data to the file.
    virtual void Flush() = 0;
    virtual void Write(const BamRecord& record) = 0;
    virtual void Write(const BamRecordImpl& recordImpl) = 0;

protected:
    IRecordWriter() = default;
    IRecordWriter(const IRecordWriter&) = delete;
    IRecordWriter& operator=(const IRecordWriter&) = delete;
};

}  // namespace BAM
}  // namespace Zorvik

#endif

#ifndef ZVBAM_IO_HTSHANDLES_H
#define ZVBAM_IO_HTSHANDLES_H

#include <htslib/bgzf.h>
#include <htslib/hts.h>

namespace Zorvik {
namespace BAM {
namespace internal {

/// Closes an htslib file handle; the owner of every htsFile we open.
struct HtsFileCloser
{
    void operator()(htsFile* fp) const
    {
        if (fp != nullptr) hts_close(fp);
    }
};

/// The BGZF stream of an htslib handle, or null when it has none.
inline BGZF* BgzfOf(htsFile* fp) { return (fp != nullptr && fp->is_bgzf) ? fp->fp.bgzf : nullptr; }

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif

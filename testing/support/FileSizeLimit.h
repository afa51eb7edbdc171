#ifndef TAVRIN_TESTING_SUPPORT_FILESIZELIMIT_H
#define TAVRIN_TESTING_SUPPORT_FILESIZELIMIT_H

#include <csignal>

#include <sys/resource.h>

// Makes writes beyond `bytes` fail with EFBIG for this process, as a full
// disk would; restores the limit on destruction.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(const rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

#endif

// A POSIX file descriptor that is closed when its holder goes (-1 holds none).
#pragma once

#include <unistd.h>

namespace Korv
{
struct CFileDescriptor
{
    explicit CFileDescriptor(int f = -1) : fd(f) {}
    ~CFileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    // Hands the descriptor over; the holder closes nothing then.
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }

    int fd;
};
} // namespace Korv

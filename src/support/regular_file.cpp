#include "support/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Opens path with flags (O_NONBLOCK among them, so a FIFO is never waited
// on), then checks the kind of what was opened, not of the name: only a
// regular file is kept, as a stream in mode. *size gets its length.
FILE *openRegular(const char *path, int flags, const char *mode, long long *size, FileProblem *problem) {
  *problem = FileProblem{};
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem->error = errno;
    problem->missing = errno == ENOENT || errno == ENOTDIR;
    problem->reason = errno == EISDIR  ? "a folder, not a file"
                      : errno == ENXIO ? "not a regular file"
                                       : std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    problem->reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    problem->reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    close(fd);
    return nullptr;
  }
  // Reads and writes of a regular file never wait; clear the flag all the same.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, mode);
  if (!f) {
    problem->reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  *size = (long long)st.st_size;
  return f;
}

}  // namespace

FILE *OpenRegularFile(const char *path, long long *size, FileProblem *problem) {
  return openRegular(path, O_RDONLY, "rb", size, problem);
}

FILE *CreateRegularFile(const char *path, FileProblem *problem) {
  // Opening a FIFO for writing without a reader fails at once (ENXIO, as
  // does a device that is not there), and one with a reader is refused
  // after the open. O_TRUNC empties a regular file and leaves anything
  // else as it was.
  long long size;
  return openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, "wb", &size, problem);
}

#include "support/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE *OpenRegularFile(const char *path, long long *size, FileProblem *problem) {
  *problem = FileProblem{};
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the kind of the
  // file is then checked on what was opened, not on the name.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem->error = errno;
    problem->missing = errno == ENOENT || errno == ENOTDIR;
    problem->reason = std::strerror(errno);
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
  // Reads of a regular file never wait; clear the flag all the same.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, "rb");
  if (!f) {
    problem->reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  *size = (long long)st.st_size;
  return f;
}

FILE *CreateRegularFile(const char *path, FileProblem *problem) {
  *problem = FileProblem{};
  // Without O_NONBLOCK, opening a FIFO for writing waits for a reader;
  // with it, a FIFO without one fails at once (ENXIO, as does a device
  // that is not there), and one with a reader is refused below.
  // O_TRUNC empties a regular file and leaves anything else as it was.
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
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
    problem->reason = "not a regular file";
    close(fd);
    return nullptr;
  }
  // Writes to a regular file never wait; clear the flag all the same.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    problem->reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return f;
}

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

// Opening files the program reads whole (models, the console font) and
// the files it writes (sound recordings, captures) only when they are
// regular files: a FIFO, a device or a folder of that name is refused at
// once, never waited on, read or written without end.
#pragma once
#include <cstdio>
#include <string>

// Why a file was not opened: there is nothing of that name (missing), or
// there is something that cannot be read (reason says what, in a few words).
struct FileProblem {
  bool missing = false;
  std::string reason;
  int error = 0;  // errno of a failed open, 0 for any other problem
};

// Opens path for reading in binary mode; *size gets its length. Null, with
// *problem filled in, when it is missing or is no readable regular file.
FILE *OpenRegularFile(const char *path, long long *size, FileProblem *problem);

// Opens path for writing in binary mode, made when missing and emptied
// when not. Null, with *problem filled in, when it cannot be opened or is
// no regular file; what is refused is left as it was.
FILE *CreateRegularFile(const char *path, FileProblem *problem);

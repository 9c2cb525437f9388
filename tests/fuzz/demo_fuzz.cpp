// libFuzzer target over the demo file reader: any bytes as a recording.
// What it reads, written again, must be the very bytes it read (up to a
// cut), so nothing it accepts is misread; the sanitizers catch reads past
// the data, leaks and undefined behaviour, and libFuzzer a huge allocation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DemoRecording r;
  std::string error;
  if (!DemoParse(data, size, &r, &error)) {
    if (error.rfind("byte ", 0) != 0) {
      std::fprintf(stderr, "demo_fuzz: an error without its byte: %s\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  std::string again = DemoEncodeHeader(r.header);
  for (const DemoFrame &f : r.frames) again += DemoEncodeFrame(f);
  if (r.ended) again += DemoEncodeEnd(r.how, uint32_t(r.frames.size()));
  const size_t read = r.cutAt >= 0 ? size_t(r.cutAt) : size;
  if (again.size() != read || std::memcmp(again.data(), data, read) != 0) {
    std::fprintf(stderr, "demo_fuzz: the recording written again differs from the one read\n");
    std::abort();
  }
  return 0;
}

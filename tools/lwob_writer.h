// Writing LightWave object files (the LWOB form of IFF, big-endian): the
// model tool makes our models with it, and the tests build the files they
// feed the loader with it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lwob {

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes &b, int v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void Put32(Bytes &b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void PutFloat(Bytes &b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(b, u);
}
inline void PutTag(Bytes &b, const char *tag) { b.insert(b.end(), tag, tag + 4); }
// A name as the files store it: its bytes, a zero, and one more zero when
// the name and its zero are of odd length.
inline void PutName(Bytes &b, const std::string &name) {
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  if (name.size() % 2 == 0) b.push_back(0);
}

// A file from its chunks, in order: each its tag, its length and its data,
// and after data of odd length a pad byte unless asked not to.
struct Lwob {
  Bytes body;
  Lwob &chunk(const char *tag, const Bytes &data, bool pad = true) {
    PutTag(body, tag);
    Put32(body, uint32_t(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    if (pad && data.size() % 2) body.push_back(0);
    return *this;
  }
  // The whole file: FORM, its length, the form type (LWOB unless asked
  // for another) and the chunks.
  Bytes bytes(const char *type = "LWOB") const {
    Bytes b;
    PutTag(b, "FORM");
    Put32(b, uint32_t(body.size() + 4));
    PutTag(b, type);
    b.insert(b.end(), body.begin(), body.end());
    return b;
  }
};

}  // namespace lwob

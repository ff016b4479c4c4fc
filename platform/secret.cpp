// Protected secrets: ChaCha20, SipHash-2-4 and the key file.
#include "platform/secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/devices.h"

namespace orx {
namespace {

// Seals a short text under a 32-byte key and opens it again, and finds, makes or moves the file
// that holds the key. protect builds one byte vector of nonce, ciphertext and tag and writes it as
// hex; unprotect splits the same layout and compares the tag before it deciphers. The cipher and
// the tag both start from chacha20_block, kept apart by the block counter. The load functions
// never replace a key file that exists, since texts sealed under a lost key cannot be opened
// again.
constexpr std::string_view prefix = "~K1";
// Sizes in bytes, before hex: an empty plain text still gives 12 + 8 = 20 bytes, so 40 digits
// after the prefix.
constexpr std::size_t nonce_len = 12, tag_len = 8;

// Pre: c is 1 to 31; a count of 0 would shift by the full width, which is undefined.
std::uint32_t rotl32(std::uint32_t v, int c) { return (v << c) | (v >> (32 - c)); }
std::uint64_t rotl64(std::uint64_t v, int c) { return (v << c) | (v >> (64 - c)); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The casts
// come before the shifts because a byte promotes to a signed int, which a shift by 24 could
// overflow.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

// The four steps must keep their order: each one reads words the step before has just changed.
void quarter(std::uint32_t* x, int a, int b, int c, int d) {
  x[a] += x[b]; x[d] = rotl32(x[d] ^ x[a], 16);
  x[c] += x[d]; x[b] = rotl32(x[b] ^ x[c], 12);
  x[a] += x[b]; x[d] = rotl32(x[d] ^ x[a], 8);
  x[c] += x[d]; x[b] = rotl32(x[b] ^ x[c], 7);
}

const char hex_digits[] = "0123456789abcdef";

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += hex_digits[b >> 4];
    out += hex_digits[b & 15];
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One bad digit or an odd length rejects the whole text, while an empty text gives an empty
// vector, not null. The high digit comes first: "a5" is 10 * 16 + 5 = 165.
std::optional<std::vector<std::uint8_t>> unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

// getrandom may deliver less than asked or be interrupted by a signal, so the loop goes on from
// where it stopped. On false the buffer may be partly filled.
bool random_bytes(std::uint8_t* out, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// XOR with the keystream undoes itself, so the same call enciphers and deciphers, in place.
void crypt(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 12>& nonce,
           std::uint8_t* data, std::size_t n) {
  std::uint8_t block[64];
  for (std::size_t i = 0; i < n; ++i) {
    // Byte 0 makes block 1 and byte 64 makes block 2; block 0 is left to tag_of, so the tag's key
    // never appears as keystream.
    if (i % 64 == 0) chacha20_block(key, static_cast<std::uint32_t>(1 + i / 64), nonce, block);
    data[i] ^= block[i % 64];
  }
}

std::uint64_t tag_of(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 12>& nonce,
                     const std::vector<std::uint8_t>& nonce_and_cipher) {
  std::uint8_t block0[64];
  chacha20_block(key, 0, nonce, block0);
  return siphash24(block0, nonce_and_cipher.data(), nonce_and_cipher.size());
}

std::string key_path(const std::string& dir) {
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + SecretKey::file_name;
}

// Makes the directory and the ones above it (0700 for those made).
bool make_dirs(const std::string& dir, std::string& why) {
  // Starting at 1 skips the root slash, which would give an empty name. For "/a/b" the loop makes
  // "/a" at 2 and "/a/b" at 4, the end of the string.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Writes a new key file (0600); false with *why.
bool write_key(const std::string& dir, const std::array<std::uint8_t, 32>& key, std::string& why) {
  if (dir.empty()) {
    why = "no directory for MODEM.KEY (set HOME, or MODEMKEY in DEVICES.DAT)";
    return false;
  }
  if (!make_dirs(dir, why)) return false;
  const std::string path = key_path(dir);
  const std::string text = hex(std::vector<std::uint8_t>(key.begin(), key.end())) + "\n";
  // O_EXCL makes the open fail when a key file is already there, even one another process made a
  // moment ago. The mode is given at creation, so the file is never open to others in between.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  // A short write counts as failure. The fsync comes before success is reported because
  // load_or_move deletes the old key on the strength of it.
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  // A partial file left behind would make each later load_or_create report a damaged key.
  if (!ok) {
    ::unlink(path.c_str());
    why = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

void chacha20_block(const std::array<std::uint8_t, 32>& key, std::uint32_t counter,
                    const std::array<std::uint8_t, 12>& nonce, std::uint8_t out[64]) {
  // The 16 words are 4 constants, 8 of key, the counter and 3 of nonce.
  std::uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i) s[4 + i] = le32(&key[static_cast<std::size_t>(4 * i)]);
  s[12] = counter;
  for (int i = 0; i < 3; ++i) s[13 + i] = le32(&nonce[static_cast<std::size_t>(4 * i)]);
  std::uint32_t x[16];
  // The rounds work on a copy because the starting state is added back at the end; without that
  // sum the rounds could be run backwards to the key.
  std::memcpy(x, s, sizeof x);
  // Each pass mixes the four columns and then the four diagonals, so ten passes make the 20
  // rounds.
  for (int round = 0; round < 10; ++round) {
    quarter(x, 0, 4, 8, 12); quarter(x, 1, 5, 9, 13); quarter(x, 2, 6, 10, 14); quarter(x, 3, 7, 11, 15);
    quarter(x, 0, 5, 10, 15); quarter(x, 1, 6, 11, 12); quarter(x, 2, 7, 8, 13); quarter(x, 3, 4, 9, 14);
  }
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t v = x[i] + s[i];
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
}

std::uint64_t siphash24(const std::uint8_t key[16], const std::uint8_t* data, std::size_t n) {
  const std::uint64_t k0 = le64(key), k1 = le64(key + 8);
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  auto round = [&] {
    v0 += v1; v1 = rotl64(v1, 13); v1 ^= v0; v0 = rotl64(v0, 32);
    v2 += v3; v3 = rotl64(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl64(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl64(v1, 17); v1 ^= v2; v2 = rotl64(v2, 32);
  };
  // With n = 21, whole is 16: two full words go through the loop and 5 bytes are left for the last
  // word.
  const std::size_t whole = n - n % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = le64(data + i);
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
  // The last word is mixed in even when no bytes are left over. Its top byte is the length modulo
  // 256 and the remaining bytes, at most 7, fill it from the bottom.
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (std::size_t i = 0; i < n % 8; ++i) last |= static_cast<std::uint64_t>(data[whole + i]) << (8 * i);
  v3 ^= last;
  round();
  round();
  v0 ^= last;
  v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::optional<SecretKey> SecretKey::load(const std::string& dir) {
  const int fd = ::open(key_path(dir).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[65] = {};
  const ssize_t n = ::read(fd, text, 64);
  ::close(fd);
  // The line end that write_key adds is not read. A missing, unreadable or short file all give
  // null, so a caller that must tell them apart has to look further.
  if (n != 64) return std::nullopt;
  const auto bytes = unhex(std::string_view(text, 64));
  if (!bytes) return std::nullopt;
  std::array<std::uint8_t, 32> key{};
  std::memcpy(key.data(), bytes->data(), 32);
  return SecretKey(key);
}

std::optional<SecretKey> SecretKey::load_or_create(const std::string& dir, std::string& why) {
  if (auto k = load(dir)) return k;
  // The file is there but load failed, so making a new key is refused. F_OK asks just for
  // existence, so a file this user may not read also ends here.
  if (!dir.empty() && ::access(key_path(dir).c_str(), F_OK) == 0) {
    why = key_path(dir) + " is damaged (a protected password needs it)";
    return std::nullopt;
  }
  std::array<std::uint8_t, 32> key{};
  if (!random_bytes(key.data(), key.size())) {
    why = "no random numbers for a key";
    return std::nullopt;
  }
  if (!write_key(dir, key, why)) return std::nullopt;
  return SecretKey(key);
}

std::optional<SecretKey> SecretKey::load_or_move(const std::string& dir, const std::string& old_dir,
                                                 std::string& why) {
  if (auto k = load(dir)) return k;
  // With equal directories there is nothing to move, and the unlink below would delete the key
  // just written.
  const std::optional<SecretKey> old = old_dir != dir ? load(old_dir) : std::nullopt;
  if (!old) return load_or_create(dir, why);
  if (::access(key_path(dir).c_str(), F_OK) == 0) {
    why = key_path(dir) + " is damaged (a protected password needs it)";
    return std::nullopt;
  }
  // Written first, removed after: a failure here leaves the old key where it was. If the removal
  // fails, both files hold the same key and the next call finds the one in dir.
  if (!write_key(dir, old->key_, why)) return std::nullopt;
  ::unlink(key_path(old_dir).c_str());
  return old;
}

std::string modem_key_dir(const Devices& devices, const std::string& start_dir) {
  const std::string named = devices.value("MODEMKEY");
  if (!named.empty()) return named[0] == '/' ? named : start_dir + "/" + named;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative value is passed over and HOME is tried next.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/ormelux";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/ormelux";
  return "";
}

std::string SecretKey::protect(std::string_view plain) const {
  std::array<std::uint8_t, 12> nonce{};
  random_bytes(nonce.data(), nonce.size());
  return protect(plain, nonce);
}

// Pre: the nonce has not been used before with this key; two texts under one nonce share a
// keystream, and XOR of their ciphertexts gives XOR of the plain texts. A 3-byte text makes 12 + 3
// + 8 = 23 bytes, 46 digits.
std::string SecretKey::protect(std::string_view plain, const std::array<std::uint8_t, 12>& nonce) const {
  std::vector<std::uint8_t> body(nonce.begin(), nonce.end());
  body.insert(body.end(), plain.begin(), plain.end());
  crypt(key_, nonce, body.data() + nonce_len, plain.size());
  // Taken over the ciphertext, before the tag bytes are appended, so unprotect can check it
  // without deciphering.
  const std::uint64_t tag = tag_of(key_, nonce, body);
  for (std::size_t i = 0; i < tag_len; ++i) body.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
  return std::string(prefix) + hex(body);
}

bool SecretKey::looks_protected(std::string_view text) {
  if (text.size() < prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
  const auto body = unhex(text.substr(prefix.size()));
  return body && body->size() >= nonce_len + tag_len;
}

std::optional<std::string> SecretKey::unprotect(std::string_view text) const {
  // This check also guarantees that the unhex below has a value and that the body holds at least
  // 20 bytes, so the size subtractions cannot wrap.
  if (!looks_protected(text)) return std::nullopt;
  std::vector<std::uint8_t> body = *unhex(text.substr(prefix.size()));
  std::uint64_t tag = 0;
  for (std::size_t i = 0; i < tag_len; ++i)
    tag |= static_cast<std::uint64_t>(body[body.size() - tag_len + i]) << (8 * i);
  // With the tag cut off, body is again the exact bytes that protect gave to tag_of.
  body.resize(body.size() - tag_len);
  std::array<std::uint8_t, 12> nonce{};
  std::memcpy(nonce.data(), body.data(), nonce_len);
  if (tag_of(key_, nonce, body) != tag) return std::nullopt;
  crypt(key_, nonce, body.data() + nonce_len, body.size() - nonce_len);
  return std::string(body.begin() + nonce_len, body.end());
}

}  // namespace orx

// Protected secrets: a password kept in a data file in a form that is not
// the password.
//
// The key is 32 random bytes in MODEM.KEY in the user's own configuration
// directory (modem_key_dir), created on first use, readable by its owner
// only (0600), its folder 0700.  It is kept apart from the data files, so
// that a copy or a backup of the data directory does not carry the key
// with the passwords it protects.  A key of an older installation, in the
// program (start-up) directory, is moved there at the next save.  A
// protected text is "~K1" and the hex of: a 12-byte random nonce, the text
// enciphered with ChaCha20 (key, nonce, blocks from counter 1), and an
// 8-byte SipHash-2-4 tag over nonce and ciphertext, its key the first 16
// bytes of block 0.  A wrong key or a changed line fails the tag.
//
// What it protects against: the password being read from the data files
// by whoever sees or copies them (a shared or backed-up data disk, a
// listing, a mail to support), and from the file on its own.  What it does
// not: someone who can read both the data file and the key file, as the
// user's own account can.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orx {

class Devices;

// Where MODEM.KEY is kept (a Linux path, "" when there is nowhere): the
// directory the DEVICES.DAT line "MODEMKEY" names (a relative one from the
// start-up directory), else $XDG_CONFIG_HOME/ormelux, else
// $HOME/.config/ormelux.
std::string modem_key_dir(const Devices& devices, const std::string& start_dir);

class SecretKey {
 public:
  static constexpr const char* file_name = "MODEM.KEY";
  // The key of a directory (a Linux path), made there when absent.  Null
  // with *why when it can be neither read nor made.
  static std::optional<SecretKey> load_or_create(const std::string& dir, std::string& why);
  // The key of a directory when it exists; null otherwise.
  static std::optional<SecretKey> load(const std::string& dir);
  // The key of dir; when it has none but old_dir has one, that key is
  // written to dir and removed from old_dir; else a new key is made in
  // dir.  Null with *why when none can be had.
  static std::optional<SecretKey> load_or_move(const std::string& dir, const std::string& old_dir,
                                               std::string& why);
  explicit SecretKey(const std::array<std::uint8_t, 32>& key) : key_(key) {}

  // Pre: plain has no line end.  A fresh nonce each time.
  std::string protect(std::string_view plain) const;
  std::string protect(std::string_view plain, const std::array<std::uint8_t, 12>& nonce) const;
  // The plain text, or null when the text is not protected under this key.
  std::optional<std::string> unprotect(std::string_view text) const;
  // Has the form of a protected text (the key not checked).
  static bool looks_protected(std::string_view text);

 private:
  std::array<std::uint8_t, 32> key_;
};

// ChaCha20 block (RFC 8439 layout): 64 bytes of keystream.
void chacha20_block(const std::array<std::uint8_t, 32>& key, std::uint32_t counter,
                    const std::array<std::uint8_t, 12>& nonce, std::uint8_t out[64]);
std::uint64_t siphash24(const std::uint8_t key[16], const std::uint8_t* data, std::size_t n);

}  // namespace orx

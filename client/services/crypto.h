#pragma once
// Password digests of the account login. The password never leaves the
// client: a login carries two SHA-512 digests of it, salted with two values
// agreed with the service.
//
// How the client calls it:
// - The client state embeds one PasswordSalts (defaults below; a deployment
//   replaces them with the service's values).
// - kiv_sha512(text) is the public script of the same name.
// - XServer_login_execute, password form: d = password_digests(username,
//   password, salts); when d is empty salt 1 is not valid base64, so report it
//   and send nothing; else write byte 1, WireString username, WireString d->h1,
//   byte d->length, WireString d->h2.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiv {

struct PasswordSalts {
  // Base64 of 67 bytes; decoded at each login and appended to the password.
  std::string salt1 =
      "Tq3vLw8Zk1Rb5xPn0Ye7Hc2uJm6Wa9Gd4sKo1Xf3Ve8tNp5Qi2Ur7yBh0Lc6Sx1zDj9Ew4Ak5rFm3Oy8Pg0vIt6Mnw==";
  // Appended letter for letter, without decoding.
  std::string salt2 =
      "pW4nXc8RbT2kLm9QvZ7sHy3Ge6Jd0FuA5oI+1tNr8BxC4wYq6PzK0hS7aV2lMj9Ui3Db/"
      "E5fO1gT8cRnYw6Lp2Xk4Zs7Qe0Hv+Ab3Im9Gu5Jy1Ct8Fo2Wd6NrK4xB7zPl0Va3Sj9Eh5Mq1Yi8Lg2Tc6Ou4Dn0Rf7/";
};

struct PasswordDigests {
  std::string h1;      // 128 lower-case hex digits
  uint8_t length = 0;  // the password's character count, low 8 bits
  std::string h2;      // 128 lower-case hex digits
};

// Overwrites secret bytes with zeros in a way the compiler keeps; the string
// form also empties the string.
void wipe_secret(void* data, size_t size);
void wipe_secret(std::string& s);

// SHA-512 of the text taken one byte per character (the character's code AND
// 255, no UTF-8), as 128 lower-case hexadecimal digits.
std::string kiv_sha512(std::string_view text);

// Standard base64 (A-Z a-z 0-9 + /, "=" padding). Empty when the text is not
// base64; padding is optional.
std::optional<std::string> base64_decode(std::string_view text);

// H1 = SHA-512(password + decoded salt 1), H2 = SHA-512(password + user name +
// salt 2), each character one byte. Empty when salt 1 does not decode.
std::optional<PasswordDigests> password_digests(std::string_view username, std::string_view password,
                                                const PasswordSalts& salts);

}  // namespace kiv

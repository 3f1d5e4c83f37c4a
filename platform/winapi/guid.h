#pragma once
// A class or interface id in its registry text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct Guid {
  std::array<std::uint8_t, 16> bytes{};  // the 32 hex digits in the order they are written

  // Parses the braced text form at compile time; a malformed literal does not compile.
  static constexpr Guid FromString(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
      throw std::invalid_argument("malformed GUID");
    }
    Guid guid;
    std::size_t out = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      char c = text[i];
      if (i == 9 || i == 14 || i == 19 || i == 24) {
        if (c != '-') throw std::invalid_argument("malformed GUID");
        continue;
      }
      int hi = hexValue(c);
      int lo = hexValue(text[++i]);
      guid.bytes[out++] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return guid;
  }

  std::string ToString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
      s.push_back(kDigits[bytes[i] >> 4]);
      s.push_back(kDigits[bytes[i] & 15]);
    }
    s.push_back('}');
    return s;
  }

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

 private:
  static constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("malformed GUID");
  }
};

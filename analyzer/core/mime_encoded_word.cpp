#include "analyzer/core/mime_encoded_word.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/winapi/base64.h"

namespace mime {
namespace {

constexpr std::size_t kBase64LineLength = 76;
constexpr int kQuotedPrintableLineLimit = 71;
constexpr std::string_view kUpperHex = "0123456789ABCDEF";

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not a digit here
}

// Bytes a quoted-printable text carries as they are.
constexpr std::array<bool, 256> MakeLiteralTable() {
  std::array<bool, 256> table{};
  for (int c = 33; c <= 126; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c : std::string_view("!\"#$=@[\\]^`{|}~")) table[static_cast<unsigned char>(c)] = false;
  table['\r'] = table['\n'] = table[' '] = true;
  return table;
}
constexpr std::array<bool, 256> kLiteral = MakeLiteralTable();

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view pattern) {
  const auto it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                              [](char a, char b) { return Upper(a) == Upper(b); });
  return it == text.end() && !pattern.empty() ? std::string_view::npos
                                              : static_cast<std::size_t>(it - text.begin());
}

std::string Base64Codec::Encode(std::span<const std::uint8_t> bytes) const {
  const std::string plain = base64::Encode(bytes.data(), bytes.size());
  std::string out;
  out.reserve(plain.size() + plain.size() / kBase64LineLength * 2);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    out.push_back(plain[i]);
    if ((i + 1) % kBase64LineLength == 0) out += "\r\n";
  }
  return out;
}

std::vector<std::uint8_t> Base64Codec::Decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint8_t group[4];
  int count = 0;
  for (char c : text) {
    if (c == base64::kPad) break;
    const int sextet = base64::Sextet(static_cast<unsigned char>(c));
    if (sextet < 0) {
      if (c != '\r' && c != '\n') error_ = 1;
      continue;
    }
    group[count++] = static_cast<std::uint8_t>(sextet);
    if (count == 4) {
      const auto b = base64::JoinGroup(group[0], group[1], group[2], group[3]);
      out.insert(out.end(), b.begin(), b.end());
      count = 0;
    }
  }
  if (count >= 2) {
    for (int k = count; k < 4; ++k) group[k] = 0;
    const auto b = base64::JoinGroup(group[0], group[1], group[2], group[3]);
    out.insert(out.end(), b.begin(), b.begin() + (count - 1));
  }
  return out;
}

std::string QuotedPrintableCodec::Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '=') {
      out.push_back(c);
      continue;
    }
    if (text.size() - i < 3) {  // fewer than two characters after it
      error_ = 1;
      break;
    }
    const char a = text[i + 1];
    const char b = text[i + 2];
    if (a == '\r' && b == '\n') {
      i += 2;
      continue;
    }
    const int high = HexValue(a);
    const int low = HexValue(b);
    if (high < 0 || low < 0) {
      error_ = 1;  // the '=' is dropped; what follows is read as it is
      continue;
    }
    out.push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  return out;
}

std::string QuotedPrintableCodec::Encode(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  int line = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (line > kQuotedPrintableLineLimit) {
      out += "=\r\n";
      line = 0;
    }
    if (kLiteral[byte]) {
      out.push_back(c);
      line = c == '\n' ? 0 : line + 1;
    } else {
      out.push_back('=');
      out.push_back(kUpperHex[byte >> 4]);
      out.push_back(kUpperHex[byte & 15]);
      line += 2;
    }
  }
  return out;
}

std::string DecodeEncodedWord(std::string line) {
  if (line.size() >= 2 && line[line.size() - 2] == '\r') line.resize(line.size() - 2);
  // Blanks only: a tab in front of the word stays with the text in front of it.
  const std::size_t first = line.find_first_not_of(' ');
  const std::string_view rest =
      first == std::string::npos ? std::string_view() : std::string_view(line).substr(first);
  const std::size_t start = rest.find("=?");
  if (start == std::string_view::npos) return line;
  const std::string_view prefix = rest.substr(0, start);

  // The word ends at "?="; a Q word whose text starts with "=" has "?Q?=" first, so the end is
  // looked for after that. The marker is searched with its leading "?": a Q word whose text ends
  // in "Q" ("FAQ?=") holds "Q?=" at its end, and searching only after that would lose the end
  // marker and take the rest of the line into the word.
  std::string_view word = rest.substr(start);
  std::string_view suffix;
  std::size_t from = 2;
  if (const std::size_t q = FindNoCase(word, "?Q?="); q != std::string_view::npos) from = q + 4;
  if (const std::size_t end = word.find("?=", from); end != std::string_view::npos) {
    suffix = word.substr(end + 2);
    word = word.substr(0, end);
  }

  std::string decoded;
  if (const std::size_t q = FindNoCase(word, "?Q?"); q != std::string_view::npos) {
    const std::string_view encoded = word.substr(q + 3);
    if (encoded.size() < 4) return line;
    std::string text(encoded);
    std::replace(text.begin(), text.end(), '_', ' ');  // Q encoding writes blanks as "_"
    QuotedPrintableCodec codec;
    decoded = codec.Decode(text);
  } else if (const std::size_t b = FindNoCase(word, "?B?"); b != std::string_view::npos) {
    const std::string_view encoded = word.substr(b + 3);
    if (encoded.size() < 4) return line;
    Base64Codec codec;
    const std::vector<std::uint8_t> bytes = codec.Decode(encoded);
    decoded.assign(bytes.begin(), bytes.end());
  } else {
    return line;
  }
  std::string result;
  result.reserve(prefix.size() + decoded.size() + suffix.size());
  result.append(prefix).append(decoded).append(suffix);
  return result;
}

}  // namespace mime

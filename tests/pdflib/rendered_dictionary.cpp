#include "tests/pdflib/rendered_dictionary.h"

#include <cstdlib>
#include <qpdf/QPDFObjectHandle.hh>

#include "tests/pdflib/pdflib_test_support.h"

namespace pdflibtest {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(const std::string& text) : t_(text) {}

  bool dictionary(bool outer, std::vector<std::pair<std::string, RenderedValue>>* entries) {
    if (!expect("<<")) return false;
    while (true) {
      if (t_.compare(i_, 2, ">>") == 0) {
        i_ += 2;
        return true;
      }
      if (at() != '/') return fail("key expected");
      std::size_t start = i_++;
      while (i_ < t_.size() && !isDelimiterOrSpace(t_[i_])) ++i_;
      std::string key = t_.substr(start, i_ - start);
      if (!expect(outer ? " " : "\n")) return fail("separator after key " + key);
      RenderedValue value;
      if (!this->value(&value)) return false;
      if (!expect(value.kind == RenderedValue::Kind::kName ? "\n" : " ")) {
        return fail("terminator after value of " + key);
      }
      if (entries) entries->emplace_back(key, std::move(value));
    }
  }

  bool value(RenderedValue* out) {
    const std::size_t start = i_;
    const char c = at();
    if (c == '/') {
      out->kind = RenderedValue::Kind::kName;
      ++i_;
      while (i_ < t_.size() && !isDelimiterOrSpace(t_[i_])) ++i_;
      out->bytes = resolveName(t_.substr(start, i_ - start));
    } else if (c == '(') {
      out->kind = RenderedValue::Kind::kLiteral;
      if (!literal(&out->bytes)) return false;
    } else if (t_.compare(i_, 2, "<<") == 0) {
      out->kind = RenderedValue::Kind::kDictionary;
      if (!dictionary(false, nullptr)) return false;
    } else if (c == '<') {
      out->kind = RenderedValue::Kind::kHex;
      ++i_;
      std::string digits;
      while (i_ < t_.size() && t_[i_] != '>') {
        if (hexValue(t_[i_]) < 0) return fail("hex digit expected");
        digits += t_[i_++];
      }
      if (!expect(">")) return false;
      if (digits.size() % 2) digits += '0';
      for (std::size_t k = 0; k < digits.size(); k += 2) {
        out->bytes += static_cast<char>(hexValue(digits[k]) * 16 + hexValue(digits[k + 1]));
      }
    } else if (c == '[') {
      out->kind = RenderedValue::Kind::kArray;
      ++i_;
      while (at() != ']') {
        RenderedValue item;
        if (!value(&item)) return false;
        if (item.kind == RenderedValue::Kind::kName) {
          if (!expect("\n")) return fail("line feed after a name in an array");
        } else if (at() != ']' && !expect(" ")) {
          return fail("blank between array elements");
        }
        out->items.push_back(std::move(item));
      }
      ++i_;
    } else {
      out->kind = RenderedValue::Kind::kScalar;
      while (i_ < t_.size() && !isDelimiterOrSpace(t_[i_])) ++i_;
      if (i_ == start) return fail("value expected");
    }
    out->raw = t_.substr(start, i_ - start);
    return true;
  }

  bool atEnd() const { return i_ == t_.size(); }
  std::string error;

 private:
  static bool isDelimiterOrSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '(' ||
           c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '{' ||
           c == '}' || c == '%';
  }

  static std::string resolveName(const std::string& raw) {
    std::string out;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '#' && k + 2 < raw.size() && hexValue(raw[k + 1]) >= 0 &&
          hexValue(raw[k + 2]) >= 0) {
        out += static_cast<char>(hexValue(raw[k + 1]) * 16 + hexValue(raw[k + 2]));
        k += 2;
      } else {
        out += raw[k];
      }
    }
    return out;
  }

  // A literal string as PDF reads it: balanced parentheses, escapes, end-of-line as LF.
  bool literal(std::string* bytes) {
    ++i_;
    int depth = 1;
    while (i_ < t_.size()) {
      char c = t_[i_++];
      if (c == '\\') {
        if (i_ >= t_.size()) break;
        char e = t_[i_++];
        switch (e) {
          case 'n':
            *bytes += '\n';
            break;
          case 'r':
            *bytes += '\r';
            break;
          case 't':
            *bytes += '\t';
            break;
          case 'b':
            *bytes += '\b';
            break;
          case 'f':
            *bytes += '\f';
            break;
          case '\r':
            if (i_ < t_.size() && t_[i_] == '\n') ++i_;
            break;
          case '\n':
            break;
          default:
            if (e >= '0' && e <= '7') {
              int v = e - '0';
              for (int k = 0; k < 2 && i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '7'; ++k) {
                v = v * 8 + (t_[i_++] - '0');
              }
              *bytes += static_cast<char>(v & 0xFF);
            } else {
              *bytes += e;
            }
        }
      } else if (c == '\r') {
        if (i_ < t_.size() && t_[i_] == '\n') ++i_;
        *bytes += '\n';
      } else if (c == '(') {
        ++depth;
        *bytes += c;
      } else if (c == ')') {
        if (--depth == 0) return true;
        *bytes += c;
      } else {
        *bytes += c;
      }
    }
    return fail("unterminated literal string");
  }

  char at() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  bool expect(const std::string& s) {
    if (t_.compare(i_, s.size(), s) != 0) return fail("expected '" + s + "'");
    i_ += s.size();
    return true;
  }
  bool fail(const std::string& what) {
    if (error.empty()) error = what + " at offset " + std::to_string(i_);
    return false;
  }

  const std::string& t_;
  std::size_t i_ = 0;
};

std::string numberOf(const std::string& raw) {
  char* end = nullptr;
  const double v = std::strtod(raw.c_str(), &end);
  if (end == raw.c_str() || *end) return raw;
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

}  // namespace

bool ParseRendered(const std::string& text,
                   std::vector<std::pair<std::string, RenderedValue>>* entries,
                   std::string* error) {
  Reader reader(text);
  if (!reader.dictionary(true, entries)) {
    *error = reader.error;
    return false;
  }
  if (!reader.atEnd()) {
    *error = "text after the dictionary";
    return false;
  }
  return true;
}

std::string Describe(const RenderedValue& value, const std::string& qpdfDescription) {
  switch (value.kind) {
    case RenderedValue::Kind::kName:
      return "NAME " + value.bytes;
    case RenderedValue::Kind::kLiteral:
    case RenderedValue::Kind::kHex:
      if (qpdfDescription.rfind("TEXT", 0) == 0) {
        return "TEXT " + Hex(QPDFObjectHandle::newString(value.bytes).getUTF8Value());
      }
      return "BYTES " + Hex(value.bytes);
    case RenderedValue::Kind::kDictionary:
      return "DICT";
    case RenderedValue::Kind::kArray: {
      std::string out = "[";
      for (std::size_t k = 0; k < value.items.size(); ++k) {
        if (k) out += ' ';
        out += Describe(value.items[k], "");
      }
      return out + "]";
    }
    case RenderedValue::Kind::kScalar:
      if (value.raw == "true" || value.raw == "false" || value.raw == "null") return value.raw;
      return numberOf(value.raw);
  }
  return {};
}

}  // namespace pdflibtest

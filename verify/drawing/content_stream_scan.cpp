#include "verify/drawing/content_stream_scan.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace {

// Arrays and dictionaries as operands (TJ's array, BDC's properties) nest this deep at most;
// deeper nesting is nothing a writer of appearances needs, and readers limit it differently.
constexpr int kMaxNesting = 32;
// Saved graphics states nest this deep at most: an appearance needs a few, and each one kept
// costs the scan memory.
constexpr std::size_t kMaxSaves = 4096;

bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A number as every reader reads it: an optional sign, then digits with at most one point
// among or before them. Anything else that starts like a number ("1.2.3", "--5", "5-", "1e3",
// a lone sign or point) is read differently by different readers.
bool IsPlainNumber(std::string_view token, bool& integer) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < token.size(); ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  integer = digits && !point;
  return digits;
}

bool LooksNumeric(std::string_view token) {
  const auto c = static_cast<unsigned char>(token.front());
  return IsDigit(c) || c == '+' || c == '-' || c == '.';
}

// The operators that change only the state in which later operators draw: graphics state,
// colour, path construction (a path ended by n or used as a clip paints nothing), text state
// and positioning, marked content, compatibility sections. Each handled below where it
// changes what the scan keeps (q Q BT ET Tr BMC BDC EMC BX EX).
bool DrawsNothing(std::string_view op) {
  static constexpr std::array<std::string_view, 46> kQuiet = {
      "q",  "Q",  "cm",  "w",  "J",   "j",  "M",  "d",  "ri", "i",  "gs", "CS",
      "cs", "SC", "SCN", "sc", "scn", "G",  "g",  "RG", "rg", "K",  "k",  "m",
      "l",  "c",  "v",   "y",  "h",   "re", "n",  "W",  "W*", "BT", "ET", "Tc",
      "Tw", "Tz", "TL",  "Tf", "Tr",  "Ts", "Td", "TD", "Tm", "T*"};
  static constexpr std::array<std::string_view, 6> kMarks = {"BMC", "BDC", "EMC", "MP", "DP", "BX"};
  for (std::string_view quiet : kQuiet) {
    if (op == quiet) return true;
  }
  for (std::string_view mark : kMarks) {
    if (op == mark) return true;
  }
  return op == "EX";
}

bool Paints(std::string_view op) {
  static constexpr std::array<std::string_view, 10> kPainting = {"S", "s",  "f", "F",  "f*",
                                                                 "B", "B*", "b", "b*", "sh"};
  for (std::string_view painting : kPainting) {
    if (op == painting) return true;
  }
  return false;
}

bool ShowsText(std::string_view op) {
  return op == "Tj" || op == "TJ" || op == "'" || op == "\"";
}

class Scanner {
 public:
  explicit Scanner(std::string_view content) : s_(content) {}

  std::uint32_t Run() {
    while (!stopped_) {
      if (!SkipSpace()) break;
      Token();
    }
    if (!stopped_ && (nesting_ != 0 || saves_ != 0 || inText_ || marked_ != 0 ||
                      compatibility_ != 0 || operands_ != 0)) {
      found_ |= kDrawsUnclear;
    }
    return found_;
  }

 private:
  void Unclear() {
    found_ |= kDrawsUnclear;
    stopped_ = true;
  }

  // Moves past white space and comments; false at the end. A NUL byte, white space to some
  // readers and not to others, is unclear.
  bool SkipSpace() {
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (IsSpace(c)) {
        ++at_;
      } else if (c == '%') {
        while (at_ < s_.size() && s_[at_] != '\n' && s_[at_] != '\r') ++at_;
      } else if (c == 0) {
        Unclear();
        return false;
      } else {
        return true;
      }
    }
    return false;
  }

  void Token() {
    const auto c = static_cast<unsigned char>(s_[at_]);
    switch (c) {
      case '(':
        LiteralString();
        return Operand();
      case '<':
        if (at_ + 1 < s_.size() && s_[at_ + 1] == '<') {
          at_ += 2;
          return Open('>');
        }
        HexString();
        return Operand();
      case '>':
        if (at_ + 1 < s_.size() && s_[at_ + 1] == '>') {
          at_ += 2;
          return Close('>');
        }
        return Unclear();
      case '[':
        ++at_;
        return Open(']');
      case ']':
        ++at_;
        return Close(']');
      case '/':
        ++at_;
        Regular();
        return Operand();
      default:
        break;
    }
    if (IsDelimiter(c)) return Unclear();  // ) { }
    const std::string_view token = Regular();
    bool integer = false;
    if (IsPlainNumber(token, integer)) {
      Operand();
      if (nesting_ == 0 && operands_ == 1) {
        integer_ = integer;
        number_ = integer ? Integer(token) : -1;
      }
      return;
    }
    if (LooksNumeric(token)) return Unclear();
    if (token == "true" || token == "false" || token == "null") return Operand();
    if (nesting_ > 0) return Unclear();  // an operator inside an array or dictionary
    Operator(token);
  }

  static long Integer(std::string_view token) {
    long value = 0;
    for (char c : token) {
      if (!IsDigit(static_cast<unsigned char>(c))) continue;
      value = value * 10 + (c - '0');
      if (value > 1000) return -1;  // no render mode: what matters is that it is none
    }
    return token.front() == '-' && value != 0 ? -1 : value;
  }

  // A run of regular characters from `at_` (possibly empty, after a slash).
  std::string_view Regular() {
    const std::size_t from = at_;
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (IsSpace(c) || IsDelimiter(c) || c == 0) break;
      ++at_;
    }
    return s_.substr(from, at_ - from);
  }

  void LiteralString() {
    int depth = 0;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '\\') {
        if (at_ >= s_.size()) break;
        ++at_;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return;
      }
    }
    Unclear();
  }

  void HexString() {
    ++at_;
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '>') return;
      if (!IsHex(c) && !IsSpace(c)) break;  // readers skip it, stop or fail
    }
    Unclear();
  }

  void Open(char closer) {
    if (stopped_) return;
    if (++nesting_ > kMaxNesting) return Unclear();
    closers_.push_back(closer);
  }

  void Close(char closer) {
    if (nesting_ == 0 || closers_.back() != closer) return Unclear();
    closers_.pop_back();
    --nesting_;
    Operand();
  }

  void Operand() {
    if (stopped_ || nesting_ > 0) return;
    ++operands_;
    integer_ = false;
  }

  void Operator(std::string_view op) {
    const std::size_t operands = operands_;
    operands_ = 0;
    if (op == "BI") {
      // What follows ID is sample data whose end readers find in different ways: a reader may
      // run part of it as operators. Nothing after it is read.
      found_ |= kDrawsInlineImage;
      stopped_ = true;
      return;
    }
    if (op == "ID" || op == "EI") return Unclear();
    if (Paints(op)) {
      found_ |= kDrawsPaint;
    } else if (ShowsText(op)) {
      found_ |= (mode_ == 3 || mode_ == 7) ? kDrawsInvisibleText : kDrawsText;
    } else if (op == "Do") {
      found_ |= kDrawsXObject;
    } else if (!DrawsNothing(op)) {
      found_ |= kDrawsUnknownOperator;
    } else if (op == "q") {
      if (saves_ == kMaxSaves) return Unclear();
      modes_.push_back(static_cast<std::uint8_t>(mode_));
      ++saves_;
    } else if (op == "Q") {
      if (saves_ == 0) return Unclear();
      --saves_;
      mode_ = modes_.back();
      modes_.pop_back();
    } else if (op == "BT") {
      if (inText_) return Unclear();
      inText_ = true;
    } else if (op == "ET") {
      if (!inText_) return Unclear();
      inText_ = false;
    } else if (op == "BMC" || op == "BDC") {
      ++marked_;
    } else if (op == "EMC") {
      if (marked_ == 0) return Unclear();
      --marked_;
    } else if (op == "BX") {
      ++compatibility_;
    } else if (op == "EX") {
      if (compatibility_ == 0) return Unclear();
      --compatibility_;
    } else if (op == "Tr") {
      // A mode that is not one integer is taken, skipped or rounded by different readers.
      if (operands != 1 || !integer_ || number_ < 0 || number_ > 7) return Unclear();
      mode_ = static_cast<int>(number_);
    }
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::uint32_t found_ = 0;
  bool stopped_ = false;
  int nesting_ = 0;
  std::vector<char> closers_;
  std::size_t operands_ = 0;
  bool integer_ = false;  // the only operand so far is an integer, `number_`
  long number_ = -1;
  std::size_t saves_ = 0;
  std::vector<std::uint8_t> modes_;  // the text render modes q saved
  int mode_ = 0;
  bool inText_ = false;
  std::size_t marked_ = 0, compatibility_ = 0;
};

}  // namespace

std::uint32_t ScanContentStream(std::string_view content) {
  return Scanner(content).Run();
}

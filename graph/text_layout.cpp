#include "graph/text_layout.h"

namespace graph {
namespace {

// Length of the UTF-8 character that starts with `lead`.
std::size_t CharLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray continuation byte counts alone
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::string ElideRight(std::string_view text, int width, const TextWidth& measure) {
  if (measure(text) <= width) return std::string(text);
  std::size_t fitting = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i + CharLength(static_cast<unsigned char>(text[i]));
    if (next > text.size()) break;
    std::string candidate(text.substr(0, next));
    candidate += kEllipsis;
    if (measure(candidate) > width) break;
    fitting = next;
    i = next;
  }
  std::string result(text.substr(0, fitting));
  result += kEllipsis;
  return result;
}

std::vector<std::string> WrapWithEllipsis(std::string_view text, int width, int maxLines,
                                          const TextWidth& measure) {
  std::vector<std::string> lines;
  if (maxLines < 1) return lines;
  std::vector<std::string_view> words = SplitWords(text);
  std::string current;
  std::size_t w = 0;
  bool leftOver = false;
  for (; w < words.size(); ++w) {
    std::string candidate =
        current.empty() ? std::string(words[w]) : current + ' ' + std::string(words[w]);
    if (measure(candidate) <= width) {
      current = std::move(candidate);
      continue;
    }
    if (!current.empty()) {
      lines.push_back(std::move(current));
      current.clear();
      if (static_cast<int>(lines.size()) == maxLines) {
        leftOver = true;
        break;
      }
    }
    // The word starts a line of its own; a word wider than the box is cut.
    if (measure(words[w]) <= width) {
      current = std::string(words[w]);
    } else {
      lines.push_back(ElideRight(words[w], width, measure));
      if (static_cast<int>(lines.size()) == maxLines) {
        leftOver = w + 1 < words.size();
        ++w;
        break;
      }
    }
  }
  if (!leftOver && !current.empty()) {
    if (static_cast<int>(lines.size()) < maxLines) {
      lines.push_back(std::move(current));
    } else {
      leftOver = true;
    }
  }
  if (leftOver && !lines.empty()) {
    std::string& last = lines.back();
    if (last.size() < kEllipsis.size() ||
        last.compare(last.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) != 0) {
      last = ElideRight(last + std::string(kEllipsis), width, measure);
      if (last.size() < kEllipsis.size() ||
          last.compare(last.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) != 0) {
        last += kEllipsis;
      }
    }
  }
  return lines;
}

}  // namespace graph

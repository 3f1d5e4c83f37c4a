/*
 * Walks the tree with a stack of its own instead of recursion and collects the numbers of its
 * leaves.
 */
#include "verify/pdf/page_tree.h"

#include <set>
#include <utility>

namespace {

constexpr int kMostPageTreeDepth = 64;

}  // namespace

std::vector<int> PageObjects(int root, const std::function<const PdfObject*(int)>& object) {
  std::vector<int> pages;
  std::set<int> seen;
  std::vector<std::pair<int, int>> stack{{root, 0}};
  while (!stack.empty()) {
    const auto [number, depth] = stack.back();
    stack.pop_back();
    if (!seen.insert(number).second || depth > kMostPageTreeDepth) continue;
    const PdfObject* node = object(number);
    if (!node || !node->isDictionary()) continue;
    const PdfObject* kids = node->FindSet("Kids");
    const PdfObject* type = node->FindSet("Type");
    if (kids && kids->isArray() && !(type && type->isName("Page"))) {
      // Pushed in reverse, so that the first kid is popped first.
      for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid) {
        if (kid->isReference()) stack.emplace_back(kid->number, depth + 1);
      }
    } else {
      // A dictionary without a /Kids array counts as a page whatever its /Type says.
      pages.push_back(number);
    }
  }
  return pages;
}

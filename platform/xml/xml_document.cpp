#include "platform/xml/xml_document.h"

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/winapi/text_encoding.h"

namespace xml {

namespace {

// pugixml's strings are UTF-8; the queries answer UTF-16.
std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : 3;
    if (i + extra >= text.size() + (extra == 0)) extra = 0;
    char32_t c = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (std::size_t k = 1; k <= extra; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    unicode::AppendUtf16(out, c);
    i += extra + 1;
  }
  return out;
}

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The text pieces of the subtree in document order, walked without recursion: outside XML may
// nest as deep as its size allows.
template <typename Piece>
void ForEachText(const pugi::xml_node& root, Piece&& piece) {
  pugi::xml_node node = root;
  while (node) {
    if (IsText(node)) {
      piece(std::string_view(node.value()));
    } else if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    if (node == root) break;
    node = node.next_sibling();
  }
}

// A node's text: an attribute's value, or all the text of an element's subtree joined; a view
// of the document's own buffer where it is one piece, else of `scratch`.
std::string_view NodeText(const pugi::xpath_node& found, std::string& scratch) {
  scratch.clear();
  if (found.attribute()) return found.attribute().value();
  const pugi::xml_node node = found.node();
  if (IsText(node)) return node.value();
  std::size_t pieces = 0;
  std::string_view only;
  ForEachText(node, [&](std::string_view piece) {
    if (piece.empty()) return;
    if (++pieces == 2) scratch.assign(only);
    if (pieces == 1) {
      only = piece;
    } else {
      scratch.append(piece);
    }
  });
  return pieces <= 1 ? only : std::string_view(scratch);
}

// With preserveWhiteSpace off (MSXML's default) the text comes trimmed; white space between
// elements was never kept.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

struct XmlDocument::Impl {
  pugi::xml_document document;
  std::vector<std::uint8_t> buffer;  // the text a document loaded in place was parsed from

  bool Check(const pugi::xml_parse_result& result);
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadXml(std::u16string_view text) {
  impl_->document.reset();
  impl_->buffer = {};
  if (text.empty()) return false;
  // The characters go to pugixml as native UTF-16, so a declaration's encoding cannot
  // reinterpret them.
  // Parsed as a fragment so that text and elements beside the root stay visible: a document
  // has exactly one root element and no text outside it, as MSXML demands.
  return impl_->Check(impl_->document.load_buffer(text.data(), text.size() * sizeof(char16_t),
                                                  pugi::parse_default | pugi::parse_fragment,
                                                  pugi::encoding_utf16));
}

bool XmlDocument::LoadXmlUtf8(std::vector<std::uint8_t> text) {
  impl_->document.reset();
  impl_->buffer = std::move(text);
  if (impl_->buffer.empty()) return false;
  // pugixml reads its UTF-16 input by converting it to UTF-8 and parsing that: the same UTF-8
  // parsed where it stands gives the same document. Its encoding is named, so a declaration
  // cannot reinterpret it either.
  return impl_->Check(impl_->document.load_buffer_inplace(
      impl_->buffer.data(), impl_->buffer.size(), pugi::parse_default | pugi::parse_fragment,
      pugi::encoding_utf8));
}

bool XmlDocument::Impl::Check(const pugi::xml_parse_result& result) {
  int elements = 0;
  bool textOutside = false;
  for (const pugi::xml_node& node : document.children()) {
    if (node.type() == pugi::node_element) ++elements;
    if (IsText(node)) textOutside = true;
  }
  if (!result || elements != 1 || textOutside) {
    document.reset();
    buffer = {};
    return false;
  }
  return true;
}

std::optional<std::u16string> XmlDocument::SelectSingleNodeText(std::string_view query) const {
  std::u16string text;
  if (SelectSingleNode(query, text) != 0) return std::nullopt;
  return text;
}

int XmlDocument::SelectSingleNode(std::string_view query, std::u16string& out) const {
  out.clear();
  std::string scratch;
  std::string_view text;
  const int status = SelectSingleNodeUtf8(query, scratch, text);
  if (status == 0) out = FromUtf8(text);
  return status;
}

int XmlDocument::SelectSingleNodeUtf8(std::string_view query, std::string& scratch,
                                      std::string_view& text) const {
  text = {};
  scratch.clear();
  try {
    const pugi::xpath_query compiled(std::string(query).c_str());
    const pugi::xpath_node found = compiled.evaluate_node(impl_->document);
    if (!found) return 1;
    text = Trimmed(NodeText(found, scratch));
    return 0;
  } catch (const pugi::xpath_exception&) {
    return -1;
  }
}

std::size_t XmlDocument::CountNodes(std::string_view query) const {
  try {
    const pugi::xpath_query compiled(std::string(query).c_str());
    return compiled.evaluate_node_set(impl_->document).size();
  } catch (const pugi::xpath_exception&) {
    return 0;
  }
}

}  // namespace xml

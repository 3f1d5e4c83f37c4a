#pragma once
// An XML document with single-node queries, standing in for the MSXML DOM document that the
// verifier loads with loadXML and asks with selectSingleNode. A node's text is MSXML's `text`:
// the text of the node and all its descendants, joined in document order, with white space
// between elements dropped and the result trimmed at both ends (MSXML's default of not
// preserving white space).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses `text`; on failure (also for no root element, more than one, or text beside the
  // root) the document is empty (as after a failed loadXML) and false comes back. An encoding
  // named in the XML declaration is ignored: the text is already characters.
  bool LoadXml(std::u16string_view text);
  // As LoadXml, for text that is UTF-8 already: parsed where it stands, without a copy in
  // another encoding, and kept by the document for its life. The bytes are taken as they are:
  // the caller gives well-formed UTF-8, which then reads exactly as LoadXml reads its UTF-16.
  bool LoadXmlUtf8(std::vector<std::uint8_t> text);

  // The text of the first node that the XPath `query` selects, or nothing when none does (or
  // the query is not valid XPath).
  std::optional<std::u16string> SelectSingleNodeText(std::string_view query) const;

  // selectSingleNode's statuses: 0 and the node's text in `text` when a node was found, 1 (the
  // success status of an empty result) when none was, -1 when `query` is not valid XPath.
  // `text` is emptied first.
  int SelectSingleNode(std::string_view query, std::u16string& text) const;
  // The same, with the node's text as UTF-8: `text` views the document's own buffer where that
  // text is one piece (a value of many megabytes is not copied), else `scratch`, which holds
  // the pieces joined. Valid until the document is loaded again or `scratch` changes.
  int SelectSingleNodeUtf8(std::string_view query, std::string& scratch,
                           std::string_view& text) const;

  // The number of nodes that the XPath `query` selects (selectNodes' length); 0 when the query
  // is not valid XPath.
  std::size_t CountNodes(std::string_view query) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xml

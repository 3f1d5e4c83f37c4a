// The content-signing record reader: records built here with zlib's own compress2 and OpenSSL's
// Base64 encoder (never our writer), decoded in every form a signing program writes them, and
// records that are short, not Base64, not a whole zlib stream, an inflate bomb, not XML, or
// nested without end.

#include "verify/content_signing/content_signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/xml/xml_document.h"
#include "verify/keys/pad_hardware_type.h"
#include "verify/text_convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// compressBound gives a worst-case capacity, and compress2 then overwrites size with the length it
// really wrote. The final resize to that length matters: without it the stream would be followed
// by leftover zero bytes.
Bytes Compress(std::string_view text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), 9),
            Z_OK);
  out.resize(size);
  return out;
}

// EVP_EncodeBlock writes four characters for each started group of three bytes and then a
// terminating zero, hence the extra one in the buffer. Six bytes need 4 * 2 + 1 = 9 places, and n
// is 8, so the resize drops the zero from the string.
std::string Base64(const Bytes& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Base64(std::string_view text) {
  return Base64(Bytes(text.begin(), text.end()));
}

// Lines of `width` characters joined by the character reference of a carriage return and a line
// feed, as signing programs write long Base64 values.
std::string Broken(const std::string& text, std::size_t width = 64) {
  std::string out;
  // A break goes in only between pieces, not before the first or after the last. With width 4, the
  // eight characters of kSignature become "3q2+", a break, and "7wAB". The width must not be zero,
  // or the loop would not advance.
  for (std::size_t i = 0; i < text.size(); i += width) {
    if (i > 0) out += "&#xD;\n";
    out += text.substr(i, width);
  }
  return out;
}

Bytes Of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Widens char by char with no UTF-8 decoding, so it suits only ASCII such as Base64 text. A byte
// above 0x7F would not come out as the character it belongs to.
std::u16string Wide(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

// Builds a field value in the order the reader has to undo: XML, zlib stream, Base64, optional
// line breaks, UTF-16. The breaks added here sit in the field value itself, outside any XML, so no
// parser resolves the "&#xD;" before the reader sees it.
std::u16string FieldData(std::string_view xml, bool broken = true) {
  const std::string encoded = Base64(Compress(xml));
  return Wide(broken ? Broken(encoded) : encoded);
}

// The lengths of these values cover both Base64 endings: six bytes encode without padding, while
// 13 and 4 bytes end in "==". The zero bytes inside them would show up a decoder that treats the
// result as a C string.
const Bytes kSignature = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
const Bytes kImage = {'B', 'M', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const Bytes kSignData = {11, 0, 0, 0, 0xFF, 0x80};
const Bytes kCert = {0x30, 0x82, 0x01, 0x0A};

// A record with every value the first test compares. The numbers are written loosely on purpose of
// the checks below: a fraction, leading blanks, signs and a trailing letter. HashAlgo and
// DocHashAlgo differ, so the test can tell which one was taken. The line break inside RSASignature
// is resolved by the XML parser, unlike the breaks FieldData adds around the whole record.
std::string FullRecord() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ContentSignature Name=\"Unterschrift M\xC3\xBCller\">\n"
         "  <Time>2024-06-11 11:04:05</Time>\n"
         "  <Rect><Left>12.7</Left><Top> 20</Top><Right>-5</Right><Bottom>+70x</Bottom></Rect>\n"
         "  <RSAParams>\n"
         "    <HashType>combination</HashType><HashAlgo>SHA256</HashAlgo>\n"
         "    <RSAScheme>PSS</RSAScheme><BioAlgorithm>SHA512</BioAlgorithm>\n"
         "    <DocAlgorithm>SHA256</DocAlgorithm><RevisionLength>20480</RevisionLength>\n"
         "    <RSASignature>" +
         Broken(Base64(kSignature), 4) +
         "</RSASignature>\n"
         "  </RSAParams>\n"
         "  <ContentSigning>\n"
         "    <Mode>Standard</Mode><DocHashAlgo>SHA512</DocHashAlgo>\n"
         "    <ContentLength>10240</ContentLength><SDVersion>11</SDVersion>\n"
         "    <BioCertRef>CN=Bio Archive</BioCertRef>\n"
         "    <ImageDataStream>" +
         Base64(kImage) + "</ImageDataStream>\n    <SignData>" + Base64(kSignData) +
         "</SignData>\n    <SigningCert>" + Base64(kCert) +
         "</SigningCert>\n"
         "  </ContentSigning>\n"
         "  <SIGNATURE_INFO><COMPANY>ACME</COMPANY><VERSION>Signer 5.2</VERSION>"
         "<SIGN_TIME>11.06.2024 13:04:05</SIGN_TIME><USERID>Erika <b>M</b>uster</USERID>"
         "<MACHINE>WS-17</MACHINE><MACADDRESS>00-11-22</MACADDRESS><PADID>4711</PADID>"
         "<PADMODEL>Tolsa</PADMODEL><PADTYPE>  105</PADTYPE></SIGNATURE_INFO>\n"
         "</ContentSignature>\n";
}

TEST(ContentSignature, FullRecordInEveryWrittenForm) {
  for (bool broken : {true, false}) {
    ContentSignature cs;
    ASSERT_EQ(ParseContentSignature(FieldData(FullRecord(), broken), cs), 0) << broken;
    EXPECT_EQ(cs.name, u"Unterschrift M\u00FCller");
    EXPECT_EQ(cs.time, u"2024-06-11 11:04:05");
    // Reading a number skips leading blanks, accepts a sign and stops at the first character that
    // is no digit: "12.7" gives 12, " 20" gives 20 and "+70x" gives 70.
    EXPECT_EQ(cs.rect, (Rect32{12, 20, -5, 70}));
    EXPECT_EQ(cs.hashType, u"combination");
    EXPECT_EQ(cs.hashAlgo, u"SHA512");  // DocHashAlgo wins
    EXPECT_EQ(cs.rsaScheme, u"PSS");
    EXPECT_EQ(cs.bioAlgorithm, u"SHA512");
    EXPECT_EQ(cs.docAlgorithm, u"SHA256");
    EXPECT_EQ(cs.mode, u"Standard");
    EXPECT_EQ(cs.contentLength, 10240);
    EXPECT_EQ(cs.revisionLength, 20480);
    EXPECT_EQ(cs.sdVersion, 11);
    EXPECT_EQ(cs.bioCertRef, u"CN=Bio Archive");
    EXPECT_EQ(cs.company, u"ACME");
    EXPECT_EQ(cs.version, u"Signer 5.2");
    EXPECT_EQ(cs.signTime, u"11.06.2024 13:04:05");
    EXPECT_EQ(cs.userId, u"Erika Muster");  // all the text inside the element
    EXPECT_EQ(cs.machine, u"WS-17");
    EXPECT_EQ(cs.macAddress, u"00-11-22");
    EXPECT_EQ(cs.padId, u"4711");
    EXPECT_EQ(cs.padModel, u"Tolsa");
    EXPECT_EQ(cs.padTypeCode, 105);
    EXPECT_EQ(cs.padType, PadHardwareTypeName(105));
    // The line above ties the name to the shared table; this literal also pins the table's entry,
    // so a changed entry fails here instead of agreeing with itself.
    EXPECT_EQ(cs.padType, u"ondrevik Tolsa Pad");
    EXPECT_EQ(cs.rsaSignature, kSignature);
    EXPECT_EQ(cs.imageDataStream, kImage);
    EXPECT_EQ(cs.signData, kSignData);
    EXPECT_EQ(cs.signingCert, kCert);
  }
}

TEST(ContentSignature, ValuesAndTheirAbsence) {
  struct Case {
    const char* what;
    std::string xml;
    std::function<void(const ContentSignature&)> check;
  };
  // Each of these records parses with status 0. A missing or undecodable value shows only in that
  // value, so a caller cannot learn of it from the status.
  const std::vector<Case> cases = {
      {"empty DocHashAlgo keeps HashAlgo",
       "<ContentSignature><RSAParams><HashAlgo>SHA256</HashAlgo></RSAParams>"
       "<ContentSigning><DocHashAlgo></DocHashAlgo></ContentSigning></ContentSignature>",
       [](const ContentSignature& cs) { EXPECT_EQ(cs.hashAlgo, u"SHA256"); }},
      {"PADTYPE without digits",
       "<ContentSignature><SIGNATURE_INFO><PADTYPE>abc</PADTYPE></SIGNATURE_INFO>"
       "</ContentSignature>",
       [](const ContentSignature& cs) {
         // Text without digits reads as code 0, and a code without a name of its own is shown as
         // "HW-Type: " and the number.
         EXPECT_EQ(cs.padTypeCode, 0);
         EXPECT_EQ(cs.padType, u"HW-Type: 0");
       }},
      {"nothing but the root", "<ContentSignature Name=\"A\"/>",
       [](const ContentSignature& cs) {
         EXPECT_EQ(cs.name, u"A");
         EXPECT_EQ(cs.sdVersion, 0);  // no SDVersion: a pad-encrypted block
         EXPECT_EQ(cs.contentLength, 0);
         EXPECT_EQ(cs.rect, Rect32{});
         EXPECT_TRUE(cs.mode.empty());
         EXPECT_TRUE(cs.signData.empty());
         EXPECT_TRUE(cs.rsaSignature.empty());
       }},
      {"Base64 that does not decode leaves the bytes empty",
       "<ContentSignature><ContentSigning><SignData>AB$D</SignData>"
       "<ImageDataStream>QUJD</ImageDataStream></ContentSigning></ContentSignature>",
       [](const ContentSignature& cs) {
         // The "$" is outside the Base64 alphabet, so this value stays empty, but the damage does
         // not spread: the image beside it still decodes, "QUJD" giving the three bytes ABC.
         EXPECT_TRUE(cs.signData.empty());
         EXPECT_EQ(cs.imageDataStream, (Bytes{'A', 'B', 'C'}));
       }},
      {"the first element in document order, at any depth",
       "<ContentSignature><X><Y><Time>first</Time></Y></X><Time>second</Time>"
       "</ContentSignature>",
       [](const ContentSignature& cs) { EXPECT_EQ(cs.time, u"first"); }},
      {"an element outside ContentSignature is not read",
       "<Other><ContentSignature/><Time>no</Time></Other>",
       [](const ContentSignature& cs) { EXPECT_TRUE(cs.time.empty()); }},
      {"numbers beyond 32 bits saturate",
       "<ContentSignature><ContentSigning><ContentLength>99999999999</ContentLength>"
       "</ContentSigning><RSAParams><RevisionLength>-99999999999</RevisionLength></RSAParams>"
       "</ContentSignature>",
       [](const ContentSignature& cs) {
         // 99999999999 is above 2147483647 and is held at that limit instead of wrapping round to
         // an unrelated length; the negative value is held at the lower limit in the same way.
         EXPECT_EQ(cs.contentLength, INT32_MAX);
         EXPECT_EQ(cs.revisionLength, INT32_MIN);
       }},
      {"CDATA counts as text",
       "<ContentSignature><Time><![CDATA[ 1 < 2 ]]></Time></ContentSignature>",
       [](const ContentSignature& cs) { EXPECT_EQ(cs.time, u"1 < 2"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentSignature cs;
    ASSERT_EQ(ParseContentSignature(FieldData(c.xml), cs), 0);
    c.check(cs);
  }
}

TEST(ContentSignature, DataThatDoesNotDecodeReadsNothing) {
  Bytes bomb(4 << 20, 'A');  // 4 MiB of one letter: about 4 KiB compressed, 1000 times over
  const std::string bombXml = "<ContentSignature><Time>" + std::string(bomb.begin(), bomb.end()) +
                              "</Time></ContentSignature>";
  const Bytes stream = Compress(FullRecord());
  // A zlib stream ends in a four-byte Adler-32 checksum, so cutting five bytes removes the
  // checksum and the last byte of the compressed data too.
  const Bytes cut(stream.begin(), stream.end() - 5);
  Bytes corrupt = stream;
  // One flipped bit in the middle leaves the zlib header intact, so the damage can only be noticed
  // while inflating or by the checksum at the end.
  corrupt[corrupt.size() / 2] ^= 0x40;
  struct Case {
    const char* what;
    std::u16string data;
    std::int32_t status;
  };
  // The statuses tell apart the stage that failed. "eJw" has three characters and is refused for
  // its length, while "eJw=" decodes to the two bytes 78 9C, a zlib header with nothing behind it,
  // and so fails one stage later. The inflate bomb is a well-formed stream, refused for the size
  // it would grow to.
  const std::vector<Case> cases = {
      {"empty", u"", kContentSignatureTooShort},
      {"a zlib header alone", u"eJw=", kContentSignatureNotInflated},
      {"fewer than four", u"eJw", kContentSignatureTooShort},
      {"two characters", u"ab", kContentSignatureTooShort},
      {"not Base64", u"####====", kContentSignatureNotBase64},
      {"Base64 with a stray character", Wide(Base64(stream)) + u"!", kContentSignatureNotBase64},
      {"not a zlib stream", Wide(Base64(std::string_view("plain text, no stream"))),
       kContentSignatureNotInflated},
      {"a stream cut short", Wide(Base64(cut)), kContentSignatureNotInflated},
      {"a damaged stream", Wide(Base64(corrupt)), kContentSignatureNotInflated},
      {"an inflate bomb", FieldData(bombXml), kContentSignatureNotInflated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentSignature cs;
    // Values are planted before the call because a failing parse must also clear the record; with
    // a fresh one, a parser that returned early without a reset would pass.
    cs.time = u"left over";
    cs.signData = {1, 2, 3};
    EXPECT_EQ(ParseContentSignature(c.data, cs), c.status);
    // Nothing of an earlier record stays: the outputs are as a fresh record has them.
    EXPECT_TRUE(cs.time.empty());
    EXPECT_TRUE(cs.signData.empty());
    // When no text could be recovered, the code stays at -1 and the version at 11, the values of a
    // fresh record. A record that was read but lacks these elements gives 0 for both, so the two
    // situations remain distinguishable.
    EXPECT_EQ(cs.padTypeCode, -1);
    EXPECT_EQ(cs.sdVersion, 11);
  }
}

TEST(ContentSignature, TextThatIsNoXmlGivesEmptyValues) {
  for (const char* text :
       {"<ContentSignature><Time>x</Time>", "not xml at all", "<ContentSignature></Other>",
        "\xFF\xFE<ContentSignature><Time>x</Time></ContentSignature>",
        "<ContentSignature><Time>x</Time></ContentSignature><ContentSignature/>", ""}) {
    SCOPED_TRACE(text);
    ContentSignature cs;
    // The data inflate correctly here, and only the XML is refused, which gives status 1 instead
    // of one of the decoding statuses. The values are then read as absent ones.
    EXPECT_EQ(ParseContentSignature(FieldData(text), cs), 1);
    // The first text holds a complete Time element before it breaks off, yet its "x" is not
    // returned: nothing is salvaged from a document that fails to load.
    EXPECT_TRUE(cs.time.empty());
    EXPECT_TRUE(cs.name.empty());
    EXPECT_EQ(cs.padTypeCode, 0);
    EXPECT_EQ(cs.padType, u"HW-Type: 0");
    EXPECT_EQ(cs.sdVersion, 0);
  }
}

TEST(ContentSignature, ARecordNeverLendsItsValuesToTheNext) {
  ContentSignature cs;
  ASSERT_EQ(ParseContentSignature(FieldData(FullRecord()), cs), 0);
  // Makes sure the first record really filled the bytes; otherwise the emptiness checked after the
  // second parse would prove nothing.
  ASSERT_FALSE(cs.signData.empty());
  ASSERT_EQ(ParseContentSignature(FieldData("<ContentSignature Name=\"B\"/>"), cs), 0);
  EXPECT_EQ(cs.name, u"B");
  EXPECT_TRUE(cs.signData.empty());
  EXPECT_TRUE(cs.imageDataStream.empty());
  EXPECT_TRUE(cs.rsaSignature.empty());
  EXPECT_TRUE(cs.signingCert.empty());
  EXPECT_TRUE(cs.padId.empty());
}

TEST(ContentSignature, DeepNestingIsReadWithoutRecursion) {
  // 200,000 levels, named so that they do not compress beyond the reader's cap: the text of the
  // outermost element is collected without a deep stack.
  std::string xml = "<ContentSignature><Time>";
  // Each level adds an opening tag of 8 characters and a closing tag of 9, so the text is about
  // 3.4 million characters long. Raising the depth or lengthening the names brings it nearer to
  // the size at which the reader refuses a stream.
  const int depth = 200000;
  std::vector<std::string> names;
  // A fixed seed makes the same names, and so the same compressed size, on every run. The
  // generator relies on unsigned arithmetic wrapping at 32 bits.
  std::uint32_t seed = 7;
  for (int i = 0; i < depth; ++i) {
    std::string name = "e";
    for (int k = 0; k < 5; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The letter is taken from the upper bits, since the low bits of such a generator repeat
      // after short periods and would make the names easier to compress.
      name += static_cast<char>('a' + (seed >> 16) % 26);
    }
    names.push_back(name);
    xml += "<" + name + ">";
  }
  xml += "deep";
  // Tags have to close in the reverse of the order they were opened in, which is why the names
  // were kept. The index is signed so that the loop can end below zero.
  for (int i = depth - 1; i >= 0; --i) xml += "</" + names[static_cast<std::size_t>(i)] + ">";
  xml += "</Time></ContentSignature>";
  ContentSignature cs;
  ASSERT_EQ(ParseContentSignature(FieldData(xml), cs), 0);
  EXPECT_EQ(cs.time, u"deep");
}

// A record's values as its text widened to UTF-16 reads them: the whole text loaded as UTF-16,
// each value's text widened and Base64 decoded from there, as the reader once read every record.
struct WidenedReading {
  // Uses the same numbers as ParseContentSignature for text that was inflated: 0 when the XML
  // loads, 1 when it does not.
  int status = 0;
  std::u16string name, time, userId;
  Bytes image, signData, signature;
};

WidenedReading ReadWidened(std::string_view xml) {
  WidenedReading read;
  xml::XmlDocument document;
  // The text is cut at its first zero byte, as the reader is expected to do. Without a zero byte,
  // find returns npos and substr keeps the whole text.
  read.status = document.LoadXml(Utf8ToUtf16(xml.substr(0, xml.find('\0')))) ? 0 : 1;
  document.SelectSingleNode("ContentSignature/@Name", read.name);
  document.SelectSingleNode("ContentSignature//Time", read.time);
  document.SelectSingleNode("ContentSignature//SIGNATURE_INFO//USERID", read.userId);
  const auto bytes = [&](const char* path, Bytes& out) {
    std::u16string text;
    // Both failures end in empty bytes: a missing node skips the decoding, and Base64ToBytes
    // leaves its output unchanged when it fails, which here is still the empty vector of a fresh
    // reading. The result is therefore not looked at.
    if (document.SelectSingleNode(path, text) == 0) Base64ToBytes(std::u16string_view(text), out);
  };
  bytes("ContentSignature//ContentSigning//ImageDataStream", read.image);
  bytes("ContentSignature//ContentSigning//SignData", read.signData);
  bytes("ContentSignature//RSAParams//RSASignature", read.signature);
  return read;
}

// The record is parsed where it stands, as UTF-8, and its Base64 values decoded from there:
// every value reads as the UTF-16 reading gives it, malformed text, references, CDATA and
// comments, escaped line breaks and white space included.
TEST(ContentSignature, ReadInPlaceAsItsUtf16Reading) {
  using namespace std::string_literals;
  // The fixed name and time give every case values that should survive, whatever the inserted part
  // does to the others.
  const auto record = [](const std::string& inside) {
    return "<ContentSignature Name=\"R\"><Time>t</Time>" + inside + "</ContentSignature>";
  };
  // The checks after the loop pick cases 0, 4 and 5 by position, so a new case belongs at the end,
  // or those indexes have to change too. The s suffix on the text with the zero byte is needed,
  // because a plain literal would end at that byte and lose the garbage behind it.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"malformed UTF-8 in texts",
       "<ContentSignature Name=\"M\xFCller \xED\xA0\x80\"><SIGNATURE_INFO><USERID>\xC0\xAF x "
       "\xF4\x90\x80\x80 \xE2\x82</USERID></SIGNATURE_INFO></ContentSignature>"},
      {"a byte-order mark", "\xEF\xBB\xBF" + record("")},
      {"a declaration of another encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ContentSignature Name=\"M\xC3\xBCller\"/>"},
      {"character references", record("<USERID>&#xD;&#x41;&#xD800;&#x1F58A;&lt;</USERID>")},
      {"Base64 split by a comment, CDATA and elements",
       record("<ContentSigning><ImageDataStream> QU<!-- c -->JD<![CDATA[RE]]><a>VG</a>\n"
              "</ImageDataStream></ContentSigning>")},
      {"escaped line breaks written as text",
       record("<ContentSigning><SignData>QU&amp;#xD;\nJD</SignData></ContentSigning>"
              "<RSAParams><RSASignature> QUJD&amp;#xD;\n</RSASignature></RSAParams>")},
      {"line breaks as references", record("<RSAParams><RSASignature>QU&#xD;\nJ&#x44;"
                                           "</RSASignature></RSAParams>")},
      {"a character Base64 lacks",
       record("<ContentSigning><SignData>QU\xC3\xBCJD</SignData><ImageDataStream>QU\xFFJD"
              "</ImageDataStream></ContentSigning>")},
      {"text after the first zero byte", record("") + "\0<garbage"s},
      {"malformed text that is no XML", "\xFF" + record("")},
      {"nothing but white space", record("<ContentSigning><SignData> \r\n\t</SignData>"
                                         "</ContentSigning>")},
  };
  for (const auto& [what, xml] : cases) {
    SCOPED_TRACE(what);
    // The expected values are computed, not written out, so a mistake shared by both readings
    // would pass this loop; the fixed values checked after it guard against that.
    const WidenedReading expected = ReadWidened(xml);
    ContentSignature cs;
    EXPECT_EQ(ParseContentSignature(FieldData(xml), cs), expected.status);
    EXPECT_EQ(cs.name, expected.name);
    EXPECT_EQ(cs.time, expected.time);
    EXPECT_EQ(cs.userId, expected.userId);
    EXPECT_EQ(cs.imageDataStream, expected.image);
    EXPECT_EQ(cs.signData, expected.signData);
    EXPECT_EQ(cs.rsaSignature, expected.signature);
  }
  // The cases read what they were written for.
  ContentSignature cs;
  ASSERT_EQ(ParseContentSignature(FieldData(cases[4].second), cs), 0);
  // The pieces "QU", "JD", "RE" and "VG" join across the comment, the CDATA section and the
  // element to "QUJDREVG", which decodes to ABCDEF.
  EXPECT_EQ(cs.imageDataStream, Of("ABCDEF"));
  ASSERT_EQ(ParseContentSignature(FieldData(cases[5].second), cs), 0);
  // The parser turns "&amp;" into "&", so the value holds the literal characters "&#xD;" and a
  // line feed. The decoder skips that sequence as a line break, leaving "QUJD".
  EXPECT_EQ(cs.signData, Of("ABC"));
  EXPECT_TRUE(cs.rsaSignature.empty());  // the break trimmed to "&#xD;" is no white space
  ASSERT_EQ(ParseContentSignature(FieldData(cases[0].second), cs), 0);
  // The stray byte FC becomes one replacement character, while the encoded surrogate ED A0 80
  // becomes three, one for each byte.
  EXPECT_EQ(cs.name, u"M\uFFFDller \uFFFD\uFFFD\uFFFD");
}

TEST(ContentSignature, NodeSelection) {
  xml::XmlDocument document;
  ASSERT_TRUE(
      document.LoadXml(u"<ContentSignature Name=\"N\"><A> x <B>y</B></A></ContentSignature>"));
  std::u16string text = u"old";
  EXPECT_EQ(SelectNodeText(document, "ContentSignature//A", text), 0);
  // The text of the nested element is included and the white space at the outer ends is trimmed,
  // while the blank between "x" and "y" stays.
  EXPECT_EQ(text, u"x y");
  // A path that matches nothing gives 1 and a path that is malformed gives a negative status. Both
  // clear the output, so an earlier value cannot be mistaken for the result.
  EXPECT_EQ(SelectNodeText(document, "ContentSignature//Missing", text), 1);
  EXPECT_TRUE(text.empty());
  text = u"old";
  EXPECT_LT(SelectNodeText(document, "ContentSignature//[", text), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(GetContentSignatureName(document, text), 0);
  EXPECT_EQ(text, u"N");
}

TEST(ContentSignature, Recognition) {
  struct Case {
    int type, page;
    std::u16string title;
    bool is;
  };
  // The cases change one condition at a time: types 1 and 3 are accepted but 2 and 6 are not, page
  // 0 is refused, and the title has to begin with "ondrevik_CS_" in exactly this case. The prefix
  // alone is enough, with nothing behind it.
  for (const Case& c : std::vector<Case>{{3, 1, u"ondrevik_CS_Sig1", true},
                                         {1, 2, u"ondrevik_CS_", true},
                                         {3, 1, u"Ondrevik_CS_Sig1", false},
                                         {6, 1, u"ondrevik_CS_Sig1", false},
                                         {3, 0, u"ondrevik_CS_Sig1", false},
                                         {2, 1, u"ondrevik_CS_Sig1", false},
                                         {1, 1, u"ondrevik_cs_Sig1", false},
                                         {1, 1, u"x.ondrevik_CS_Sig1", false}}) {
    EXPECT_EQ(IsContentSigningField(c.type, c.page, c.title), c.is)
        << c.type << " " << c.page << " " << std::string(c.title.begin(), c.title.end());
  }
  EXPECT_FALSE(HasContentSigningData(u"x"));
  // Two characters already count as data, though ParseContentSignature calls the same length too
  // short. A field can therefore have data and still fail to be read.
  EXPECT_TRUE(HasContentSigningData(u"xy"));
}

TEST(ContentSignature, Base64ToBytes) {
  // Starts with a byte in it to show that a successful decode replaces the content and does not
  // append to it.
  Bytes bytes = {9};
  EXPECT_EQ(Base64ToBytes(u"QU&#xD;\nJD", bytes), S_OK);
  EXPECT_EQ(bytes, (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(Base64ToBytes(u"QU\r\nJD", bytes), S_OK);  // plain line breaks are white space
  EXPECT_EQ(bytes, (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(Base64ToBytes(u"QU&#xD;JD", bytes), E_FAIL);  // a reference without its line feed
  EXPECT_EQ(Base64ToBytes(u"Q", bytes), E_FAIL);
  EXPECT_EQ(bytes, (Bytes{'A', 'B', 'C'}));  // unchanged on failure
  // Empty text is a success and clears the output, unlike the single character above, which fails
  // and leaves it alone.
  EXPECT_EQ(Base64ToBytes(u"", bytes), S_OK);
  EXPECT_TRUE(bytes.empty());
}

TEST(ContentSignature, HexToBase64InLinesOf64) {
  std::u16string hex32, hex64;
  Bytes bytes32, bytes64;
  for (int i = 0; i < 64; ++i) {
    const char digits[] = "0123456789abcdef";
    // The factor is odd, so the 64 values modulo 256 are all different: 0B, 30, 55 and so on. A
    // swapped or repeated byte would change the expected text.
    const auto b = static_cast<std::uint8_t>(i * 37 + 11);
    (i < 32 ? hex32 : hex64) +=
        {static_cast<char16_t>(digits[b >> 4]), static_cast<char16_t>(digits[b & 15])};
    (i < 32 ? bytes32 : bytes64).push_back(b);
  }
  // Until here hex64 holds only the second half of the digits. Putting the first half in front
  // makes 128 digits for 64 bytes, and the byte vector below has to be completed in the same
  // order.
  hex64 = hex32 + hex64;
  bytes64.insert(bytes64.begin(), bytes32.begin(), bytes32.end());

  std::u16string out;
  ASSERT_EQ(HexToBase64(hex32, out), S_OK);
  EXPECT_EQ(out, Wide(Base64(bytes32)) + u"\r\n");
  // 32 bytes make 44 Base64 characters, which fit in one line; even a single line ends with a
  // carriage return and line feed.
  EXPECT_EQ(out.size(), 44u + 2u);
  ASSERT_EQ(HexToBase64(hex64, out), S_OK);
  const std::u16string all = Wide(Base64(bytes64));
  ASSERT_EQ(all.size(), 88u);
  // The 88 characters split into lines of 64 and 24, each with its own line end, 92 characters in
  // total.
  EXPECT_EQ(out, all.substr(0, 64) + u"\r\n" + all.substr(64) + u"\r\n");
  // Upper-case digits give the same.
  std::u16string upper = hex64;
  // Only the letters "a" to "f" are at or above u'a', so subtracting 32 makes them upper case and
  // leaves the digits untouched.
  for (char16_t& c : upper) c = static_cast<char16_t>(c >= u'a' ? c - 32 : c);
  std::u16string again;
  ASSERT_EQ(HexToBase64(upper, again), S_OK);
  EXPECT_EQ(again, out);

  // Each entry fails for its own reason: no digits, an odd count, a letter that is no hex digit,
  // and a blank. "12 3" has an even length, so it is the blank that is refused. Empty input is an
  // error here, while Base64ToBytes accepts it.
  for (const std::u16string bad : {u"", u"abc", u"0g", u"12 3"}) {
    out = u"kept";
    EXPECT_EQ(HexToBase64(bad, out), E_FAIL);
    EXPECT_EQ(out, u"kept");
  }
}

}  // namespace

// The signature dictionary reader's rules, on dictionary snippets in the form the PDF library
// renders them (one character per byte, a blank after each key, names ended by a line feed).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "verify/hex_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

// Bytes of a PDF dictionary as the library's characters.
std::u16string D(std::string_view bytes) {
  return BytesToChars(bytes);
}

// A literal with zero bytes inside, whole.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

TEST(FindDictionaryValue, Rules) {
  struct Case {
    std::string text;
    std::string key;
    char16_t open, close;
    bool found;
    std::u16string value;  // "=untouched" marks an untouched buffer
  } cases[] = {
      {"/Name (Alice Example)", "/Name ", u'(', u')', true, u"Alice Example"},
      // A UTF-16BE text string with its byte-order mark, one character per byte.
      {Bytes("/Name (\xFE\xFF\x00"
             "A\x00\xE4\x20\xAC)"),
       "/Name ", u'(', u')', true, u"A\u00E4\u20AC"},
      // An odd number of bytes after the mark gives an empty text.
      {Bytes("/Name (\xFE\xFF\x00"
             "A\x00)"),
       "/Name ", u'(', u')', true, u""},
      // The same characters in angle brackets stay as they are.
      {"/Name <\xFE\xFF\x41\x42>", "/Name ", u'<', u'>', true, D("\xFE\xFF\x41\x42")},
      {"/Contents <FFFE>", "/Contents ", u'<', u'>', true, u""},
      {"/Contents <FFFEFF>", "/Contents ", u'<', u'>', true, u"FFFEFF"},
      // The open delimiter may be the second character after the key.
      {"/Name  (Bob)", "/Name ", u'(', u')', true, u"Bob"},
      {"/Name   (Bob)", "/Name ", u'(', u')', false, u"=untouched"},
      {"/Other (Bob)", "/Name ", u'(', u')', false, u"=untouched"},
      // No close delimiter: an empty text and false.
      {"/Name (Bob", "/Name ", u'(', u')', false, u""},
      // A literal string ends at the parenthesis that closes it, as PDF reads it: escaped and
      // balanced parentheses stay inside, and so do the escapes.
      {"/Reason (a\\) b)", "/Reason ", u'(', u')', true, u"a\\) b"},
      {"/Reason (corpus (@signpdf))/M (x)", "/Reason ", u'(', u')', true, u"corpus (@signpdf)"},
      {"/Reason (a\\\\)b)", "/Reason ", u'(', u')', true, u"a\\\\"},
      // A string the text does not close ends at the first ')' after the key.
      {"/Reason (a\\) b", "/Reason ", u'(', u')', true, u"a\\"},
      {"/Reason (a (b) c", "/Reason ", u'(', u')', true, u"a (b"},
      // An escaped parenthesis as the open delimiter (the second character after the key).
      {"/Name \\(x) (y)", "/Name ", u'(', u')', true, u"x"},
      // The second character counts only when the first does not open a value of its own:
      // a literal string starting with '<' is no hexadecimal string.
      {"/Part (<0A0B) >>", "/Part ", u'<', u'>', false, u"=untouched"},
      {"/Part [<0A>]", "/Part ", u'<', u'>', false, u"=untouched"},
      // A UTF-16BE string with an escaped parenthesis among its bytes.
      {Bytes("/Name (\xFE\xFF\x00\\(\x00"
             "A\x00\\))"),
       "/Name ", u'(', u')', true, u"(A)"},
      // Names end at the line feed; a carriage return before it stays.
      {"/Filter /Adobe.PPKLite\r\n/SubFilter /adbe.pkcs7.detached\n", "/SubFilter ", u'/', u'\n',
       true, u"adbe.pkcs7.detached"},
      {"/Filter /Adobe.PPKLite\r\n", "/Filter ", u'/', u'\n', true, u"Adobe.PPKLite\r"},
      // The first occurrence of the key counts.
      {"/M (1)/M (2)", "/M ", u'(', u')', true, u"1"},
      // A close delimiter between the key and a second-position open one does not end it.
      {"/Name )(x)", "/Name ", u'(', u')', true, u"x"},
  };
  for (const Case& c : cases) {
    // The search gives the same with and without the index of the text's delimiters.
    const std::u16string text = D(c.text);
    const DictionaryTextIndex index(text);
    for (const DictionaryTextIndex* with :
         {static_cast<const DictionaryTextIndex*>(nullptr), &index}) {
      std::u16string out = u"=untouched";
      EXPECT_EQ(FindDictionaryValue(text, D(c.key), c.open, c.close, out, with), c.found) << c.text;
      EXPECT_EQ(out, c.value) << c.text;
    }
  }
}

TEST(HexTextToBytes, Rules) {
  struct Case {
    std::u16string text;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {u"00FFa0", {0x00, 0xFF, 0xA0}},
      {u"ABC", {0xAB}},  // a last odd digit is ignored
      {u"", {}},
      // Any other character counts with its own code, modulo 256: 'G' = 71, 'Z' = 90.
      {u"GZ", {static_cast<std::uint8_t>((16 * 71 + 90) & 0xFF)}},
      // A character below '0' makes the text raw bytes (a binary literal string).
      {u"AB-CD", {'A', 'B', '-', 'C', 'D'}},
      // Hexadecimal text broken by PDF white space decodes as PDF reads <...>.
      {u"30 82\r\n01\t0A\f", {0x30, 0x82, 0x01, 0x0A}},
      {std::u16string(u"AB\0CD", 5), {0xAB, 0xCD}},
      // White space beside another character below '0' stays raw, and so does text with white
      // space whose other characters are not all hexadecimal digits.
      {u"AB CD+", {'A', 'B', ' ', 'C', 'D', '+'}},
      {u"Hello World", {'H', 'e', 'l', 'l', 'o', ' ', 'W', 'o', 'r', 'l', 'd'}},
      {u"AB\nXY", {'A', 'B', '\n', 'X', 'Y'}},
      {u"ab cd", {0xAB, 0xCD}},
      // Characters beyond the code page become '?' (below '0'? no: 63 >= 48), so they decode.
      {u"\u20AC\u0100", {static_cast<std::uint8_t>((16 * 0x80 + '?') & 0xFF)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << Utf16ToUtf8(c.text);
  }
  EXPECT_EQ(ToAnsiCodePage(u"\u20AC\u00E4\U0001F600x"), "\x80\xE4?x");
}

TEST(ExtractDictionaryCertificate, CountsTheAngleBrackets) {
  const std::string hex(104, 'A');
  const std::u16string text = D("/Certsize (106)/Cert <" + hex + ">/Contents <00>");
  std::u16string out;
  std::int32_t count = 106;
  ASSERT_TRUE(ExtractDictionaryCertificate(text, out, count));
  EXPECT_EQ(out, D(hex));
  EXPECT_EQ(count, 104);

  struct Case {
    std::int32_t count;
    bool ok;
    std::int32_t countAfter;
    std::size_t length;
  } cases[] = {
      {0, false, 0, 0},
      {-5, false, -5, 0},
      {1, true, 0, 0},  // never a negative copy
      {2, true, 0, 0},
      {3, true, 1, 1},
      {1000000000, true, static_cast<std::int32_t>(text.size() - 22), text.size() - 22},
  };
  for (const Case& c : cases) {
    std::u16string value = u"old";
    std::int32_t n = c.count;
    EXPECT_EQ(ExtractDictionaryCertificate(text, value, n), c.ok) << c.count;
    EXPECT_EQ(n, c.countAfter) << c.count;
    if (c.ok) {
      EXPECT_EQ(value.size(), c.length) << c.count;
    }
  }
  std::u16string value;
  std::int32_t n = 106;
  EXPECT_FALSE(ExtractDictionaryCertificate(D("/Certsize (106)"), value, n));
  EXPECT_EQ(n, 106);
  EXPECT_TRUE(value.empty());
}

// The strings of one key (the certificates of /Cert): hexadecimal or literal, alone or in an
// array; with and without the index of the text, which must agree.
TEST(ReadDictionaryStrings, Rules) {
  using Strings = std::vector<std::vector<std::uint8_t>>;
  struct Case {
    std::string text;
    std::size_t maxStrings;
    std::optional<Strings> strings;
  } cases[] = {
      {"/Cert <3082AA> /M (x)", 4, Strings{{0x30, 0x82, 0xAA}}},
      // White space between the digits, either case; a last odd digit is followed by 0.
      {"/Cert <30 8\r\n2aA\t1> ", 4, Strings{{0x30, 0x82, 0xAA, 0x10}}},
      {"/Cert <> ", 4, Strings(1)},
      // A literal string's escapes as PDF reads them: octal (one to three digits), the named
      // ones, an escaped parenthesis and backslash, a line continuation, a raw CR as LF.
      {Bytes("/Cert (0\\202\\3\\(\\)\\\\\\n\\\r\nA\rB(C)) /M (x)"), 4,
       Strings{{'0', 0x82, 0x03, '(', ')', '\\', '\n', 'A', '\n', 'B', '(', 'C', ')'}}},
      {"/Cert [<01> (\\002) <03>] ", 3, Strings{{0x01}, {0x02}, {0x03}}},
      {"/Cert [ <01>\n] ", 3, Strings{{0x01}}},
      // The value may stand one character after the key's blank, as any value may.
      {"/Cert  <01> ", 1, Strings{{0x01}}},
      {"/Cert [] ", 3, Strings{}},
      {"/Cert [<01> <02> <03> <04>] ", 3, std::nullopt},
      {"/Cert <01> ", 0, std::nullopt},
      {"/Cert [<01> 12 0 R] ", 3, std::nullopt},
      {"/Cert [[<01>]] ", 3, std::nullopt},
      {"/Cert 12 0 R ", 3, std::nullopt},
      {"/Cert <<01>> ", 3, std::nullopt},
      {"/Cert <0G> ", 3, std::nullopt},
      {"/Cert <01", 3, std::nullopt},
      {"/Cert (01", 3, std::nullopt},
      {"/Cert [<01> ", 3, std::nullopt},
      {"/Cert\n<01> ", 3, std::nullopt},  // a key of a nested dictionary
      {"/Certsize (8) ", 3, std::nullopt},
      {"", 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::u16string text = D(c.text);
    const DictionaryTextIndex index(text);
    EXPECT_EQ(ReadDictionaryStrings(text, u"/Cert ", c.maxStrings), c.strings);
    EXPECT_EQ(ReadDictionaryStrings(text, u"/Cert ", c.maxStrings, &index), c.strings);
  }
  // A character that stands for no byte.
  EXPECT_EQ(ReadDictionaryStrings(u"/Cert (\u0130) ", u"/Cert ", 1), std::nullopt);
}

TEST(LeadingInteger, ReadsLikeAtoi) {
  EXPECT_EQ(LeadingInteger(u"106"), 106);
  EXPECT_EQ(LeadingInteger(u"  -7x"), -7);
  EXPECT_EQ(LeadingInteger(u"x7"), 0);
  EXPECT_EQ(LeadingInteger(u"99999999999999"), 2147483647);
  EXPECT_EQ(LeadingInteger(u"-99999999999999"), -2147483647 - 1);
}

// A bio-data dictionary around the given entries.
std::u16string BioDictionary(const std::string& entries) {
  return D("<</Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /adbe.pkcs7.detached\n" + entries +
           "/M (D:20240102030405+01'00')\n>>");
}

TEST(ReadPdfSignatureBioData, BiometricDataRules) {
  struct Case {
    std::string entries;
    HRESULT result;
    std::vector<std::uint8_t> bytes;
    std::u16string bioData;
  } cases[] = {
      // Twelve upper-case hexadecimal digits give six bytes.
      {"/bPRO_sigBioData (0102030405FF)", S_OK, {1, 2, 3, 4, 5, 0xFF}, u"0102030405FF"},
      // The same in lower case is taken as Base64 (outside '0' to 'F').
      {"/bPRO_sigBioData (0102030405ff)",
       S_OK,
       {211, 93, 54, 211, 125, 56, 211, 151, 223},
       u"0102030405ff"},
      // In angle brackets it is Base64 whatever the characters.
      {"/bPRO_sigBioData <QUJDREVGR0hJSktM>",
       S_OK,
       {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'},
       u"QUJDREVGR0hJSktM"},
      // The text "\r\n" (four characters) marks Base64 and is removed before decoding.
      {"/bPRO_sigBioData (QUJDREVG\\r\\nR0hJSktM)",
       S_OK,
       {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'},
       u"QUJDREVG\\r\\nR0hJSktM"},
      // Numbered parts join in order.
      {"/bPRO_sigBioData (0102)/bPRO_sigBioData1 <0304>/bPRO_sigBioData2 (0506)"
       "/bPRO_sigBioData3 (0708)",
       S_OK,
       {1, 2, 3, 4, 5, 6, 7, 8},
       u"0102030405060708"},
      // No /bPRO_sigBioData2: /bPRO_sigBioData3 is not read.
      {"/bPRO_sigBioData (0102)/bPRO_sigBioData1 (0304)/bPRO_sigBioData3 (0506070809)",
       E_FAIL,
       {},
       u"01020304"},
      // Exactly ten characters are too few.
      {"/bPRO_sigBioData (0102030405)", E_FAIL, {}, u"0102030405"},
      // The maker's ciphered data stand alone.
      {"/OndrevikCipheredData <0A0B0C0D0E0F>/bPRO_sigBioData1 (11)",
       S_OK,
       {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
       u"0A0B0C0D0E0F"},
      // Base64 that does not decode: E_FAIL, and the output keeps its content.
      {"/bPRO_sigBioData <QUJD!!!RUZH>", E_FAIL, {}, u"QUJD!!!RUZH"},
  };
  for (const Case& c : cases) {
    SignatureFieldInfo record;
    std::vector<std::uint8_t> bytes{0xEE};
    EXPECT_EQ(ReadPdfSignatureBioData(record, BioDictionary(c.entries), bytes), c.result)
        << c.entries;
    EXPECT_EQ(record.bioData, c.bioData) << c.entries;
    if (c.result == S_OK) {
      EXPECT_EQ(bytes, c.bytes) << c.entries;
    } else {
      EXPECT_EQ(bytes, std::vector<std::uint8_t>{0xEE}) << c.entries;
    }
  }
}

TEST(ReadPdfSignatureBioData, ReadsTheMakersKeysAndVersion) {
  SignatureFieldInfo record;
  record.checksum = u"kept";
  std::vector<std::uint8_t> bytes;
  const std::u16string text =
      D("<</Filter /Adobe.PPKLite\n/SubFilter /ondrevik.custom\n/ByteRange [ 0 10 20 30 ]\n"
        "/Contents <00>/Name (Signer)/Location <Berlin>/Reason (Approved\\)\n"
        "/bPRO_sigDeviceModel (Pad 1)/bPRO_sigDeviceMakerContact (mk@x)"
        "/bPRO_sigDeviceMaker (Maker)/bPRO_sigDeviceId (4711)/bPRO_sigVersion (2.0.1)"
        "/bPRO_sigSoftwareVersion (5.1)/bPRO_sigSoftwareMakerContact (sw@x)"
        "/bPRO_sigSoftwareMaker (Soft)/bPRO_sigBioCertRef (enc.cer)"
        "/bPRO_sigBioData (00112233445566)/prop_SDVersion (11)>>");
  EXPECT_EQ(ReadPdfSignatureBioData(record, text, bytes), S_OK);
  EXPECT_EQ(record.byteRange, u"0 10 20 30");
  EXPECT_EQ(record.subFilter, u"ondrevik.custom");
  EXPECT_EQ(record.name, u"Signer");
  EXPECT_TRUE(record.location.empty());  // this reader takes parentheses only
  EXPECT_EQ(record.reason, u"Approved");
  EXPECT_EQ(record.deviceModel, u"Pad 1");
  EXPECT_EQ(record.deviceMakerContact, u"mk@x");
  EXPECT_EQ(record.deviceMaker, u"Maker");
  EXPECT_EQ(record.deviceId, u"4711");
  EXPECT_EQ(record.sigVersion, u"2.0.1");
  EXPECT_EQ(record.softwareVersion, u"5.1");
  EXPECT_EQ(record.softwareMakerContact, u"sw@x");
  EXPECT_EQ(record.softwareMaker, u"Soft");
  EXPECT_EQ(record.bioCertRef, u"enc.cer");
  EXPECT_EQ(record.sdVersion, u"11");
  EXPECT_EQ(record.checksum, u"kept");
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  // No certificate and no standard sub-filter: no signer certificate.
  EXPECT_TRUE(record.signerCertificate.empty());

  SignatureFieldInfo plain;
  ReadPdfSignatureBioData(plain, D("/bPRO_sigBioData (00112233445566)"), bytes);
  EXPECT_EQ(plain.sdVersion, u"10");
}

TEST(ReadPdfSignatureBioData, MakerFilterTakesContentsAsBioData) {
  for (const char* version : {"", "/bPRO_sigVersion (12)"}) {
    SignatureFieldInfo record;
    std::vector<std::uint8_t> bytes;
    const std::string entries = std::string("/Filter /ondrevik.FOLVANE\n") + version +
                                "/bPRO_sigBioData (AAAAAAAAAAAAAAAA)/Contents <0011223344556677>";
    EXPECT_EQ(ReadPdfSignatureBioData(record, D(entries), bytes), S_OK);
    EXPECT_EQ(record.bioData, u"0011223344556677") << version;
  }
  SignatureFieldInfo record;
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadPdfSignatureBioData(record,
                                    D("/Filter /ondrevik.folvane\n/bPRO_sigVersion (3.1)"
                                      "/bPRO_sigBioData (AAAAAAAAAAAA)/Contents <00112233445566>"),
                                    bytes),
            S_OK);
  EXPECT_EQ(record.bioData, u"AAAAAAAAAAAA");
}

TEST(ReadPdfSignatureBioData, XmlInformationAlternativesAndCertificateReference) {
  const std::string xml =
      "<SIGNATURE_INFO><CERT><X><BIOENC_FILENAME> bio<b>enc</b>.cer </BIOENC_FILENAME></X>"
      "<CIPHERENC_FILENAME>cipher.cer</CIPHERENC_FILENAME></CERT>"
      "<CERTIFICATE_INFO>CN=Example</CERTIFICATE_INFO></SIGNATURE_INFO>";
  for (const std::string& key :
       {std::string("/OndrevikXMLInfo (") + xml + ")", std::string("/ADBE_Build (") + xml + ")",
        std::string("/SI_ARCHIVINFO (") + xml + ")"}) {
    SignatureFieldInfo record;
    std::vector<std::uint8_t> bytes;
    ReadPdfSignatureBioData(record, D(key + "/bPRO_sigBioData (00112233445566)"), bytes);
    EXPECT_EQ(record.xmlInfo, D(xml)) << key;
    // Without /bPRO_sigBioCertRef the XML names the certificate (all descendant text).
    EXPECT_EQ(record.bioCertFileName, u"bioenc.cer") << key;
    EXPECT_EQ(GetCertificateInfoFromXml(record), u"CN=Example");
  }
  SignatureFieldInfo record;
  GetBioCertificateReference(record, D("<SIGNATURE_INFO><CERT><CIPHERENC_FILENAME>c.cer"
                                       "</CIPHERENC_FILENAME></CERT></SIGNATURE_INFO>"));
  EXPECT_EQ(record.bioCertFileName, u"c.cer");
  record.bioCertFileName = u"kept";
  GetBioCertificateReference(record, u"<SIGNATURE_INFO/>");
  GetBioCertificateReference(record, u"not xml <");
  EXPECT_EQ(record.bioCertFileName, u"kept");
  EXPECT_TRUE(GetCertificateInfoFromXml(record).empty());
}

TEST(IsPluginSignature, MarkersWithCase) {
  struct Case {
    std::u16string xml, filter;
    bool plugin;
  } cases[] = {
      {u"<VERSION>KvFolvane Acrobat PlugIn 3</VERSION>", u"", true},
      {u"<VERSION>9.1</VERSION>", u"", true},
      {u"<PLUGIN_VER>pelvopdf</PLUGIN_VER>", u"", true},
      {u"<PLUGIN_VER>PelvoPDF</PLUGIN_VER>", u"", true},
      {u"<PLUGIN_VER>PELVOPDF</PLUGIN_VER>", u"", false},
      {u"", u"x.ondrevik.folvane", true},
      {u"", u"ondrevik.Folvane", false},
  };
  for (const Case& c : cases) {
    SignatureFieldInfo record;
    record.xmlInfo = c.xml;
    record.filter = c.filter;
    EXPECT_EQ(IsPluginSignature(record), c.plugin) << Utf16ToUtf8(c.xml + c.filter);
  }
}

TEST(VerifyPdfSignatureDictionary, MakerFilterGivesMinusNine) {
  for (const char* filter : {"ondrevik.folvane", "OnDrevik.FOLVANE"}) {
    for (const char* subFilter : {"adbe.pkcs7.detached", "anything"}) {
      SignatureFieldInfo record;
      bool valid = true;
      const std::string text = std::string("/Filter /") + filter + "\n/SubFilter /" + subFilter +
                               "\n/ByteRange [0 1 2 3]/Contents <3000>";
      EXPECT_EQ(VerifyPdfSignatureDictionary(record, "/nonexistent.pdf", D(text), valid),
                kMakerFilterSignature);
      EXPECT_FALSE(valid);
    }
  }
}

TEST(VerifyPdfSignatureDictionary, ReadsTheVerificationKeys) {
  SignatureFieldInfo record;
  bool valid = true;
  const std::string text =
      "/Filter /Adobe#20PPKLite\n/SubFilter /adbe.pkcs7.detached\n"
      "/ByteRange [0 10 20 30]/Contents <3000>/M (D:2024)/Location <Hamburg>"
      "/Reason (Because\\ I\\)/Name <Alice>/OndrevikXMLInfo (<A/>)/prop_SDVersion (11)";
  EXPECT_EQ(VerifyPdfSignatureDictionary(record, "/nonexistent.pdf", D(text), valid), E_FAIL);
  EXPECT_FALSE(valid);
  EXPECT_EQ(record.filter, u"Adobe PPKLite");
  EXPECT_EQ(record.location, u"Hamburg");  // angle brackets as the second choice
  EXPECT_EQ(record.name, u"Alice");
  EXPECT_EQ(record.reason, u"Because I");  // backslashes gone, nothing else
  EXPECT_EQ(record.signingTime, u"D:2024");
  EXPECT_EQ(record.xmlInfo, u"<A/>");
  EXPECT_EQ(record.sdVersion, u"10");  // not read by this reader
  EXPECT_EQ(record.contents, u"3000");

  SignatureFieldInfo empty;
  EXPECT_EQ(VerifyPdfSignatureDictionary(empty, "/x.pdf", u"", valid), E_FAIL);
  EXPECT_FALSE(valid);
}

TEST(VerifyPdfSignatureDictionary, LiteralStringsWithParenthesesReadWhole) {
  // Escaped (as most writers write them) or balanced (as PDF allows): the whole value.
  for (const char* text : {"/Reason (corpus \\(@signpdf\\)) /Name (Anna) /M (D:2024)",
                           "/Reason (corpus (@signpdf)) /Name (Anna) /M (D:2024)"}) {
    SignatureFieldInfo record;
    bool valid = false;
    VerifyPdfSignatureDictionary(record, "/x.pdf", D(text), valid);
    EXPECT_EQ(record.reason, u"corpus (@signpdf)") << text;
    EXPECT_EQ(record.name, u"Anna") << text;
    EXPECT_EQ(record.signingTime, u"D:2024") << text;
  }
}

TEST(VerifyPdfSignatureDictionary, ReasonEndingInParenthesisLosesIt) {
  SignatureFieldInfo record;
  bool valid = false;
  VerifyPdfSignatureDictionary(record, "/x.pdf", D("/Reason <Fixed (x)>"), valid);
  EXPECT_EQ(record.reason, u"Fixed (x");
  VerifyPdfSignatureDictionary(record, "/x.pdf", D("/Reason <)>"), valid);
  EXPECT_EQ(record.reason, u")");  // one character stays
}

// The declared texts decoded as a person reads them, beside the values as read (which stay as
// the reader takes them: they are compared and read further).
TEST(DeclaredTexts, DecodedAsPdfTextStrings) {
  struct Case {
    std::string entry;     // one key and its value, as the dictionary holds it
    std::u16string shown;  // what a person reads
  } cases[] = {
      {"/Name (Corpus Signer One \\(RSA 2048\\))", u"Corpus Signer One (RSA 2048)"},
      {"/Name (a\\nb\\rc\\td\\be\\ff\\\\g\\)h\\(i)", u"a\nb\rc\td\be\ff\\g)h(i"},
      // An unknown escape stands for its character; octal escapes of one to three digits.
      {"/Name (\\q\\7\\72\\0724)", u"q\a::4"},
      // A line continuation; an end of line inside the string reads as one line feed.
      {"/Name (one \\\r\ntwo\r\nthree\rfour)", u"one two\nthree\nfour"},
      // A hexadecimal string: white space between digits, a last odd digit followed by 0.
      {"/Name <41 62\n63\t4>", u"Abc@"},
      // UTF-16BE after its mark: raw, octal-escaped, hexadecimal; a pair of surrogates.
      {Bytes("/Name (\xFE\xFF\x00Z\x00o\x00\xEB\x00\\)\x00\\()"), u"Zo\u00EB)("},
      {"/Name (\\376\\377\\000Z\\000\\353)", u"Z\u00EB"},
      {"/Name <FEFFD83DDD8B0021>", u"\U0001F58B!"},
      // An unpaired surrogate is U+FFFD; a last odd byte is left out.
      {"/Name <FEFFD83D0041 00>", u"\uFFFDA"},
      // A language mark (ESC, code, ESC) is left out; a lone ESC stays.
      {"/Name <FEFF001B656E001B0041>", u"A"},
      {"/Name <FEFF0041001B0042>",
       u"A\x1B"
       u"B"},
      // UTF-8 after its mark, in either kind of string; a malformed sequence is U+FFFD.
      {"/Name (\\357\\273\\277Z\xC3\xBC)", u"Z\u00FC"},
      {"/Name <EFBBBF5AC3BCFF>", u"Z\u00FC\uFFFD"},
      // PDFDocEncoding: Latin-1 but for 18 to 1F and 7F to A0; 7F, 9F and AD have no character.
      {"/Name (\\030\\200\\215x\\216\\240\\374)", u"\u02D8\u2022\u201Cx\u201D\u20AC\u00FC"},
      {"/Name (\\177\\237\\255)", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SignatureFieldInfo record;
    ASSERT_EQ(ReadPdfSignatureDictionary(record, D(c.entry + " /M (D:2024)")), S_OK);
    EXPECT_EQ(record.shown.name, c.shown);
    EXPECT_EQ(record.shown.signingTime, u"D:2024");
  }
}

TEST(DeclaredTexts, EveryDeclaredKeyOfBothReadersAndTheValuesAsRead) {
  const std::string text =
      "/Reason (Checked \\(twice\\)) /Location <4BF66C6E> /ContactInfo (anna\\100example.org) "
      "/Name (Anna\\040Example) /M (D\\07220211127204103\\05301\\04700\\047)";
  SignatureFieldInfo verification;
  ASSERT_EQ(ReadPdfSignatureDictionary(verification, D(text)), S_OK);
  std::vector<std::uint8_t> bio;
  SignatureFieldInfo decryption;
  ReadPdfSignatureBioData(decryption, D(text), bio);
  for (const SignatureFieldInfo* record : {&verification, &decryption}) {
    EXPECT_EQ(record->shown.name, u"Anna Example");
    EXPECT_EQ(record->shown.reason, u"Checked (twice)");
    EXPECT_EQ(record->shown.location, u"K\u00F6ln");
    EXPECT_EQ(record->shown.contactInfo, u"anna@example.org");
    EXPECT_EQ(record->shown.signingTime, u"D:20211127204103+01'00'");
  }
  // The values as read keep the escapes (the reason loses its backslashes, as it always did).
  EXPECT_EQ(verification.name, u"Anna\\040Example");
  EXPECT_EQ(verification.signingTime, u"D\\07220211127204103\\05301\\04700\\047");
  EXPECT_EQ(verification.reason, u"Checked (twice)");
  EXPECT_EQ(verification.location, u"4BF66C6E");

  // A value that is no string is shown as the reader took it; a missing one is empty. A new
  // read forgets the texts of the last.
  ASSERT_EQ(ReadPdfSignatureDictionary(verification, D("/Name  (Bob /M (x")), S_OK);
  EXPECT_EQ(verification.shown.name, verification.name);
  EXPECT_TRUE(verification.shown.reason.empty());
  EXPECT_TRUE(verification.shown.contactInfo.empty());
  verification.Reset();
  EXPECT_TRUE(verification.shown.name.empty());
}

}  // namespace

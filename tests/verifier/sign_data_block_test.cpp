// The small readers of a sign-data block and of a SIGNATURE_INFO document, as tables.

#include "verifier/core/sign_data_block.h"

#include <gtest/gtest.h>

#include <numeric>

#include "verifier/core/signature_info.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i holds i + 1, so an expected value gives away its offset: a word read as 0x1E1D came from
// offset 28, where the bytes are 0x1D and 0x1E. Sizes up to 255 keep the values distinct and
// nonzero.
Bytes Block(std::size_t size) {
  Bytes block(size);
  std::iota(block.begin(), block.end(), std::uint8_t{1});
  return block;
}

// Both readers tell an empty block (-2) from one that is too short (-3). The sizes sit on either
// side of each limit: the prefix needs 9 bytes although its two words fill 8, the header words
// need 31.
TEST(SignDataBlock, PrefixAndHeaderWordsNeedTheirBytes) {
  struct Case {
    std::size_t size;
    int prefix, header;
  };
  for (const Case c :
       {Case{0, -2, -2}, Case{8, -3, -3}, Case{9, 1, -3}, Case{30, 1, -3}, Case{31, 1, 1}}) {
    SCOPED_TRACE(c.size);
    const Bytes block = Block(c.size);
    dokmora::SignDataPrefix prefix;
    dokmora::SignDataHeaderWords header;
    EXPECT_EQ(dokmora::ReadSignDataPrefix(block, &prefix), c.prefix);
    EXPECT_EQ(dokmora::ReadSignDataHeader(block, &header), c.header);
    if (c.size > 0) {
      // The size is judged before the output pointer: a short block still gives -3 with a null
      // output, and -4 appears only where the read would have succeeded.
      EXPECT_EQ(dokmora::ReadSignDataPrefix(block, nullptr), c.prefix == 1 ? -4 : c.prefix);
      EXPECT_EQ(dokmora::ReadSignDataHeader(block, nullptr), c.header == 1 ? -4 : c.header);
    }
  }
  // Little-endian words at their offsets: deviceType at 8, flags at 10, the payload's first
  // word at 28.
  Bytes block = Block(31);
  // The patched bytes start at offset 8, behind the prefix, so version and formatWord below still
  // show the counting pattern.
  block[8] = 0x65;
  block[9] = 0x00;
  block[10] = 0x04;
  block[11] = 0x02;
  dokmora::SignDataPrefix prefix;
  dokmora::SignDataHeaderWords header;
  ASSERT_EQ(dokmora::ReadSignDataPrefix(block, &prefix), 1);
  ASSERT_EQ(dokmora::ReadSignDataHeader(block, &header), 1);
  EXPECT_EQ(prefix.version, 0x04030201u);
  EXPECT_EQ(prefix.formatWord, 0x08070605u);
  EXPECT_EQ(header.deviceType, 0x65);
  EXPECT_EQ(header.flags, 0x0204);
  EXPECT_TRUE(header.encrypted());
  EXPECT_EQ(header.maxPressure, 0x1C1B);
  EXPECT_EQ(header.firstPayloadWord, 0x1E1D);
}

TEST(SignDataBlock, StripAndHexDecode) {
  struct Case {
    std::size_t size;
    int result;
    std::size_t out;
  };
  // The header taken off is 28 bytes long: 32 leaves 4 and 100 leaves 72. A block of 31 is refused
  // although it reaches past the header.
  for (const Case c : {Case{0, -62, 0}, Case{31, -63, 0}, Case{32, 1, 4}, Case{100, 1, 72}}) {
    SCOPED_TRACE(c.size);
    const Bytes block = Block(c.size);
    // Filled beforehand, so that a size of 0 after a failure proves the output was cleared and not
    // merely left alone.
    Bytes out{9, 9};
    EXPECT_EQ(dokmora::StripSignDataHeader(&block, &out), c.result);
    ASSERT_EQ(out.size(), c.out);
    if (c.out) {
      // Offset 28 holds 29, which shows that the cut is made at the front.
      EXPECT_EQ(out.front(), 29);
    }
  }
  Bytes out{9};
  EXPECT_EQ(dokmora::StripSignDataHeader(nullptr, &out), -61);
  EXPECT_TRUE(out.empty());
  const Bytes block = Block(40);
  EXPECT_EQ(dokmora::StripSignDataHeader(&block, nullptr), -64);

  // Hexadecimal text up to the first zero byte, any case.
  const std::string text = "0A0b0C0d" + std::string(32, 'F');
  Bytes hex(text.begin(), text.end());
  hex.push_back(0);
  // These digits lie behind the zero byte. Were they read, the 40 digits before it would give 21
  // bytes and not 20.
  hex.insert(hex.end(), {'1', '2'});
  ASSERT_EQ(dokmora::HexSignDataToBytes(&hex, &out), 1);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ((Bytes{out[0], out[1], out[2], out[3], out[19]}),
            (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0xFF}));
  EXPECT_EQ(dokmora::HexSignDataToBytes(nullptr, &out), -61);
  EXPECT_EQ(dokmora::HexSignDataToBytes(&hex, nullptr), -64);
  const Bytes shortHex(31, '0');
  EXPECT_EQ(dokmora::HexSignDataToBytes(&shortHex, &out), -63);
  // No text before the first zero byte is no data; text that decodes to nothing is -65.
  Bytes leadingZero(40, '0');
  // The buffer is 40 bytes long, so the -63 for short input does not come first. The result is the
  // same -64 as for a null output.
  leadingZero[0] = 0;
  out = {9};
  EXPECT_EQ(dokmora::HexSignDataToBytes(&leadingZero, &out), -64);
  EXPECT_TRUE(out.empty());
  Bytes oneDigit(40, 0);
  // A single digit makes no whole byte, so there is text but nothing decoded.
  oneDigit[0] = 'A';
  out = {9};
  EXPECT_EQ(dokmora::HexSignDataToBytes(&oneDigit, &out), -65);
  EXPECT_TRUE(out.empty());

  Bytes variant;
  EXPECT_EQ(dokmora::VariantToByteArray({}, variant), 0);
  EXPECT_EQ(dokmora::VariantToByteArray(block, variant), 1);
  EXPECT_EQ(variant, block);
  EXPECT_FALSE(dokmora::ByteArrayToSafeArray({}));
  EXPECT_EQ(dokmora::ByteArrayToSafeArray(block), block);
}

TEST(SignatureInfo, ReadsTheChildrenThatArePresent) {
  dokmora::SignatureInfoTexts texts;
  // The presets separate a missing element, which leaves its text alone, from an empty one such as
  // MACHINE, which overwrites it with nothing.
  texts.padModel = u"preset model";
  texts.machine = u"preset machine";
  const char16_t* xml =
      u"<?xml version='1.0'?><SIGNATURE_INFO><SIGN_TIME> 2024-03-01 10:15 </SIGN_TIME>"
      u"<VERSION>4.<b>2</b></VERSION><USERID>J\u00FCrgen</USERID><PADID>P-1</PADID>"
      u"<MACHINE/></SIGNATURE_INFO>";
  EXPECT_EQ(dokmora::ParseSignatureInfo(xml, texts), S_OK);
  // The blanks around the time in the XML are trimmed.
  EXPECT_EQ(texts.timestamp, u"2024-03-01 10:15");
  EXPECT_EQ(texts.version, u"4.2") << "all descendant text";
  EXPECT_EQ(texts.user, u"J\u00FCrgen");
  EXPECT_EQ(texts.padId, u"P-1");
  EXPECT_EQ(texts.padModel, u"preset model") << "missing: unchanged";
  EXPECT_EQ(texts.machine, u"") << "present and empty";

  // No text, a root that is never closed, and a SIGNATURE_INFO that is not the root element.
  const char16_t* unchanged[] = {
      u"", u"<SIGNATURE_INFO><USERID>x</USERID>",
      u"<ROOT><SIGNATURE_INFO><USERID>x</USERID></SIGNATURE_INFO></ROOT>"};
  for (const char16_t* text : unchanged) {
    dokmora::SignatureInfoTexts same;
    same.user = u"kept";
    // S_FALSE counts as success for FAILED, so it needs its own comparison. The parser may run
    // twice here, and neither call may touch the preset user.
    EXPECT_TRUE(FAILED(dokmora::ParseSignatureInfo(text, same)) ||
                dokmora::ParseSignatureInfo(text, same) == S_FALSE);
    EXPECT_EQ(same.user, u"kept");
  }
}

TEST(SignatureInfo, WithSignDataDecodesUtf8AndBase64) {
  const std::string utf8 =
      "\xEF\xBB\xBF<SIGNATURE_INFO><USERID>J\xC3\xBCrgen Wei\xC3\x9F</USERID>"
      "<DOCHASH>AB12</DOCHASH><SIGN_DATA>AQID\r\nBA==</SIGN_DATA></SIGNATURE_INFO>";
  Bytes xml(utf8.begin(), utf8.end());
  xml.push_back(0);
  xml.push_back('x');  // after the terminating zero: not read
  Bytes data;
  std::string hash;
  dokmora::SignatureInfoTexts texts;
  EXPECT_EQ(dokmora::ParseSignatureInfoWithSignData(xml, data, hash, texts), S_OK);
  EXPECT_EQ(texts.user, u"J\u00FCrgen Wei\u00DF");
  // The hash is handed on as its text, while SIGN_DATA is decoded.
  EXPECT_EQ(hash, "AB12");
  // AQID gives 1, 2, 3 and BA== gives 4; the line break between them is skipped.
  EXPECT_EQ(data, (Bytes{1, 2, 3, 4}));

  // UTF-16 with its byte-order mark.
  const std::u16string wide = u"<SIGNATURE_INFO><PADID>\u00C4</PADID></SIGNATURE_INFO>";
  Bytes utf16{0xFF, 0xFE};
  // Low byte first, as the mark FF FE announces. Each ASCII character brings a zero high byte, so
  // the encoding has to be known before a zero can be taken for the end: a bytewise search would
  // stop right after the first "<".
  for (char16_t c : wide) {
    utf16.push_back(static_cast<std::uint8_t>(c & 0xFF));
    utf16.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  EXPECT_EQ(dokmora::ParseSignatureInfoWithSignData(utf16, data, hash, texts), S_OK);
  EXPECT_EQ(texts.padId, u"\u00C4");

  // SIGN_DATA that is no Base64: the failure is the result, and the caller's bytes stay.
  const std::string broken = "<SIGNATURE_INFO><SIGN_DATA>not*base64</SIGN_DATA></SIGNATURE_INFO>";
  // A marker value: neither cleared nor partly decoded bytes could pass for it afterwards.
  data = {7};
  EXPECT_EQ(dokmora::ParseSignatureInfoWithSignData(Bytes(broken.begin(), broken.end()), data, hash,
                                                    texts),
            E_FAIL);
  EXPECT_EQ(data, Bytes{7});
}

}  // namespace

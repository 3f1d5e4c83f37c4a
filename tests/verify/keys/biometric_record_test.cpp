// The readers of decrypted biometric records and of the XML information, on records written
// out by hand here, byte for byte.

#include "verify/keys/biometric_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/keys/pad_hardware_type.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A sign-data header: version 10, device type `device`, flags `flags`, then `payload`.
std::string Header(std::uint16_t device, std::uint16_t flags, std::string_view payload = "PAY") {
  std::string h = {10, 0, 0, 0, 1, 0, 0, 0};
  h += static_cast<char>(device & 0xFF);
  h += static_cast<char>(device >> 8);
  h += static_cast<char>(flags & 0xFF);
  h += static_cast<char>(flags >> 8);
  h += std::string(16, '\x01');
  return h + std::string(payload);
}

TEST(BiometricRecordTags, ReadsEveryTargetAndTheRawSignData) {
  const std::string signData = Header(121, 0x0204, std::string("\0<\xff</SIGN", 10));
  std::vector<std::uint8_t> block = Bytes(
      "<REC><PADSERIALNUMBER>88</PADSERIALNUMBER><padid>4711</padid><padmodel>Ruvo</padmodel>"
      "<docHash>AA</docHash><hash>bbcc</hash><docAlgorithm>SHA-1</docAlgorithm>"
      "<contentLength>1234</contentLength><machine>desk-7</machine><SIGN_DATA>" +
      signData + "</SIGN_DATA>");
  // Blowfish deciphering leaves zero bytes after the record's end.
  block.insert(block.end(), 5, 0);
  BiometricRecordTags tags;
  tags.padModel = u"preset";
  tags.hashAlgorithm = u"stale";
  ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  EXPECT_EQ(tags.padSerial, u"4711");  // <padid> comes after <PADSERIALNUMBER>
  EXPECT_EQ(tags.padModel, u"Ruvo");
  EXPECT_EQ(tags.documentHash, u"bbcc");  // <hash> wins over <docHash>
  EXPECT_EQ(tags.hashAlgorithm, u"SHA-1");
  EXPECT_EQ(tags.signedLength, u"1234");
  EXPECT_EQ(tags.machine, u"desk-7");
  EXPECT_EQ(tags.deviceType, 121u);
  // The sign data end at their closing tag; the header's 0x0004 flag is cleared.
  std::string expected = signData;
  expected[10] = 0x00;
  expected[11] = 0x02;
  EXPECT_EQ(block, Bytes(expected));
}

TEST(BiometricRecordTags, TheMakersTagsAndTheirChanges) {
  struct Case {
    std::string record;
    std::u16string algorithm, length;
  };
  const Case cases[] = {
      {"<DOC-HASH ALGO>SHA256<DOC-HASH RANGE>0 123456<SIGN_DATA>x</SIGN_DATA>", u"SHA-256",
       u"123456"},
      {"<algorithm>SHA256<DOC-HASH FILELENGTH>0  99<SIGN_DATA>x</SIGN_DATA>", u"SHA256", u"99"},
      // A range that does not start at 0 is no length: its digits are not run together.
      {"<DOC-HASH RANGE>10 20<SIGN_DATA>x</SIGN_DATA>", u"", u"10 20"},
      {"<DOC-HASH RANGE>1000 200<SIGN_DATA>x</SIGN_DATA>", u"", u"1000 200"},
      {"<DOC-HASH FILELENGTH>3050<SIGN_DATA>x</SIGN_DATA>", u"", u"3050"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::vector<std::uint8_t> block = Bytes(c.record);
    BiometricRecordTags tags;
    ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
    EXPECT_EQ(tags.hashAlgorithm, c.algorithm);
    EXPECT_EQ(tags.signedLength, c.length);
    EXPECT_EQ(block, Bytes("x"));
  }
  EXPECT_EQ(ParseSignedLength(u"123456"), 123456u);
  EXPECT_EQ(ParseSignedLength(u" 42 "), 42u);
  for (std::u16string_view text : {u"10 20", u"", u"12abc", u"-5", u"4294967296", u"0x10"}) {
    EXPECT_EQ(ParseSignedLength(text), 0u);
  }
}

TEST(BiometricRecordTags, Base64SignDataAsThePadWritesIt) {
  // "ABCDEFGHIJKLM" in Base64, broken by "&#xD;" line ends, one '+' written as a blank.
  std::vector<std::uint8_t> block =
      Bytes("<padid>7<biometric>QUJDREVG&#xD;\nR0hJSktM&#xD;\nTQ==</biometric>");
  BiometricRecordTags tags;
  ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  EXPECT_EQ(block, Bytes("ABCDEFGHIJKLM"));
  EXPECT_EQ(tags.deviceType, static_cast<std::uint32_t>('I' | 'J' << 8));

  block = Bytes("<biometric>+/8A</biometric>");
  std::vector<std::uint8_t> spaced = Bytes("<biometric> /8A</biometric>");
  ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  ASSERT_EQ(FindBiometricRecordTags(spaced, tags), S_OK);
  EXPECT_EQ(block, (std::vector<std::uint8_t>{0xFB, 0xFF, 0x00}));
  EXPECT_EQ(spaced, block);

  // Text that is no Base64 leaves the block as it was, read as sign data all the same (its
  // byte 10, '>', loses the header flag 0x0004).
  const std::vector<std::uint8_t> bad = Bytes("<biometric>**not base64**</biometric>");
  block = bad;
  ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  std::vector<std::uint8_t> expected = bad;
  expected[10] = ':';
  EXPECT_EQ(block, expected);
}

TEST(BiometricRecordTags, SignDataWithoutBytesOrClosingTagFail) {
  for (std::string_view record :
       {std::string_view("<padid>1<SIGN_DATA></SIGN_DATA>"),  // 23 bytes at the end
        std::string_view("<SIGN_DATA>data without its end"),
        std::string_view("</SIGN_DATA><SIGN_DATA>x"), std::string_view("<biometric>QUJD"),
        std::string_view("<biometric></biometric>")}) {
    SCOPED_TRACE(std::string(record));
    std::vector<std::uint8_t> block = Bytes(record);
    BiometricRecordTags tags;
    EXPECT_EQ(FindBiometricRecordTags(block, tags), E_FAIL);
  }
  // A tag at the very end of a block is not found; neither data tag means the block is the data.
  std::vector<std::uint8_t> block = Bytes("0123456789AB<padid>");
  BiometricRecordTags tags;
  tags.padSerial = u"0";
  ASSERT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  EXPECT_EQ(tags.padSerial, u"0");
  EXPECT_EQ(tags.deviceType, static_cast<std::uint32_t>('8' | '9' << 8));
  // An empty block reads nothing, but the hash outputs are emptied.
  block.clear();
  tags.documentHash = u"old";
  EXPECT_EQ(FindBiometricRecordTags(block, tags), S_OK);
  EXPECT_TRUE(tags.documentHash.empty());
}

TEST(RecordXmlInfo, UserRules) {
  struct Case {
    std::u16string_view xml;
    std::u16string_view user;
  };
  const Case found[] = {
      {u"<A><USERID>anna</USERID><userId>x</userId>", u"anna"},
      {u"<userId>bert k.</userId>", u"bert k."},
      {u"<SIGN_INHABER_NAME>carl<", u"carl"},
      {u"x;userId&gt;dora&lt;/userId&gt;<y>", u"dora"},
      {u"userId=\"emil\"<", u"emil\""},
      {u"<v userId", u""},
  };
  for (const Case& c : found) {
    std::u16string user = u"old";
    EXPECT_EQ(GetRecordUserId(c.xml, user), S_OK);
    EXPECT_EQ(user, c.user);
  }
  std::u16string user = u"old";
  EXPECT_EQ(GetRecordUserId(u"<NAME>x</NAME>", user), E_FAIL);
  EXPECT_EQ(GetRecordUserId(u"", user), E_FAIL);
  EXPECT_EQ(user, u"old");
}

TEST(RecordXmlInfo, VersionEncodingAndMachine) {
  std::u16string version = u"old";
  GetRecordVersion(u"<x><Version>8.1.2</VERSION>", version);
  EXPECT_EQ(version, u"8.1.2");
  GetRecordVersion(u"</VERSION><VERSION>", version);
  EXPECT_EQ(version, u"");

  std::u16string encoding = u"keep";
  GetRecordEncoding(u"<?xml version='1.0' encoding='UTF-8'?><a/>", encoding);
  EXPECT_EQ(encoding, u"keep");  // single quotes are not read
  GetRecordEncoding(u"<?xml version=\"1.0\" encoding = \" utf-16 \"?>", encoding);
  EXPECT_EQ(encoding, u"UTF-16");
  GetRecordEncoding(u"<a encoding=\"x\"/>", encoding);
  EXPECT_EQ(encoding, u"UTF-16");

  std::u16string machine = u"old";
  EXPECT_EQ(GetRecordMachine(u"<MACHINE>pc1</MACHINE>", machine), S_OK);
  EXPECT_EQ(machine, u"pc1");
  EXPECT_EQ(GetRecordMachine(u"<machine>pc2</machine>", machine), S_OK);
  EXPECT_EQ(machine, u"pc2");
  EXPECT_EQ(GetRecordMachine(u"&lt;machine&gt;pc3&lt;/machine&gt;", machine), S_OK);
  EXPECT_EQ(machine, u"pc3");
  EXPECT_EQ(GetRecordMachine(u"machine=\"pc4\"<", machine), S_OK);
  EXPECT_EQ(machine, u"pc4\"");
  EXPECT_EQ(GetRecordMachine(u"<PC>x</PC>", machine), E_FAIL);
  EXPECT_EQ(machine, u"pc4\"");
}

TEST(PadHardwareType, NamesByTheTable) {
  EXPECT_EQ(PadHardwareTypeName(123), u"ondrevik Ruvo Pad");
  EXPECT_EQ(PadHardwareTypeName(20), u"Tablet PC");
  EXPECT_EQ(PadHardwareTypeName(57), u"SigGemColor 57c");
  EXPECT_EQ(PadHardwareTypeName(132), u"ondrevik Vindel Pad");
  EXPECT_EQ(PadHardwareTypeName(99), u"HW-Type: 99");
  EXPECT_EQ(PadHardwareTypeName(0), u"HW-Type: 0");
  EXPECT_EQ(PadHardwareTypeName(0xFFFFFFFFu), u"HW-Type: -1");
  EXPECT_TRUE(IsKnownPadHardwareType(58));
  EXPECT_FALSE(IsKnownPadHardwareType(7));
}

}  // namespace

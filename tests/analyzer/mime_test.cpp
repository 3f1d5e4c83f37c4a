// The MIME encoded-word decoder and its two codecs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyzer/core/mime_encoded_word.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MimeEncodedWord, DecodesOneWordOfAHeaderLine) {
  struct Case {
    const char* what;
    std::string line;
    std::string decoded;
  } cases[] = {
      {"Q word", "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=",
       "Subject: Gr\xFC\xDF"
       "e"},
      {"B word", "=?utf-8?B?QUJD?=", "ABC"},
      {"text after the word stays", "To: =?utf-8?b?QUJD?= <a@b.c>", "To: ABC <a@b.c>"},
      {"markers in any case", "=?utf-8?q?a_b=3Dc?=", "a b=c"},
      {"Q underscore is a blank", "=?utf-8?Q?x_y_z?=", "x y z"},
      {"Q text starting with =", "=?iso-8859-1?Q?=E4rger?= x", "\xE4rger x"},
      {"leading blanks and CR LF", "   =?utf-8?B?QUJD?=\r\n", "ABC"},
      {"a tab is not a blank", "\t=?utf-8?B?QUJD?=", "\tABC"},
      {"blanks before a tab go", "  \t =?utf-8?B?QUJD?=", "\t ABC"},
      {"Q text ending in Q", "=?utf-8?Q?Das_FAQ?= mehr", "Das FAQ mehr"},
      {"Q text starting with = and ending in q", "=?utf-8?q?=E4q?= x", "\xE4q x"},
      {"no word", "Subject: plain", "Subject: plain"},
      {"neither Q nor B", "Subject: =?utf-8?X?abcd?=", "Subject: =?utf-8?X?abcd?="},
      {"fewer than four characters", "=?utf-8?Q?abc?=", "=?utf-8?Q?abc?="},
      {"no end marker", "=?utf-8?B?QUJDRA", "ABCD"},
      {"CR LF only", "\r\n", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mime::DecodeEncodedWord(c.line), c.decoded) << c.what;
}

TEST(MimeBase64, EncodesWithLineBreaksAfter76Characters) {
  mime::Base64Codec codec;
  EXPECT_EQ(codec.Encode(Bytes{}), "");
  EXPECT_EQ(codec.Encode(Bytes{'M'}), "TQ==");
  EXPECT_EQ(codec.Encode(Bytes{'M', 'a'}), "TWE=");
  // 57 bytes are exactly 76 characters: the break follows the last one too.
  const std::string line57 = codec.Encode(Bytes(57, 0));
  EXPECT_EQ(line57, std::string(76, 'A') + "\r\n");
  const std::string two = codec.Encode(Bytes(60, 0));
  EXPECT_EQ(two, std::string(76, 'A') + "\r\n" + "AAAA");
}

TEST(MimeBase64, DecodesUpToPaddingAndFlagsStrayCharacters) {
  struct Case {
    std::string text;
    Bytes bytes;
    int error;
  } cases[] = {
      {"QUJD", {'A', 'B', 'C'}, 0},
      {"QUI=", {'A', 'B'}, 0},
      {"QQ==garbage", {'A'}, 0},  // everything after '=' is ignored
      {"QU\r\nJD", {'A', 'B', 'C'}, 0},
      {"QU JD", {'A', 'B', 'C'}, 1},  // a skipped blank sets the flag
      {"QUJDR", {'A', 'B', 'C'}, 0},  // a single leftover character gives nothing
      {"", {}, 0},
  };
  for (const auto& c : cases) {
    mime::Base64Codec codec;
    EXPECT_EQ(codec.Decode(c.text), c.bytes) << c.text;
    EXPECT_EQ(codec.Error(), c.error) << c.text;
  }
}

TEST(MimeQuotedPrintable, DecodesEscapesAndSoftBreaks) {
  struct Case {
    std::string text;
    std::string decoded;
    int error;
  } cases[] = {
      {"Gr=FC=DFe",
       "Gr\xFC\xDF"
       "e",
       0},
      {"long=\r\nline", "longline", 0},
      {"=3d", "3d", 1},      // lower-case digits: flagged, read as they are
      {"a=G1b", "aG1b", 1},  // not a digit either
      {"end=4", "end", 1},   // fewer than two characters after '=': decoding stops
      {"end=", "end", 1},
      {"a_b", "a_b", 0},  // '_' is only a blank in encoded words
  };
  for (const auto& c : cases) {
    mime::QuotedPrintableCodec codec;
    EXPECT_EQ(codec.Decode(c.text), c.decoded) << c.text;
    EXPECT_EQ(codec.Error(), c.error) << c.text;
  }
}

TEST(MimeQuotedPrintable, EncodesWithSoftBreaks) {
  mime::QuotedPrintableCodec codec;
  EXPECT_EQ(codec.Encode("\x09"), "=09");
  EXPECT_EQ(codec.Encode("a=b\xFF~"), "a=3Db=FF=7E");
  EXPECT_EQ(codec.Encode("line\r\nnext"), "line\r\nnext");
  // 72 literals then a break before the 73rd byte; a line feed restarts the count.
  EXPECT_EQ(codec.Encode(std::string(73, 'x')), std::string(72, 'x') + "=\r\nx");
  // Escapes count 2: 36 of them reach 72.
  std::string escapes;
  for (int i = 0; i < 36; ++i) escapes += "=00";
  EXPECT_EQ(codec.Encode(std::string(37, '\0')), escapes + "=\r\n=00");
  // Every byte escaped: the text grows to three times its size and more, and still decodes.
  const std::string all(1000, '\x80');
  const std::string encoded = codec.Encode(all);
  mime::QuotedPrintableCodec decoder;
  EXPECT_EQ(decoder.Decode(encoded), all);
  EXPECT_EQ(decoder.Error(), 0);
}

TEST(MimeSearch, FindsWithoutCase) {
  EXPECT_EQ(mime::FindNoCase("abc?q?def", "?Q?"), 3u);
  EXPECT_EQ(mime::FindNoCase("abc", "?B?"), std::string_view::npos);
  EXPECT_EQ(mime::FindNoCase("", "x"), std::string_view::npos);
}

}  // namespace

// Whether a content stream shows anything, as every reader would take it: a table of streams
// with what each is known to draw (or that readers take its bytes apart differently).

#include "verify/drawing/content_stream_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: a stream and the exact set of flags the scan must return for it.
struct Case {
  const char* what;
  // A std::string, since one row holds a NUL byte. As a plain C string that row would be cut to
  // "q", which is unclear anyway for want of its Q, and would no longer test the NUL.
  std::string content;
  // kDraws flags joined by |, or 0 when nothing is drawn. It is compared whole, so a flag too many
  // fails a row just as a missing one does.
  std::uint32_t drawing;
};

// Rows with several operators also fix how the scan carries on. The render mode is saved and
// restored with q and Q but outlives ET: after "q BT 3 Tr ET Q" text counts as visible, while
// after "BT 3 Tr ET q" it is still invisible. What came before an inline image is kept, but the
// operators inside its samples add nothing. After an unclear mode such as "3.0 Tr", the text that
// follows is not reported either.
TEST(ContentStreamScan, WhatEachStreamDraws) {
  const Case cases[] = {
      // Nothing drawn: state, colour, paths ended unpainted, text state, marks.
      {"empty", "", 0},
      {"an empty text field's appearance", "/Tx BMC EMC", 0},
      {"state and colour",
       "q 1 0 0 1 10 10 cm 2 w 1 J 0 j 4 M [3 2] 0 d /RelativeColorimetric ri 1 i /G0 gs "
       "/CS0 CS /CS0 cs 0.5 SC 0.5 SCN /P0 scn 1 sc 0 G 0 g 1 0 0 RG 1 0 0 rg 0 0 0 1 K 0 0 0 1 k "
       "Q",
       0},
      {"a path ended by n, and a clip",
       "0 0 m 10 10 l 1 2 3 4 5 6 c 1 2 3 4 v 1 2 3 4 y h n "
       "0 0 10 10 re W n 0 0 5 5 re W* n",
       0},
      {"text positioned, nothing shown",
       "BT /F1 12 Tf 1 Tc 2 Tw 100 Tz 14 TL 0 Tr 3 Ts 10 10 Td 1 2 TD 1 0 0 1 5 5 Tm T* ET", 0},
      {"marked content and compatibility",
       "/OC /oc1 BDC /Span << /ActualText (x) >> BDC EMC EMC /P MP /P << /A [1 (2) <41>] >> DP "
       "BX EX",
       0},
      {"comments and odd spacing", "% a comment\r\nq\f\tQ % last", 0},

      // Painting.
      {"a filled box", "0 0 10 10 re f", kDrawsPaint},
      {"a stroke, as a pad's signature", "2 w 10 10 m 200 50 l S", kDrawsPaint},
      {"each painting operator", "s", kDrawsPaint},
      {"F", "F", kDrawsPaint},
      {"f*", "f*", kDrawsPaint},
      {"B", "B", kDrawsPaint},
      {"B*", "B*", kDrawsPaint},
      {"b", "b", kDrawsPaint},
      {"b*", "b*", kDrawsPaint},
      {"a shading", "/Sh0 sh", kDrawsPaint},
      {"paint in Separation /None", "/CS0 cs 1 scn 0 0 10 10 re f", kDrawsPaint},

      // Text, whatever its mode.
      {"text shown", "BT /F1 12 Tf (Amount: 9,000,000 EUR) Tj ET", kDrawsText},
      {"TJ", "BT [(A) -120 (B)] TJ ET", kDrawsText},
      {"'", "BT (A) ' ET", kDrawsText},
      {"\"", "BT 1 2 (A) \" ET", kDrawsText},
      {"render mode 3", "BT 3 Tr (9,000,000) Tj ET", kDrawsInvisibleText},
      {"render mode 7", "BT 7 Tr (9) Tj ET", kDrawsInvisibleText},
      {"mode 3 restored by Q", "q BT 3 Tr ET Q BT (9) Tj ET", kDrawsText},
      {"mode 3 kept through q", "BT 3 Tr ET q BT (9) Tj ET Q", kDrawsInvisibleText},
      {"both", "BT 3 Tr (9) Tj 0 Tr (1) Tj ET", kDrawsText | kDrawsInvisibleText},

      // Images and forms.
      {"a form or image by name", "/Im0 Do", kDrawsXObject},
      {"an inline image with EI in its samples",
       "q BI /W 60 /H 1 /BPC 8 /CS /G ID \nEI BT /F1 12 Tf (9,000,000) Tj ET %xx\nEI Q",
       kDrawsInlineImage},
      {"what stands before an inline image still counts", "0 0 1 1 re f BI /W 1 ID x EI",
       kDrawsPaint | kDrawsInlineImage},

      // Operators not known to draw nothing.
      {"glyph width d0", "10 0 d0", kDrawsUnknownOperator},
      {"glyph width d1", "10 0 0 0 1 1 d1", kDrawsUnknownOperator},
      {"an unknown operator", "1 2 foo", kDrawsUnknownOperator},
      {"an operator glued to its number", "0 0 10 10re n", kDrawsUnclear},
      {"a reference", "1 0 R", kDrawsUnknownOperator},

      // Taken apart differently, or not closed.
      {"q not restored", "q", kDrawsUnclear},
      {"Q without q", "Q", kDrawsUnclear},
      {"BT not ended", "BT", kDrawsUnclear},
      {"ET without BT", "ET", kDrawsUnclear},
      {"BT in BT", "BT BT ET ET", kDrawsUnclear},
      {"EMC without a mark", "EMC", kDrawsUnclear},
      {"BMC not ended", "/Tx BMC", kDrawsUnclear},
      {"EX without BX", "EX", kDrawsUnclear},
      {"an open string", "(abc", kDrawsUnclear},
      {"a string ending in a backslash", "(abc\\", kDrawsUnclear},
      {"an open array", "[1 2", kDrawsUnclear},
      {"an array closed as a dictionary", "[1 2>>", kDrawsUnclear},
      {"a stray >", "1 > 2", kDrawsUnclear},
      {"braces", "{ 1 }", kDrawsUnclear},
      {"a hex string with a letter", "<4G> Tj", kDrawsUnclear},
      {"a NUL", std::string("q\0Q", 3), kDrawsUnclear},
      {"two points", "1.2.3 w", kDrawsUnclear},
      {"a double sign", "--5 w", kDrawsUnclear},
      {"an exponent", "1e3 w", kDrawsUnclear},
      {"an operator inside an array", "[1 f] TJ", kDrawsUnclear},
      {"a mode that is no integer", "BT 3.0 Tr (9) Tj ET", kDrawsUnclear},
      {"a mode out of range", "BT 8 Tr ET", kDrawsUnclear},
      {"two operands to Tr", "BT 0 3 Tr ET", kDrawsUnclear},
      {"operands left at the end", "q Q 1 2", kDrawsUnclear},
      {"a stray ID", "ID", kDrawsUnclear},
      {"unclear bytes end the scan", "( 0 0 1 1 re f", kDrawsUnclear},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one failing row does not hide those after it; the label and
    // the stream tell which row it was.
    EXPECT_EQ(ScanContentStream(c.content), c.drawing) << c.what << ": " << c.content;
  }
}

// Nesting is bounded: deep arrays and saved states beyond what an appearance needs count as
// drawing, and a long stream of them is read in one pass without running out of memory.
TEST(ContentStreamScan, DeepNestingIsUnclear) {
  // One level too deep. TJ would add a text flag if the scan got that far, so the unclear flag
  // alone shows that it stopped at the arrays.
  EXPECT_EQ(ScanContentStream(std::string(33, '[') + std::string(33, ']') + " TJ"), kDrawsUnclear);
  // The deepest nesting accepted. The unknown operator "pop" stands after the arrays, so its flag
  // proves that all 32 levels were read and closed and the scan went on.
  EXPECT_EQ(ScanContentStream(std::string(32, '[') + std::string(32, ']') + " pop"),
            kDrawsUnknownOperator);
  std::string saves;
  // The space keeps each q an operator of its own; without it the letters would run together into
  // one long unknown word.
  for (int i = 0; i < 5000; ++i) saves += "q ";
  // No save is restored here, and 5000 is beyond the 4096 levels accepted below. The answer has to
  // be a plain unclear, however long the run.
  EXPECT_EQ(ScanContentStream(saves), kDrawsUnclear);
  std::string balanced;
  // The depth climbs to 4096 and comes back to zero, so each Q finds its q and nothing stays open
  // at the end.
  for (int i = 0; i < 4096; ++i) balanced += "q ";
  for (int i = 0; i < 4096; ++i) balanced += "Q ";
  // Zero needs both: 4096 saved states accepted, and every one of them restored. A lower bound on
  // the depth in the scan would turn this into unclear.
  EXPECT_EQ(ScanContentStream(balanced), 0u);
}

}  // namespace

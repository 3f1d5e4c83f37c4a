#include "glview/bitmap_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

#include "glview/core/glyph_bits.h"

// Qt's headers bring the GL declarations they need; ours come after them.
#include <GL/gl.h>

char16_t CharacterForCode(std::uint8_t code) {
  // 0x80 … 0x9F are where Windows-1252 differs from Latin-1; 0 marks an unused code.
  static constexpr std::array<char16_t, 32> kWindows1252 = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code >= 0x80 && code <= 0x9F) return kWindows1252[code - 0x80];
  return static_cast<char16_t>(code);
}

bool BuildBitmapFontLists(std::uint32_t base, std::uint32_t count) {
  if (base == 0 || count == 0) return false;
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const int ascent = metrics.ascent();
  const int height = ascent + metrics.descent();
  if (height <= 0) return false;

  // Only this function's errors decide its result.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }

  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);

  QImage image;
  for (std::uint32_t code = 0; code < count && code < 256; ++code) {
    const char16_t ch = CharacterForCode(static_cast<std::uint8_t>(code));
    const bool printable = ch >= 0x20 && ch != 0x7F;
    const QString text = printable ? QString(QChar(ch)) : QString();
    const int advance = printable ? metrics.horizontalAdvance(text) : 0;
    const int width = printable ? std::max(advance, metrics.boundingRect(text).right() + 1) : 0;

    std::vector<std::uint8_t> bits;
    if (width > 0) {
      if (image.width() < width || image.height() != height) {
        image = QImage(std::max(width, 64), height, QImage::Format_RGB32);
      }
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(0, ascent, text);
      painter.end();
      bits = PackGlyphBits(width, height,
                           [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; });
    }
    glNewList(base + code, GL_COMPILE);
    if (bits.empty()) {
      // A glyph without ink still moves the raster position; an empty bitmap is kept as one
      // blank pixel, since some drivers refuse to store a bitmap of no size in a list.
      static const GLubyte kBlank = 0;
      glBitmap(1, 1, 0.0f, 0.0f, static_cast<GLfloat>(advance), 0.0f, &kBlank);
    } else {
      glBitmap(width, height, 0.0f, static_cast<GLfloat>(metrics.descent()),
               static_cast<GLfloat>(advance), 0.0f, bits.data());
    }
    glEndList();
  }
  glPopClientAttrib();
  return glGetError() == GL_NO_ERROR;
}

#include "glview/opengl_wnd.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>
#include <string>
#include <utility>

#include "glview/bitmap_font.h"
#include "glview/core/font_range.h"

// Qt's headers bring the GL declarations they need; ours come after them.
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Set while one OpenGL window paints, so that a window asked to paint in the middle of it only
// draws its painter layer.
bool g_painting = false;

COpenGLWnd::MessageSink& Sink() {
  static COpenGLWnd::MessageSink sink;
  return sink;
}

class PaintingScope {
 public:
  PaintingScope() { g_painting = true; }
  ~PaintingScope() { g_painting = false; }
  PaintingScope(const PaintingScope&) = delete;
  PaintingScope& operator=(const PaintingScope&) = delete;
};

QSurfaceFormat SurfaceFormatFor(const PixelFormatDescriptor& format) {
  QSurfaceFormat surface;
  surface.setRenderableType(QSurfaceFormat::OpenGL);
  // Fixed-function GL: immediate mode, display lists, line stipple, bitmaps.
  surface.setVersion(2, 1);
  surface.setProfile(QSurfaceFormat::CompatibilityProfile);
  surface.setRedBufferSize(format.red_bits);
  surface.setGreenBufferSize(format.green_bits);
  surface.setBlueBufferSize(format.blue_bits);
  surface.setAlphaBufferSize(format.alpha_bits);
  surface.setDepthBufferSize(format.depth_bits);
  surface.setStencilBufferSize(format.stencil_bits);
  surface.setSwapBehavior((format.flags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                            : QSurfaceFormat::SingleBuffer);
  return surface;
}

}  // namespace

COpenGLWnd::COpenGLWnd(QWidget* parent) : QOpenGLWidget(parent) {
  setCursor(cursor_);
  // The window paints all of its area itself; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

COpenGLWnd::~COpenGLWnd() {
  if (context_ok_ && context() != nullptr) {
    makeCurrent();
    for (std::uint32_t& id : lists_) {
      if (id != 0) glDeleteLists(id, 1);
      id = 0;
    }
    // Views of one window share their lists, so the fonts would outlive this view otherwise.
    if (fonts_ready_) glDeleteLists(font_list_base_, kFontListCount);
    doneCurrent();
  }
}

void COpenGLWnd::SetMessageSink(MessageSink sink) {
  Sink() = std::move(sink);
}

void COpenGLWnd::ReportFailure(const QString& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  // Shown once the current event is done: a modal box in the middle of the context's set-up
  // would run paint events for this half-made window.
  QTimer::singleShot(
      0, this, [this, text] { QMessageBox::warning(window(), QString(), text, QMessageBox::Ok); });
}

bool COpenGLWnd::IsPainting() {
  return g_painting;
}

bool COpenGLWnd::event(QEvent* e) {
  // The surface format must be set before the context exists, and the options come from the
  // derived class, so it is chosen when the widget is polished for its first show.
  if (e->type() == QEvent::Polish && !format_set_) SetupPixelFormat();
  return QOpenGLWidget::event(e);
}

void COpenGLWnd::SetupPixelFormat() {
  PixelFormatOptions options;
  GetPixelFormatOptions(options.colour_mode, options.depth_mode, options.double_buffer);
  pixel_format_ = GrantedPixelFormat(RequestedPixelFormat(options));
  setFormat(SurfaceFormatFor(pixel_format_));
  format_set_ = true;
}

void COpenGLWnd::SetupLogicalPalette() {
  palette_ = BuildLogicalPalette(pixel_format_);
}

bool COpenGLWnd::CheckContext() {
  QOpenGLContext* ctx = context();
  if (ctx == nullptr || !ctx->isValid()) {
    ReportFailure(QStringLiteral("ChoosePixelFormat failed"));
    return false;
  }
  const QSurfaceFormat got = ctx->format();
  if (ctx->isOpenGLES() || !IsLegacyCapable(got.majorVersion(), got.minorVersion(),
                                            got.profile() == QSurfaceFormat::CoreProfile)) {
    ReportFailure(QStringLiteral("SetPixelFormat failed (no OpenGL compatible video mode)"));
    return false;
  }
  return true;
}

void COpenGLWnd::initializeGL() {
  // A context is made again when the widget moves to another top-level window; the lists of
  // the old one went with it.
  lists_.fill(0);
  list_compiling_ = false;
  fonts_ready_ = false;
  font_list_base_ = kInitialFontListBase;
  context_ok_ = CheckContext();
  context_checked_ = true;
  if (!context_ok_) return;
  if (!format_set_) SetupPixelFormat();
  SetupLogicalPalette();
  OnCreateGL();
  if (background_set_) ApplyBackground();
}

void COpenGLWnd::resizeGL(int width, int height) {
  if (!context_ok_) return;
  // A window made empty keeps its previous size and projection.
  if (width < 1 || height < 1) return;
  const qreal ratio = devicePixelRatioF();
  client_width_ = static_cast<int>(width * ratio);
  client_height_ = static_cast<int>(height * ratio);
  aspect_ = static_cast<double>(client_width_) / static_cast<double>(client_height_);
  OnSizeGL(client_width_, client_height_);
}

void COpenGLWnd::paintGL() {
  if (!context_ok_) return;
  if (!g_painting) {
    PaintingScope scope;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OnDrawGL();
  }
  PaintGDILayer();
}

void COpenGLWnd::paintEvent(QPaintEvent* e) {
  QOpenGLWidget::paintEvent(e);
  // A widget that is painted without ever getting a context could not create one.
  if (!context_checked_ && !isValid()) {
    context_checked_ = true;
    ReportFailure(QStringLiteral("ChoosePixelFormat failed"));
  }
}

void COpenGLWnd::PaintGDILayer() {
  // The painter draws with its own shaders and state; the fixed-function state of the scene is
  // kept around it, so the next frame starts from what OnCreateGL and OnSizeGL set.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  {
    QPainter painter(this);
    OnDrawGDI(painter);
  }
  QOpenGLContext* ctx = context();
  QOpenGLFunctions* f = ctx->functions();
  f->glUseProgram(0);
  f->glBindBuffer(GL_ARRAY_BUFFER, 0);
  f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (ctx->format().majorVersion() >= 3) ctx->extraFunctions()->glBindVertexArray(0);
  f->glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

bool COpenGLWnd::MakeCurrent() {
  QOpenGLContext* ctx = context();
  if (!context_ok_ || ctx == nullptr) return false;
  if (current_depth_ == 0) {
    made_current_ = QOpenGLContext::currentContext() != ctx;
    if (made_current_) makeCurrent();
  }
  ++current_depth_;
  return true;
}

void COpenGLWnd::ReleaseCurrent() {
  // Pairs nest, and only the outermost pair undoes a switch it made: releasing the context in
  // the middle of a paint, a resize or an outer pair would leave the rest without one.
  if (current_depth_ == 0) return;
  if (--current_depth_ == 0 && made_current_) {
    made_current_ = false;
    doneCurrent();
  }
}

void COpenGLWnd::SetBackgroundColor(COLORREF colour) {
  background_ = colour;
  background_set_ = true;
  if (MakeCurrent()) {
    ApplyBackground();
    ReleaseCurrent();
  }
  update();
}

void COpenGLWnd::ApplyBackground() {
  const RgbF c = ColorRefToRgbF(background_);
  glClearColor(c.red, c.green, c.blue, 1.0f);
}

void COpenGLWnd::SetCursorHandle(const QCursor* cursor) {
  if (cursor == nullptr) return;
  cursor_ = *cursor;
  setCursor(cursor_);
}

bool COpenGLWnd::CreateFontLists() {
  if (!MakeCurrent()) return false;
  const auto base =
      FindFreeListBase(font_list_base_, [](std::uint32_t id) { return glIsList(id) == GL_TRUE; });
  if (base) {
    font_list_base_ = *base;
    fonts_ready_ = BuildBitmapFontLists(font_list_base_, kFontListCount);
  } else {
    fonts_ready_ = false;
  }
  ReleaseCurrent();
  return fonts_ready_;
}

void COpenGLWnd::GLPrint(std::string_view text) {
  if (!fonts_ready_ || text.empty()) return;
  // Code 255 has no list of ours: base + 255 may be a list of someone else.
  std::string codes;
  codes.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) < kFontListCount) codes.push_back(c);
  }
  glPushAttrib(GL_LIST_BIT);
  glListBase(font_list_base_);
  glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
  glPopAttrib();
}

QString COpenGLWnd::GetGLInfo(int kind) {
  auto gl_string = [this](GLenum name) {
    if (!MakeCurrent()) return QString();
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    QString result = text ? QString::fromLatin1(text) : QString();
    ReleaseCurrent();
    return result;
  };
  switch (kind) {
    case 0:
      return gl_string(GL_VENDOR);
    case 1:
      return gl_string(GL_RENDERER);
    case 2:
      return gl_string(GL_VERSION);
    case 3: {
      const QString renderer = gl_string(GL_RENDERER);
      const std::uint32_t flags =
          pixel_format_.flags | GenericFlagsForRenderer(renderer.toStdString());
      return QString::fromStdString(AccelerationClass(flags));
    }
    case 4:
      return gl_string(GL_EXTENSIONS);
    default:
      return QStringLiteral("Not Available");
  }
}

bool COpenGLWnd::CopyToClipboard() {
  if (!context_ok_) return false;
  const QImage image = grabFramebuffer();
  if (image.isNull()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setImage(image);
  return true;
}

bool COpenGLWnd::BeginNewList() {
  if (list_compiling_) return false;
  for (std::uint32_t& slot : lists_) {
    if (slot != 0) continue;
    if (!MakeCurrent()) return false;
    slot = glGenLists(1);
    if (slot == 0) {
      ReleaseCurrent();
      return false;
    }
    list_compiling_ = true;
    current_for_list_ = true;
    glNewList(slot, GL_COMPILE);
    return true;
  }
  return false;
}

void COpenGLWnd::EndNewList() {
  if (!list_compiling_) return;
  glEndList();
  list_compiling_ = false;
  if (current_for_list_) {
    current_for_list_ = false;
    ReleaseCurrent();
  }
}

void COpenGLWnd::CallAllLists() {
  if (!MakeCurrent()) return;
  for (std::uint32_t id : lists_) {
    if (id != 0) glCallList(id);
  }
  ReleaseCurrent();
}

void COpenGLWnd::DeleteAllLists() {
  if (!MakeCurrent()) return;
  for (std::uint32_t& id : lists_) {
    if (id != 0) glDeleteLists(id, 1);
    id = 0;
  }
  ReleaseCurrent();
}

void COpenGLWnd::DrawWireBox(float x, float y, float z, float width, float height, float depth) {
  const float x2 = x + width, y2 = y + height, z2 = z + depth;
  glBegin(GL_LINE_LOOP);
  glVertex3f(x, y, z);
  glVertex3f(x2, y, z);
  glVertex3f(x2, y2, z);
  glVertex3f(x, y2, z);
  glVertex3f(x, y2, z2);
  glVertex3f(x2, y2, z2);
  glVertex3f(x2, y, z2);
  glVertex3f(x, y, z2);
  glEnd();
  glBegin(GL_LINES);
  glVertex3f(x, y, z);
  glVertex3f(x, y2, z);
  glVertex3f(x2, y, z);
  glVertex3f(x2, y, z2);
  glVertex3f(x2, y2, z);
  glVertex3f(x2, y2, z2);
  glVertex3f(x, y, z2);
  glVertex3f(x, y2, z2);
  glEnd();
}

void COpenGLWnd::SetViewportAndPerspective(int width, int height) {
  glViewport(0, 0, width, height);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40.0, aspect_, 0.1, 10.0);
  glTranslatef(0.0f, 0.0f, -4.0f);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void COpenGLWnd::OnCreateGL() {
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
}

void COpenGLWnd::OnSizeGL(int width, int height) {
  SetViewportAndPerspective(width, height);
}

void COpenGLWnd::OnDrawGL() {
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  glColor3f(1.0f, 0.0f, 0.0f);  // x
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(0.9f, 0.1f, 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glVertex3f(0.9f, -0.1f, 0.0f);
  glColor3f(0.0f, 1.0f, 0.0f);  // y
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0.1f, 0.9f, 0.0f);
  glVertex3f(0.0f, 1.0f, 0.0f);
  glVertex3f(-0.1f, 0.9f, 0.0f);
  glColor3f(0.0f, 0.0f, 1.0f);  // z
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0.0f, 0.1f, 0.9f);
  glVertex3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0.0f, -0.1f, 0.9f);
  glEnd();
}

void COpenGLWnd::OnDrawGDI(QPainter& /*painter*/) {}

void COpenGLWnd::GetPixelFormatOptions(int& colour_mode, int& depth_mode, int& double_buffer) {
  colour_mode = 2;
  depth_mode = 0;
  double_buffer = 1;
}

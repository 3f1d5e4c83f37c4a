#pragma once
// COpenGLWnd: a child widget that owns a legacy (compatibility-profile) OpenGL context and turns
// the widget's life into a few virtual drawing operations for the views derived from it:
//   OnCreateGL    once, with the context current, when the context exists (initializeGL);
//   OnSizeGL      on every usable resize (resizeGL);
//   OnDrawGL      between the clear and the end of the frame (paintGL);
//   OnDrawGDI     with a QPainter over the finished GL image, at the end of paintGL;
//   GetPixelFormatOptions  the colour depth, depth buffer and double buffering asked for.
// It also keeps up to 20 display-list slots and 255 bitmap-font lists for text.
//
// All calls belong to the user-interface thread.

#include <QCursor>
#include <QOpenGLWidget>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "glview/core/colorref.h"
#include "glview/core/pixel_format.h"

class QPainter;

class COpenGLWnd : public QOpenGLWidget {
  Q_OBJECT

 public:
  static constexpr int kDisplayListSlots = 20;
  static constexpr std::uint32_t kInitialFontListBase = 1000;

  explicit COpenGLWnd(QWidget* parent = nullptr);
  ~COpenGLWnd() override;

  // Where the window reports a context it cannot use ("ChoosePixelFormat failed", "SetPixelFormat
  // failed (no OpenGL compatible video mode)"). A message box by default; tests replace it.
  using MessageSink = std::function<void(const QString& text)>;
  static void SetMessageSink(MessageSink sink);

  // True once the widget has a context that runs legacy GL; without one, drawing does nothing.
  bool HasContext() const { return context_ok_; }

  // Makes this window's context current unless it already is; ReleaseCurrent undoes what the
  // matching MakeCurrent did (pairs nest). False when there is no context.
  bool MakeCurrent();
  void ReleaseCurrent();

  // The clear colour; kept and applied again whenever a context is (re)created.
  void SetBackgroundColor(COLORREF colour);
  COLORREF GetBackgroundColor() const { return background_; }

  // The cursor over the window; a null cursor is ignored.
  void SetCursorHandle(const QCursor* cursor);

  // width / height of the last usable resize (1.0 before), or what SetAspect stored.
  double GetAspect() const { return aspect_; }
  void SetAspect(double aspect) { aspect_ = aspect; }

  // Builds the 255 font lists for characters 0 … 254 at the first free range of list ids from
  // the current base; GLPrint draws only when this succeeded.
  bool CreateFontLists();
  void GLPrint(std::string_view text);
  std::uint32_t GetFontListBase() const { return font_list_base_; }
  bool FontsReady() const { return fonts_ready_; }

  // 0 vendor, 1 renderer, 2 version, 3 acceleration class, 4 extensions; "Not Available"
  // for any other kind.
  QString GetGLInfo(int kind);

  // The window's current image onto the clipboard; false when there is none.
  bool CopyToClipboard();

  // Display-list slots: compile into the first free slot, call or delete them all.
  bool BeginNewList();
  void EndNewList();
  void CallAllLists();
  void DeleteAllLists();
  const std::array<std::uint32_t, kDisplayListSlots>& DisplayLists() const { return lists_; }

  // The 12 edges of a box with the corner (x, y, z).
  static void DrawWireBox(float x, float y, float z, float width, float height, float depth);

  // The base projection: viewport, perspective of 40 degrees at the aspect, near 0.1, far 10,
  // the scene moved 4 back.
  void SetViewportAndPerspective(int width, int height);

  // The format the window asked for and its palette (empty unless the format needs one).
  const PixelFormatDescriptor& PixelFormat() const { return pixel_format_; }
  const std::vector<PaletteEntry>& LogicalPalette() const { return palette_; }

  // True while some OpenGL window of the process is inside its GL painting.
  static bool IsPainting();

 protected:
  virtual void OnCreateGL();
  virtual void OnSizeGL(int width, int height);
  virtual void OnDrawGL();
  virtual void OnDrawGDI(QPainter& painter);
  virtual void GetPixelFormatOptions(int& colour_mode, int& depth_mode, int& double_buffer);

  // The last usable size, as {0, 0, width, height}.
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }

  bool event(QEvent* e) override;
  void initializeGL() final;
  void resizeGL(int width, int height) final;
  void paintGL() final;
  void paintEvent(QPaintEvent* e) override;

 private:
  // Asks the derived class for its options and sets the surface format before the context
  // is created.
  void SetupPixelFormat();
  void SetupLogicalPalette();
  // Checks what the context turned out to be; false (after reporting) when it cannot run
  // legacy GL.
  bool CheckContext();
  void ApplyBackground();
  void PaintGDILayer();
  void ReportFailure(const QString& text);

  QCursor cursor_{Qt::ArrowCursor};
  PixelFormatDescriptor pixel_format_;
  std::vector<PaletteEntry> palette_;
  int client_width_ = 0;
  int client_height_ = 0;
  double aspect_ = 1.0;
  std::array<std::uint32_t, kDisplayListSlots> lists_{};
  bool list_compiling_ = false;
  bool made_current_ = false;  // the outermost MakeCurrent switched the context
  int current_depth_ = 0;
  bool current_for_list_ = false;
  std::uint32_t font_list_base_ = kInitialFontListBase;
  bool fonts_ready_ = false;
  bool format_set_ = false;
  bool context_ok_ = false;
  bool context_checked_ = false;
  COLORREF background_ = 0;
  bool background_set_ = false;
};

/*
 * Draws a series of points as dots or coloured segments inside a wire cube that the mouse turns.
 * Creating the context builds the fonts and then the axes list; SetPoints stores the caller's
 * pointers and fits ranges_; a paint applies the rotation, calls the axes list and rebuilds the
 * vertex arrays. Ranges are fitted only on request, while the owner's scaling is read again for
 * each coloured frame.
 */
#include "glview/scatter_graph.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

// Qt's headers bring the GL declarations they need; ours come after them.
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Segments per glDrawArrays call, so a vertex count always fits a GLsizei.
constexpr std::size_t kSegmentsPerBatch = std::size_t{1} << 20;

}  // namespace

CGLScatterGraph::CGLScatterGraph(int signature_index, IGLViewOwner* owner, QWidget* parent)
    : CGLMouseRotate(parent), owner_(owner), signature_index_(signature_index) {}

CGLScatterGraph::~CGLScatterGraph() {
  if (HasContext() && context() != nullptr) {
    // Deleting a list needs its context current, and the context still exists here because the
    // base destructors run after this body.
    makeCurrent();
    axes_.Delete();
    doneCurrent();
  }
}

std::int32_t CGLScatterGraph::SideMaxPressure() const {
  if (owner_ == nullptr) return 0;
  if (signature_index_ == 1 || signature_index_ == 2) {
    return owner_->GetSideMaxPressure(signature_index_);
  }
  return 0;
}

void CGLScatterGraph::SetPoints(std::int32_t count, COLORREF colour, const Point3f* points,
                                float* scale, const COLORREF* point_colours) {
  // The records describe the previous points; the next coloured frame fills them again.
  records_.clear();
  data_.count = std::max(count, 0);
  data_.colour = colour;
  data_.points = points;
  data_.point_colours = point_colours;
  if (points != nullptr) {
    // Reads data_, so the fields above must be set first.
    ComputeRange(scale);
  } else if (scale != nullptr) {
    *scale = 0.0f;
  }
  update();
}

// Uses the side maximum and reference_ as they are now; a later SetReferenceSize does not refit
// the ranges.
void CGLScatterGraph::ComputeRange(float* scale, const std::int32_t* mask) {
  const float s = ComputeScatterRange(ranges_, data_, mask, SideMaxPressure(), reference_);
  if (scale != nullptr) *scale = s;
}

void CGLScatterGraph::SetPointSize(float size) {
  // The isfinite test also turns away NaN, which the comparison alone would let through.
  if (!std::isfinite(size) || size <= 0.0f) return;
  point_size_ = size;
  update();
}

void CGLScatterGraph::SetReferenceSize(std::int32_t width, std::int32_t height) {
  reference_.width = width;
  reference_.height = height;
}

void CGLScatterGraph::SetProjection(std::int32_t perspective) {
  perspective_ = perspective;
  // Without a context the choice is only stored, and OnSizeGL applies it later.
  if (!MakeCurrent()) return;
  // Expects modelview mode on entry: the pop below runs in that mode, so both must act on the same
  // stack.
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (perspective_) {
    gluPerspective(25.0, GetAspect(), 1.0, 15.0);
  } else {
    // The box reaches further left and down than right and up, which leaves room for the
    // axes' ends and labels.
    glOrtho(-1.0, 0.75, -1.0, 0.75, 2.0, 10.0);
  }
  // Puts the cube's centre 4 in front of the eye. Unrotated, its faces at z 0.5 and -0.5 lie 3.5
  // and 4.5 away, inside both depth ranges above.
  glTranslatef(0.0f, 0.0f, -4.0f);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  ReleaseCurrent();
}

void CGLScatterGraph::OnCreateGL() {
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  // Fonts come before the axes: GLPrint does nothing until they are ready, and the compiled list
  // would lack its labels.
  CreateFontLists();
  CompileAxes();
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CGLScatterGraph::CompileAxes() {
  // A fresh context: an id of an earlier one means nothing here.
  axes_.Clear();
  axes_.Begin(false);
  glColor3f(0.7f, 0.7f, 0.7f);

  // Solid axes through the corner (-0.5, -0.5, 0.5), 0.1 beyond the cube at both ends.
  glBegin(GL_LINES);
  glVertex3f(-0.6f, -0.5f, 0.5f);
  glVertex3f(0.6f, -0.5f, 0.5f);
  glVertex3f(-0.5f, -0.6f, 0.5f);
  glVertex3f(-0.5f, 0.6f, 0.5f);
  glVertex3f(-0.5f, -0.5f, 0.6f);
  glVertex3f(-0.5f, -0.5f, -0.6f);
  glEnd();

  // The other nine edges dashed.
  glLineStipple(2, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  // Four calls draw two edges each and the last draws one: 4 * 2 + 1 = 9. Within a strip the dash
  // pattern runs on round the corner.
  auto strip = [](std::initializer_list<std::array<float, 3>> corners) {
    glBegin(GL_LINE_STRIP);
    for (const auto& c : corners) glVertex3f(c[0], c[1], c[2]);
    glEnd();
  };
  strip({{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}});
  strip({{0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}});
  strip({{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
  strip({{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}});
  strip({{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}});
  // Left on, the stipple would also dash the data segments, which are drawn after this list.
  glDisable(GL_LINE_STIPPLE);

  // Labels just beyond the axes' ends.
  glRasterPos3f(0.63f, -0.5f, 0.5f);
  GLPrint("X");
  // The raster position is transformed when the list is called, so labels follow the rotation
  // while their bitmaps stay upright.
  glRasterPos3f(-0.5f, 0.63f, 0.5f);
  GLPrint("Y");
  glRasterPos3f(-0.5f, -0.5f, -0.63f);
  GLPrint("Z");
  axes_.End();
}

void CGLScatterGraph::OnSizeGL(int width, int height) {
  glViewport(0, 0, width, height);
  // resizeGL stores the new aspect before it calls OnSizeGL, so the perspective gets the new
  // proportions.
  SetProjection(perspective_);
}

void CGLScatterGraph::OnDrawGL() {
  // The axes list sets no width of its own, so this one applies to the axes too.
  glLineWidth(point_size_);
  glPointSize(point_size_);
  // Without the push and pop, each frame's rotation would add to the last.
  glPushMatrix();
  ApplyRotation();
  axes_.Call();
  DrawData();
  glPopMatrix();
}

FrameMapping CGLScatterGraph::CurrentMapping() const {
  // These defaults stand when there is no owner or when it returns a null pointer.
  bool full_scaling = true;
  float common_scale = 0.0f;
  if (owner_ != nullptr) {
    if (const std::int32_t* flag = owner_->GetFullScalingFlag()) full_scaling = *flag != 0;
    if (const float* scale = owner_->GetCommonScale()) common_scale = *scale;
  }
  return FrameMapping::For(ranges_, data_, reference_, full_scaling, common_scale);
}

void CGLScatterGraph::DrawData() {
  if (!data_.HasPoints()) return;
  if (QOpenGLContext* ctx = QOpenGLContext::currentContext()) {
    ctx->functions()->glBindBuffer(GL_ARRAY_BUFFER, 0);  // the arrays below are client memory
  }
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  if (data_.point_colours == nullptr) {
    const RgbF c = ColorRefToRgbF(data_.colour);
    glColor3f(c.red, c.green, c.blue);
    glShadeModel(GL_SMOOTH);
    BuildPlainFrame(FrameMapping::Plain(ranges_), data_, plain_positions_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, plain_positions_.data());
    const std::size_t points = plain_positions_.size() / 3;
    // A batch holds 2 * 2^20 = 2097152 points; 3000000 points are drawn as 2097152 and then
    // 902848.
    for (std::size_t first = 0; first < points; first += 2 * kSegmentsPerBatch) {
      const std::size_t n = std::min(points - first, 2 * kSegmentsPerBatch);
      glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(n));
    }
  } else {
    // Only this branch applies the owner's scaling; the dots above are mapped from ranges_ alone.
    BuildColouredFrame(CurrentMapping(), data_, records_, segments_);
    if (segments_.segment_count > 0) {
      glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      for (std::size_t first = 0; first < segments_.segment_count; first += kSegmentsPerBatch) {
        const std::size_t n = std::min(segments_.segment_count - first, kSegmentsPerBatch);
        // A segment is two vertices, hence 2 * 3 = 6 floats and 2 * 4 = 8 colour bytes. The
        // pointers advance by batch, so each draw starts at index 0.
        glVertexPointer(3, GL_FLOAT, 0, segments_.vertices.data() + first * 6);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, segments_.colours.data() + first * 8);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(n * 2));
      }
    }
  }
  glPopClientAttrib();
}

// Leaves its colour current for whatever is drawn next.
void CGLScatterGraph::DrawSegment(float x1, float y1, float z1, float x2, float y2, float z2,
                                  COLORREF colour) {
  const RgbF c = ColorRefToRgbF(colour);
  glColor3f(c.red, c.green, c.blue);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glBegin(GL_LINES);
  glVertex3f(x1, y1, z1);
  glVertex3f(x2, y2, z2);
  glEnd();
}

void CGLScatterGraph::DrawBackGrid() {
  for (int i = 0; i <= 100; ++i) {
    // Runs from -0.5 at i = 0 to 0.5 at i = 100, giving 101 lines across the back face.
    const float y = -0.5f + 0.01f * static_cast<float>(i);
    glLineWidth(4.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBegin(GL_LINES);
    glVertex3f(-0.5f, y, -0.5f);
    glVertex3f(0.5f, y, -0.5f);
    glEnd();
  }
}

// Painted over the finished GL image in widget coordinates, so the line does not turn with the
// cube.
void CGLScatterGraph::OnDrawGDI(QPainter& painter) {
  painter.setPen(Qt::white);
  painter.drawLine(0, 0, width(), height());
}

#pragma once
// CSignDataImageStatic: the control that draws one side's signature in two dimensions in the
// analyze window. It splits the points into segments at the pen-up points, marks the current
// point with a red cross-hair, highlights its segment, hides every point after the replay
// limit, and draws in one of six render modes into an off-screen front buffer laid over a
// striped back buffer; a paint copies the front buffer to the screen.
//
// The render mode lives in the main dialog (the control holds a pointer to it), as do the side's
// maximum pressure and the full-scaling flag (read through the main dialog's owner interface);
// the analyze dialog keeps both sides' scale values.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "analyzer/analyze/core/sign_point_segments.h"
#include "analyzer/analyze/dib_section.h"
#include "analyzer/analyze/sign_data_render.h"

class IGLViewOwner;
class CSignatureAnalyzeDlg;

class CSignDataImageStatic : public QWidget {
  Q_OBJECT

 public:
  // `renderMode`, `mainDialog` and `analyzeDialog` may be null (no mode draws nothing beyond
  // the cross-hair; without a main dialog each side fills its image and dynamics 3 scales to
  // 2047; without an analyze dialog both scale values count as 0). They must outlive the
  // control.
  CSignDataImageStatic(int side, int* renderMode, IGLViewOwner* mainDialog,
                       CSignatureAnalyzeDlg* analyzeDialog, QWidget* parent = nullptr);
  ~CSignDataImageStatic() override;

  // Replaces the content (see SignPointSegments::SetPoints); draws nothing.
  void SetPoints(const _tagSIGPOINTDATA* points, std::size_t count, float* scale);
  // Makes point `index` current, writes its values and segment + 1, and redraws; false and
  // nothing written for an index outside the points.
  bool SelectPoint(int index, _tagSIGPOINTDATA* record, int* segmentNumber);
  void SetReplayLimit(std::uint32_t time) { content_.SetReplayLimit(time); }
  std::uint32_t GetReplayLimit() const { return content_.GetReplayLimit(); }
  std::uint32_t GetTotalTime() const { return content_.GetTotalTime(); }
  int GetPointCount() const { return content_.GetPointCount(); }
  int GetSegmentCount() const { return content_.GetSegmentCount(); }
  const SignPointSegments& Content() const { return content_; }

  // Render, then Present(true).
  void Redraw();
  // Shows the front buffer; with `validate` at once, else at the next paint.
  void Present(bool validate);
  // Copies the back buffer onto the front buffer and draws the signature over it; the renderer
  // keeps its drawing, so a step, a replay tick or a new position of the cross-hair draws only
  // what it changes.
  void Render();
  // Makes both buffers at the control's size and stripes the back buffer.
  void CreateBackBuffers();

  // The image the control shows (the front buffer).
  const QImage& FrontImage() const { return front_->Image(); }
  // What the renderers are given for the current state.
  SignDataRenderInput RenderInput() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  SignPointSegments content_;
  std::unique_ptr<CDIBSection> front_;
  std::unique_ptr<CDIBSection> back_;
  SignDataRenderer renderer_;
  int width_ = 0;
  int height_ = 0;
  int* renderMode_;
  IGLViewOwner* mainDialog_;
  int side_;
  CSignatureAnalyzeDlg* analyzeDialog_;
};

#include "analyzer/analyze/sign_data_image_static.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "analyzer/analyze/signature_analyze_dlg.h"
#include "glview/core/view_owner.h"

CSignDataImageStatic::CSignDataImageStatic(int side, int* renderMode, IGLViewOwner* mainDialog,
                                           CSignatureAnalyzeDlg* analyzeDialog, QWidget* parent)
    : QWidget(parent),
      front_(std::make_unique<CDIBSection>()),
      back_(std::make_unique<CDIBSection>()),
      renderMode_(renderMode),
      mainDialog_(mainDialog),
      side_(side),
      analyzeDialog_(analyzeDialog) {
  // The control paints every pixel itself from its front buffer.
  setAttribute(Qt::WA_OpaquePaintEvent);
  width_ = width();
  height_ = height();
  CreateBackBuffers();
  Render();
}

CSignDataImageStatic::~CSignDataImageStatic() = default;

void CSignDataImageStatic::SetPoints(const _tagSIGPOINTDATA* points, std::size_t count,
                                     float* scale) {
  content_.SetPoints(points, count, scale);
}

bool CSignDataImageStatic::SelectPoint(int index, _tagSIGPOINTDATA* record, int* segmentNumber) {
  if (!content_.SelectPoint(index, record, segmentNumber)) return false;
  Redraw();
  return true;
}

SignDataRenderInput CSignDataImageStatic::RenderInput() const {
  SignDataRenderInput input;
  input.mode = renderMode_ ? *renderMode_ : -1;
  input.scale.side = side_;
  if (mainDialog_) {
    const std::int32_t* fullScaling = mainDialog_->GetFullScalingFlag();
    input.scale.fullScaling = !fullScaling || *fullScaling != 0;
  }
  if (analyzeDialog_) {
    input.scale.scale1 = analyzeDialog_->GetScale1();
    input.scale.scale2 = analyzeDialog_->GetScale2();
  }
  input.maxPressure = 2047;
  if (mainDialog_ && (side_ == 1 || side_ == 2)) {
    input.maxPressure = mainDialog_->GetSideMaxPressure(side_);
  }
  return input;
}

void CSignDataImageStatic::Redraw() {
  Render();
  Present(true);
}

void CSignDataImageStatic::Present(bool validate) {
  if (validate) {
    repaint();
  } else {
    update();
  }
}

void CSignDataImageStatic::Render() {
  // A control resized while hidden hears of it only when shown; its buffers follow its size
  // at once, as they would on the size message.
  if (width() != width_ || height() != height_) {
    width_ = width();
    height_ = height();
    CreateBackBuffers();
  }
  if (!front_->IsValid() || !back_->IsValid()) return;  // no buffers (a control without area)
  // The background goes onto the front buffer and the signature over it; the renderer redraws
  // only what changed since its last pass.
  renderer_.Render(back_->Image(), *front_->GetDC(), content_, RenderInput());
}

void CSignDataImageStatic::CreateBackBuffers() {
  front_->Create(width_, height_);
  back_->Create(width_, height_);
  back_->FillStripeBackground();
}

void CSignDataImageStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (front_->IsValid()) {
    painter.drawImage(0, 0, front_->Image());
  } else {
    painter.fillRect(rect(), palette().window());
  }
}

void CSignDataImageStatic::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  width_ = event->size().width();
  height_ = event->size().height();
  CreateBackBuffers();
  Render();
}

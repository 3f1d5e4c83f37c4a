// Renders the analyser's 3D view of one signature, turned, into a PNG, so a person can look at
// it: glview_shot OUT.png [FILE.sdb] [ANGLE_X ANGLE_Y]. Without a file a synthetic signature is
// shown. Needs a display (Xvfb will do).

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glview/selectable_scatter_graph.h"
#include "signature_fixture.h"

namespace {

// Turns one signature into a saved frame: its points are loaded against a fake owner, handed to a
// selectable scatter graph, and the framebuffer is grabbed and written out. The points come either
// from bytes read by ReadWhole and parsed by CRawData, or from a generated signature, and both
// branches end in the same ViewPoints. Size, points and rotation are set before the window is
// shown, and the frame is grabbed only once the window is exposed and has a context. The exit code
// is 2 for missing arguments, 1 for a failed step and 0 once the image is saved.
bool ReadWhole(const char* path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: glview_shot OUT.png [FILE.sdb] [ANGLE_X ANGLE_Y]\n");
    return 2;
  }
  QApplication app(argc, argv);
  glviewtest::FakeOwner owner;
  glviewtest::ViewPoints input;
  std::string source = "synthetic signature";
  // A file name of "-" also picks the synthetic signature, so angles can be given without a file.
  if (argc >= 3 && std::string(argv[2]) != "-") {
    std::vector<std::uint8_t> blob;
    if (!ReadWhole(argv[2], &blob)) {
      std::fprintf(stderr, "glview_shot: cannot read %s\n", argv[2]);
      return 1;
    }
    CRawData record(1, &owner);
    const auto points = record.ParseBlob(blob);
    if (!points || record.LoadPoints(*points, false) != 0) {
      std::fprintf(stderr, "glview_shot: %s holds no points\n", argv[2]);
      return 1;
    }
    input = glviewtest::PointsForView(record);
    source = argv[2];
  } else {
    input = glviewtest::LoadSide(glviewtest::SyntheticSignature(3000), owner);
  }
  // Both angles must be present: with only one, argc is 4 and the defaults 25 and 30 apply. Text
  // that is no number becomes 0.
  const float angle_x = argc >= 5 ? std::strtof(argv[3], nullptr) : 25.0f;
  const float angle_y = argc >= 5 ? std::strtof(argv[4], nullptr) : 30.0f;

  CGLSelectableScatterGraph view(1, &owner);
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  view.resize(kWidth, kHeight);
  view.SetReferenceSize(kWidth, kHeight);
  view.SetPointSize(3.0f);
  float scale = 0.0f;
  view.SetPoints(input.count(), glviewtest::kTraceColour, input.points.data(), &scale,
                 input.colours.data());
  owner.common_scale = scale;
  view.SetRotation(angle_x, angle_y);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view) || !view.HasContext()) {
    std::fprintf(stderr, "glview_shot: no usable OpenGL context\n");
    return 1;
  }
  const QImage image = view.grabFramebuffer();
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "glview_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d points, turned %.1f / %.1f degrees -> %s\n", source.c_str(), input.count(),
              angle_x, angle_y, argv[1]);
  return 0;
}

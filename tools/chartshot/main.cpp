// chartshot [--gallery] FILE.sdb [FILE2.sdb] OUTDIR
//
// Renders the seven chart choices of the analyser's graph dialog for one or two signatures to PNG
// files in OUTDIR, so a person can look at them: with one file the chart alone, with two the
// whole dialog with both charts. --gallery adds the general chart types 0 to 11, fed with data
// taken from the first signature. Bad input gives a one-line error and exit status 1.

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graph/analyser_graph_command.h"
#include "graph/graph.h"
#include "graph/graph_dlg.h"
#include "platform/winapi/string_table.h"
#include "signdata/raw_data.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace {

// No sign-data file comes near this; a larger one is not a signature.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SideMaxima final : public IRawDataOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override { return side == 1 ? side1_ : side2_; }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    (side == 1 ? side1_ : side2_) = value;
  }

 private:
  std::int32_t side1_ = 0;
  std::int32_t side2_ = 0;
};

std::vector<std::uint8_t> ReadSignData(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw Failure(path + ": cannot read the file (" + error.message() + ")");
  if (size > kMaxFileBytes) throw Failure(path + ": file too large for sign data");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw Failure(path + ": cannot read the file");
  }
  return bytes;
}

// Parses a copy as the analyser would, to refuse files that give no chart.
void CheckSignData(const std::string& path, const std::vector<std::uint8_t>& blob) {
  SideMaxima scratch;
  CRawData record(1, &scratch);
  std::vector<std::uint8_t> copy = blob;
  HRESULT status = E_FAIL;
  std::optional<CRawData::Points> points = record.ParseBlob(copy, &status);
  if (status == CRawData::kStatusVersion11) {
    throw Failure(path + ": pad-encrypted sign data (version 11); extract it with Dokmora first");
  }
  if (!points || points->empty()) throw Failure(path + ": no sign-data points in the file");
}

void Save(const QImage& image, const QDir& out, const QString& name) {
  QString file = out.filePath(name);
  if (!image.save(file, "PNG")) throw Failure(file.toStdString() + ": cannot write the image");
}

struct Choice {
  int radio;  // the dialog's radio button
  const char* file;
};
constexpr Choice kChoices[] = {
    {CGraphDlg::kPressureT, "1-pressure-t.png"},
    {CGraphDlg::kVelocityPts, "2-velocity-pts.png"},
    {CGraphDlg::kVelocityT, "3-velocity-t.png"},
    {CGraphDlg::kAccelerationPts, "4-acceleration-pts.png"},
    {CGraphDlg::kAccelerationT, "5-acceleration-t.png"},
    {CGraphDlg::kMotionX, "6-motion-x.png"},
    {CGraphDlg::kMotionY, "7-motion-y.png"},
};

void RenderChoices(std::vector<std::vector<std::uint8_t>>& blobs,
                   const std::vector<std::string>& names, const QDir& out) {
  QWidget ownerWindow;
  ownerWindow.resize(1400, 900);
  SideMaxima owner;
  std::unique_ptr<CGraphDlg> dialog;
  GraphSideInput side1{blobs[0], names[0]};
  GraphSideInput side2;
  if (blobs.size() > 1) side2 = {blobs[1], names[1]};
  RunGraphCommand(dialog, &ownerWindow, owner, side1, side2, true);
  dialog->resize(1400, 900);
  QApplication::processEvents();
  bool single = blobs.size() == 1;
  QFrame* frame1 = dialog->findChild<QFrame*>(QString::number(CGraphDlg::kFrame1));
  for (const Choice& choice : kChoices) {
    // Chosen as a user would, so the radio buttons in the picture match the charts.
    dialog->findChild<QRadioButton*>(QString::number(choice.radio))->click();
    QPixmap shot = single ? dialog->grab(frame1->geometry()) : dialog->grab();
    Save(shot.toImage(), out, QString::fromLatin1(choice.file));
  }
}

// ---- The general chart types, fed from the first signature -----------------------------------

void RenderGallery(const std::vector<std::uint8_t>& blob, const QDir& out) {
  SideMaxima owner;
  QWidget parent;
  CRawData record(1, &owner);
  std::vector<std::uint8_t> copy = blob;
  std::optional<CRawData::Points> points = record.ParseBlob(copy);
  std::vector<double> xy;         // (x, y) of every pen-down sample
  std::vector<double> deviation;  // (x, x of the next sample)
  std::vector<double> series;     // two series: x over index, y over index
  std::vector<double> pressures;  // (index, pressure) of pen-down samples
  const CRawData::Points& p = *points;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (p[i].pressure == 0) continue;
    xy.insert(xy.end(), {double(p[i].x), double(p[i].y)});
    pressures.insert(pressures.end(), {double(i), double(p[i].pressure)});
  }
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    deviation.insert(deviation.end(), {double(p[i].x), double(p[i + 1].x)});
  }
  for (std::size_t i = 0; i < p.size(); ++i)
    series.insert(series.end(), {double(i), double(p[i].x)});
  for (std::size_t i = 0; i < p.size(); ++i)
    series.insert(series.end(), {double(i), double(p[i].y)});
  double largestX = 0, largestY = 0;
  for (const auto& s : p) {
    largestX = std::max(largestX, double(s.x));
    largestY = std::max(largestY, double(s.y));
  }
  double count = static_cast<double>(p.size());

  struct Entry {
    const char* file;
    tagGraphSettings settings;
  };
  auto make = [](std::uint32_t type, std::uint32_t style, double x0, double x1, double y0,
                 double y1, std::span<const double> data = {}, int pairs = 0, double p1 = 0,
                 double p2 = 0) {
    tagGraphSettings s;
    s.type = type;
    s.plotStyle = style;
    s.xMin = x0;
    s.xMax = x1;
    s.yMin = y0;
    s.yMax = y1;
    s.data = data;
    s.count = pairs;
    s.parameter1 = p1;
    s.parameter2 = p2;
    s.title = "Gallery";
    s.xLegend = "x";
    s.yLegend = "y";
    return s;
  };
  Entry entries[] = {
      {"g00-square.png", make(kGraphSquare, kPlotLines, -10, 10, 0, 100)},
      {"g01-cube.png", make(kGraphCube, kPlotBars, -5, 5, -125, 125)},
      {"g02-linear.png", make(kGraphLinear, kPlotLines, -10, 10, -25, 25, {}, 0, 2, 3)},
      {"g03-sin.png", make(kGraphSin, kPlotPixels, -10, 10, -2, 2, {}, 0, 1.5)},
      {"g04-cos.png", make(kGraphCos, kPlotLines, -10, 10, -2, 2, {}, 0, 1.5)},
      {"g05-log.png", make(kGraphLog, kPlotLines, 0, 20, -3, 3)},
      {"g06-xy.png",
       make(kGraphXY, kPlotPixels, 0, largestX, 0, largestY, xy, static_cast<int>(xy.size() / 2))},
      {"g07-deviation-percent.png", make(kGraphDeviationPercent, kPlotLines, 0, count, -20, 20,
                                         deviation, static_cast<int>(deviation.size() / 2))},
      {"g08-deviation-absolute.png", make(kGraphDeviationAbsolute, kPlotBars, 0, count, -40, 40,
                                          deviation, static_cast<int>(deviation.size() / 2))},
      {"g09-series.png", make(kGraphSeries, kPlotLines, 0, count, 0, std::max(largestX, largestY),
                              series, static_cast<int>(p.size()), 2)},
      {"g10-histogram-percent.png", make(kGraphHistogramPercent, kPlotBars, 0, 1, 0, 1, pressures,
                                         static_cast<int>(pressures.size() / 2))},
      {"g11-histogram-absolute.png", make(kGraphHistogramAbsolute, kPlotLines, 0, 1, 0, 1,
                                          pressures, static_cast<int>(pressures.size() / 2))},
  };
  for (Entry& entry : entries) {
    CGraph chart(1, &owner, &parent, 0, 0, 1000, 360, 0);
    chart.SetFont("Comic Sans MS", 8);
    // A signature without pen-down samples leaves the data charts nothing to show.
    if (chart.SetGraph(&entry.settings) != 1) continue;
    QImage image(1000, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter);
    painter.end();
    Save(image, out, QString::fromLatin1(entry.file));
  }
}

int Run(int argc, char** argv) {
  bool gallery = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--gallery") {
      gallery = true;
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2 || args.size() > 3) {
    throw Failure("usage: chartshot [--gallery] FILE.sdb [FILE2.sdb] OUTDIR");
  }
  std::string outDir = args.back();
  args.pop_back();

  std::vector<std::vector<std::uint8_t>> blobs;
  for (const std::string& path : args) {
    blobs.push_back(ReadSignData(path));
    CheckSignData(path, blobs.back());
  }
  QDir out;
  if (!out.mkpath(QString::fromStdString(outDir)))
    throw Failure(outDir + ": cannot create the folder");
  out.setPath(QString::fromStdString(outDir));

  std::vector<std::uint8_t> first = blobs.front();
  RenderChoices(blobs, args, out);
  if (gallery) RenderGallery(first, out);
  return 0;
}

// Qt's own notes (a missing runtime folder, the offscreen platform's limits) are not the tool's
// output; only real failures are.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "chartshot: %s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQtMessages);
  // Renders without a display unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize));
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chartshot: %s\n", e.what());
    return 1;
  }
}

// The integrity check of content-signed documents (tests/fixtures/make_content_signing.py),
// offscreen: the sequence of messages, marks and result dialogs, what each result dialog shows
// (verdict text, bitmap, the rendered image in its own view, the device texts), Next and Cancel
// over two fields, fields that are reported and passed over, and a PEM key that is no reason to
// stop a check that needs no key.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cctype>
#include <deque>
#include <sstream>

#include "platform/controls/document_view.h"
#include "platform/controls/names_kept_whole.h"
#include "platform/controls/window_beside.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "signdata/raw_data.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/workflow_log.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/update_byte_forgery_fixtures.h"
#include "tests/verify/content_signing/widget_forgery_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verifier/verify_contant_signing_dlg.h"
#include "verify/shown_text.h"

namespace {

using namespace verifiertest;
using dokmora::CVerifyContantSigningDlg;
using keytest::ContentSigned;
using keytest::ContentSigningDir;
using keytest::FieldFacts;

// What one result dialog showed.
struct ResultShown {
  std::string text;
  std::string bitmap;  // the object name of the bitmap shown
  bool image = false;  // its view shows the rendered image
  int pages = 0;
  std::map<std::string, std::string> statics;
  bool fieldMarked = false;  // the main window's view kept the field marked meanwhile
  std::size_t marks = 0;     // how many rectangles it kept marked
  QImage picture;
  std::uint32_t revisionLength = 0;  // what "Save revision..." saves
  // The text as laid out: its font, interaction and the part of the scrolling area it is seen
  // through at the dialog's size, without scrolling.
  QFont font;
  Qt::TextInteractionFlags interaction;
  QSize seenArea;
  int scrolled = 0;
};

// Answers every result dialog that opens with the next scripted answer (Cancel once they run
// out), noting what it showed and adding "result <first line>" to the log's events.
class ResultWatch {
 public:
  ResultWatch(DialogHarness& harness, WorkflowLog& log, std::deque<int> answers = {})
      : harness_(harness),
        log_(log),
        answers_(std::move(answers)),
        watch_([this](CVerifyContantSigningDlg* dialog) { Answer(dialog); }) {}

  std::vector<ResultShown> shown;

 private:
  void Answer(CVerifyContantSigningDlg* dialog) {
    ResultShown seen;
    // The text as stored: the label shows PDF names with a joiner that keeps them whole.
    seen.text = controls::WithoutJoiners(dialog->findChild<QLabel*>(dokmora::kIdCrcResult)->text())
                    .toStdString();
    for (const char* id :
         {dokmora::kIdCrcCheckMark, dokmora::kIdCrcCross, dokmora::kIdCrcWarning}) {
      if (dialog->findChild<QLabel*>(id)->isVisibleTo(dialog)) seen.bitmap = id;
    }
    CKvimgctlctrl1* view = dialog->DocumentView();
    seen.image = view->isVisibleTo(dialog) && view->documentKind() == CKvimgctlctrl1::Kind::Pdf;
    seen.pages = view->GetPageCount();
    for (const char* id : {dokmora::kIdCrcSerial, dokmora::kIdCrcModel, dokmora::kIdCrcTime,
                           dokmora::kIdCrcScheme, dokmora::kIdCrcAlgorithm}) {
      seen.statics[id] = dialog->findChild<QLabel*>(id)->text().toStdString();
    }
    seen.fieldMarked = harness_.dlg().view()->highlightViewportRect().has_value();
    seen.marks = harness_.dlg().view()->highlightViewportRects().size();
    seen.revisionLength = dialog->revisionLength;
    auto* label = dialog->findChild<QLabel*>(dokmora::kIdCrcResult);
    seen.font = label->font();
    seen.interaction = label->textInteractionFlags();
    if (auto* area = dialog->findChild<QScrollArea*>()) {
      seen.seenArea = area->viewport()->size();
      seen.scrolled = area->verticalScrollBar()->value();
    }
    QApplication::processEvents();
    seen.picture = dialog->grab().toImage();
    log_.events.push_back("result " + seen.text.substr(0, seen.text.find('\n')));
    shown.push_back(std::move(seen));
    int answer = IDCANCEL;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    dialog->findChild<QPushButton*>(answer == IDOK ? dokmora::kIdCrcNext : dokmora::kIdCrcCancel)
        ->click();
  }

  DialogHarness& harness_;
  WorkflowLog& log_;
  std::deque<int> answers_;
  ModalWatch<CVerifyContantSigningDlg> watch_;
};

std::map<QString, QString> Settings(std::map<QString, QString> more = {}) {
  more.emplace("PadMakerCertificates",
               QString::fromStdString((ContentSigningDir() / "padmakers").string()));
  return more;
}

const std::string kValidHead = "--- V A L I D ----";
const std::string kInvalidHead = "--- I N V A L I D ----";
const std::string kChangedHead = "--- C H A N G E D   A F T E R   S I G N I N G ----";

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The mark of a field as the generator placed it.
std::string Mark(const std::string& document, const std::string& title) {
  const auto facts = FieldFacts(document, title);
  return "mark 1 " + facts.at("left") + " " + facts.at("top") + " " + facts.at("right") + " " +
         facts.at("bottom");
}

// Whether the picture holds the red of the image's top bar inside the view's area.
bool ShowsRedBar(const QImage& picture, const QRect& area) {
  for (int y = area.top(); y < area.bottom(); y += 2) {
    for (int x = area.left(); x < area.right(); x += 4) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 80 && c.blue() < 80) return true;
    }
  }
  return false;
}

class ContentSigningCheck : public ::testing::Test {
 protected:
  // Opens `document` and runs the integrity check, the result dialogs answered with `answers`;
  // `events` then holds what the run did.
  std::vector<ResultShown> Check(DialogHarness& h, const std::string& document,
                                 std::deque<int> answers = {}) {
    return CheckFile(h, ContentSigned(document), std::move(answers));
  }
  std::vector<ResultShown> CheckFile(DialogHarness& h, const std::filesystem::path& document,
                                     std::deque<int> answers = {}) {
    h.Open(document);
    EXPECT_TRUE(h.dlg().hasContentSigning()) << document;
    h.prompts.clear();
    WorkflowLog log(h);
    ResultWatch watch(h, log, std::move(answers));
    h.dlg().OnCheckIntegrity();
    events = log.events;
    return watch.shown;
  }
  std::vector<std::string> events;
};

TEST_F(ContentSigningCheck, AValidFieldShowsItsImageAndVerdict) {
  DialogHarness h("cs-valid", Settings());
  ASSERT_TRUE(h.Init());
  const std::vector<ResultShown> shown = Check(h, "cs-valid");
  EXPECT_EQ(events, (std::vector<std::string>{Mark("cs-valid", "ondrevik_CS_1"),
                                              "result " + kValidHead, "unmark"}));
  ASSERT_EQ(shown.size(), 1u);
  const ResultShown& r = shown[0];
  EXPECT_EQ(r.bitmap, dokmora::kIdCrcCheckMark);
  EXPECT_TRUE(r.image);
  EXPECT_EQ(r.pages, 1);
  EXPECT_TRUE(r.fieldMarked);
  EXPECT_TRUE(Contains(r.text, "Signature field: Signature 1\nName: Erika Muster\nReason: n/a"));
  EXPECT_TRUE(Contains(r.text, LoadString(2421)));
  EXPECT_EQ(r.statics.at(dokmora::kIdCrcSerial), "Serial number: 4711");
  EXPECT_EQ(r.statics.at(dokmora::kIdCrcModel), "Ruvo 500");
  EXPECT_EQ(r.statics.at(dokmora::kIdCrcTime), "2024-06-11 11:04:05");
  EXPECT_EQ(r.statics.at(dokmora::kIdCrcScheme), "RSA scheme: PSS");
  EXPECT_EQ(r.statics.at(dokmora::kIdCrcAlgorithm), "Hash Algorithm: SHA256");
  // The rendered image with the red bar along its top edge shows in the dialog's own view,
  // which fills the dialog's left part.
  const QRect viewArea(10, 10, r.picture.width() / 2 - 20, r.picture.height() / 2);
  EXPECT_TRUE(ShowsRedBar(r.picture, viewArea));
  EXPECT_FALSE(h.dlg().view()->highlightViewportRect().has_value());
}

// The check marks every widget of the field besides the record's Rect, the widgets that show
// something first, so that the view scrolls to them; they stay marked while the verdict shows.
TEST_F(ContentSigningCheck, EveryWidgetOfTheFieldIsMarked) {
  DialogHarness h("cs-widget-marks", Settings());
  ASSERT_TRUE(h.Init());
  const std::string name = "cs-widget-beside-text";
  const std::map<std::string, std::string> facts = keytest::WidgetForgeryFacts(name);
  const std::vector<ResultShown> shown = CheckFile(h, keytest::WidgetForgery(name));
  std::vector<std::string> rects, expected;
  std::istringstream in(facts.at("widgetRects"));
  for (std::string rect; std::getline(in, rect, ';');) {
    rects.push_back(rect);
    rect.erase(std::remove(rect.begin(), rect.end(), ','), rect.end());
    expected.push_back("mark 1 " + rect);
  }
  ASSERT_EQ(rects.size(), 2u);
  expected.push_back(Mark("cs-valid", "ondrevik_CS_1"));
  expected.push_back("result " + kChangedHead);
  expected.push_back("unmark");
  EXPECT_EQ(events, expected);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].marks, 3u);
  EXPECT_EQ(shown[0].bitmap, dokmora::kIdCrcWarning);
  for (const std::string& rect : rects) {
    EXPECT_TRUE(Contains(shown[0].text, FormatText(LoadString(2580), {1, rect, LoadString(2582)})))
        << shown[0].text;
  }
  EXPECT_FALSE(h.dlg().view()->highlightViewportRect().has_value());
}

// A record names itself and its signer as it likes, and the pad signs neither: a name of 4 MiB
// and a user id of 1 MiB reach the verdict label shortened, as a list shortens a name, and the
// verdict stays what the pad's signature makes it.
TEST_F(ContentSigningCheck, LongTextsOfTheRecordReachTheLabelShortened) {
  DialogHarness h("cs-long-texts", Settings());
  ASSERT_TRUE(h.Init());
  const auto facts = FieldFacts("cs-long-texts", "ondrevik_CS_1");
  const std::string name = facts.at("name");
  const std::string user = facts.at("user");
  ASSERT_EQ(name.size(), std::string("Signature ").size() + (std::size_t{4} << 20));
  const std::vector<ResultShown> shown = Check(h, "cs-long-texts");
  ASSERT_EQ(shown.size(), 1u);
  const std::string ellipsis = "\u2026";
  const std::string cutName = name.substr(0, kMostShownCharacters) + ellipsis;
  const std::string cutUser = user.substr(0, kMostShownCharacters) + ellipsis;
  EXPECT_TRUE(Contains(shown[0].text,
                       "Signature field: " + cutName + "\nName: " + cutUser + "\nReason: n/a"))
      << shown[0].text.substr(0, 600);
  EXPECT_LT(shown[0].text.size(), std::size_t{8192});
  EXPECT_EQ(FirstLine(shown[0].text), kValidHead);
  EXPECT_EQ(shown[0].bitmap, dokmora::kIdCrcCheckMark);
}

TEST_F(ContentSigningCheck, VerdictsAndBitmaps) {
  struct Case {
    const char* document;
    std::string head;
    const char* bitmap;
    std::string part;  // a part of the verdict text
  };
  DialogHarness h("cs-verdicts", Settings());
  ASSERT_TRUE(h.Init());
  const std::string later = "ondrevik_CS_Z (";
  for (const Case& c : std::vector<Case>{
           {"cs-tampered-signdata", kInvalidHead, dokmora::kIdCrcCross, LoadString(2424)},
           {"cs-tampered-image", kInvalidHead, dokmora::kIdCrcCross, LoadString(2424)},
           {"cs-identifier-only", kInvalidHead, dokmora::kIdCrcCross, LoadString(2423)},
           {"cs-changed", kChangedHead, dokmora::kIdCrcWarning, LoadString(2443)},
           {"cs-untrusted", kValidHead, dokmora::kIdCrcWarning, LoadString(2421)},
           {"cs-other-mode", kValidHead, dokmora::kIdCrcCheckMark, LoadString(2429)},
           {"cs-topdown", kValidHead, dokmora::kIdCrcCheckMark, LoadString(2421)},
           // An update that changed the page and named its own end as the signed revision's:
           // in the field's own record, or in a field it added. The first field the user sees
           // says what follows it.
           {"cs-forged-rewrite", kChangedHead, dokmora::kIdCrcWarning, LoadString(2443)},
           {"cs-forged-rewrite-standard", kChangedHead, dokmora::kIdCrcWarning, LoadString(2443)},
           {"cs-forged-later-nosigndata", kChangedHead, dokmora::kIdCrcWarning,
            later + LoadString(2448) + ")"},
           {"cs-forged-later-garbage", kChangedHead, dokmora::kIdCrcWarning,
            later + LoadString(2445) + ")"},
       }) {
    SCOPED_TRACE(c.document);
    const std::vector<ResultShown> shown = Check(h, c.document);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FirstLine(shown[0].text), c.head);
    EXPECT_EQ(shown[0].bitmap, c.bitmap);
    EXPECT_TRUE(Contains(shown[0].text, c.part)) << shown[0].text;
    EXPECT_TRUE(shown[0].image);
    EXPECT_TRUE(h.messages().empty());
  }
}

// The height a text takes when laid out as the result label lays it out, `width` pixels wide.
int LaidOutHeight(const ResultShown& shown, const std::string& text, int width) {
  QLabel probe;
  probe.setFont(shown.font);
  probe.setWordWrap(true);
  probe.setTextInteractionFlags(shown.interaction);
  probe.setText(QString::fromStdString(text));
  return probe.heightForWidth(width);
}

// The part of a verdict text before what explains the comparison of the document (the checksum
// to compare with the image, or that the bytes are not compared): its heading and the finding.
std::string BeforeTheChecksum(const std::string& text) {
  const std::string label = LoadString(2095);
  const std::string checksum = label.substr(label.find("%s") + 2);
  std::size_t end = text.find(checksum);
  if (end != std::string::npos) {
    end = text.rfind('\n', end);
  } else {
    end = text.find(LoadString(2429));
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

// The text up to the end of the first thing the record's update changed besides the field (the
// line after "The update that added this field changed more than the field needs:"), or up to
// the checksum where the update changed nothing more.
std::string UpToTheFirstChange(const std::string& text) {
  const std::size_t more = text.find(LoadString(2500));
  if (more == std::string::npos) return BeforeTheChecksum(text);
  const std::size_t first = text.find('\n', more);
  if (first == std::string::npos) return text;
  return text.substr(0, text.find('\n', first + 1));
}

// Every field that reads CHANGED AFTER SIGNING in the widget forgeries and the update-byte
// forgeries says what changed right after its heading, before the checksum and what the
// signature covers; and the first thing its update changed (the widget, its page and rectangle
// and what it draws; what the update holds) stands in the part of the text area seen at the
// dialog's size, without scrolling.
TEST_F(ContentSigningCheck, WhatChangedIsReadWithoutScrolling) {
  DialogHarness h("cs-finding-in-sight", Settings());
  ASSERT_TRUE(h.Init());
  std::vector<std::filesystem::path> forgeries;
  for (const std::string& name : keytest::WidgetForgeryNames()) {
    if (keytest::WidgetForgeryFacts(name).count("honest") == 0) {
      forgeries.push_back(keytest::WidgetForgery(name));
    }
  }
  for (const std::string& name : keytest::UpdateByteForgeryNames()) {
    forgeries.push_back(keytest::UpdateByteForgery(name));
  }
  ASSERT_FALSE(forgeries.empty());
  for (const std::filesystem::path& document : forgeries) {
    SCOPED_TRACE(document.filename().string());
    const std::vector<ResultShown> shown = CheckFile(h, document);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(FirstLine(shown[0].text), kChangedHead);
    for (const ResultShown& r : shown) {
      if (FirstLine(r.text) != kChangedHead) continue;
      const std::string finding = BeforeTheChecksum(r.text);
      EXPECT_TRUE(Contains(finding, LoadString(2453))) << r.text;
      if (Contains(r.text, LoadString(2500))) {
        EXPECT_TRUE(Contains(finding, LoadString(2500))) << r.text;
      }
      EXPECT_TRUE(Contains(r.text.substr(finding.size()), LoadString(2421))) << r.text;
      ASSERT_GT(r.seenArea.height(), 0);
      EXPECT_EQ(r.scrolled, 0);
      const std::string first = UpToTheFirstChange(r.text);
      EXPECT_LE(LaidOutHeight(r, first, r.seenArea.width()), r.seenArea.height())
          << "seen " << r.seenArea.width() << "x" << r.seenArea.height() << "\n"
          << first;
    }
  }
}

// "Save revision..." saves the revision the record was written in, not the length a later
// update made the record name.
TEST_F(ContentSigningCheck, TheRevisionSavedIsTheOneTheRecordWasWrittenIn) {
  DialogHarness h("cs-saved-revision", Settings());
  ASSERT_TRUE(h.Init());
  for (const char* document : {"cs-valid", "cs-forged-rewrite"}) {
    SCOPED_TRACE(document);
    const std::vector<ResultShown> shown = Check(h, document);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].revisionLength,
              std::stoul(FieldFacts(document, "ondrevik_CS_1").at("revisionLength")));
  }
}

TEST_F(ContentSigningCheck, StandardModeShowsTheChecksumToCompare) {
  DialogHarness h("cs-standard", Settings());
  ASSERT_TRUE(h.Init());
  for (const char* document : {"cs-standard", "cs-standard-changed"}) {
    SCOPED_TRACE(document);
    const std::vector<ResultShown> shown = Check(h, document);
    ASSERT_EQ(shown.size(), 1u);
    const std::string checksum = FieldFacts(document, "ondrevik_CS_1").at("checksum");
    EXPECT_TRUE(Contains(shown[0].text, "SHA512-Checksum(Please verify with image):\n"));
    // The first 36 characters in blocks of six; the one the image shows differs for the
    // document that was changed in place.
    std::string grouped;
    for (std::size_t i = 0; i < 36; i += 6) grouped += checksum.substr(i, 6) + " ";
    EXPECT_EQ(Contains(shown[0].text, grouped), std::string(document) == "cs-standard")
        << shown[0].text;
  }
}

TEST_F(ContentSigningCheck, NextAndCancelOverTwoFields) {
  DialogHarness h("cs-two", Settings());
  ASSERT_TRUE(h.Init());
  std::vector<ResultShown> shown = Check(h, "cs-two", {IDOK, IDOK});
  // The first signature is followed by the second's revision: valid for what it covers, which
  // is not the second's revision; the second has nothing after it.
  EXPECT_EQ(events, (std::vector<std::string>{
                        Mark("cs-two", "ondrevik_CS_A"), "result " + kChangedHead, "unmark",
                        Mark("cs-two", "ondrevik_CS_B"), "result " + kValidHead, "unmark"}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(Contains(shown[0].text, "Name: Anna Example"));
  EXPECT_TRUE(Contains(shown[0].text, "ondrevik_CS_B (" + LoadString(2444) + ")"));
  EXPECT_EQ(shown[0].bitmap, dokmora::kIdCrcWarning);
  EXPECT_TRUE(Contains(shown[1].text, "Name: Bert Witness"));
  EXPECT_EQ(shown[1].bitmap, dokmora::kIdCrcCheckMark);

  shown = Check(h, "cs-two", {IDCANCEL});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(events, (std::vector<std::string>{Mark("cs-two", "ondrevik_CS_A"),
                                              "result " + kChangedHead, "unmark"}));
}

TEST_F(ContentSigningCheck, FaultyFieldsAreReportedAndTheRunGoesOn) {
  DialogHarness h("cs-faulty", Settings());
  ASSERT_TRUE(h.Init());
  const std::vector<ResultShown> shown = Check(h, "cs-faulty", {IDOK});
  const std::string noImage =
      FormatText(LoadString(2437), {"ondrevik_CS_NoImage", "The image is not a bitmap"});
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(events[0], "message " + Text(2054, {"ondrevik_CS_Broken Mode:"}));
  EXPECT_EQ(events[1], Mark("cs-faulty", "ondrevik_CS_NoSignData"));
  EXPECT_EQ(events[2], "message " + Text(2436, {"ondrevik_CS_NoSignData"}));
  EXPECT_EQ(events[3], "unmark");
  EXPECT_EQ(events[4], Mark("cs-faulty", "ondrevik_CS_NoImage"));
  EXPECT_TRUE(Contains(events[5], "message " + FirstLine(noImage).substr(0, 50))) << events[5];
  EXPECT_EQ(events[6], "unmark");
  EXPECT_EQ(events[7], Mark("cs-faulty", "ondrevik_CS_Good"));
  EXPECT_EQ(events[8], "result " + kValidHead);  // the last field: nothing after it
  EXPECT_EQ(events[9], "unmark");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Contains(shown[0].text, "Name: Carl Good"));
}

TEST_F(ContentSigningCheck, AKeyFileIsNoReasonToStopACheckWithoutKey) {
  DialogHarness h(
      "cs-pem", Settings({{"Keyfile",
                           QString::fromStdString((keytest::KeyDir() / "rsa2048.pem").string())}}));
  ASSERT_TRUE(h.Init());
  const std::vector<ResultShown> shown = Check(h, "cs-valid");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(FirstLine(shown[0].text), kValidHead);
  EXPECT_TRUE(h.messages().empty());
}

TEST_F(ContentSigningCheck, WithoutTrustedPadMakersTheVerdictSaysSo) {
  DialogHarness h("cs-nomakers");
  ASSERT_TRUE(h.Init());
  const std::vector<ResultShown> shown = Check(h, "cs-valid");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].bitmap, dokmora::kIdCrcWarning);
  EXPECT_TRUE(Contains(shown[0].text, LoadString(2366)));
}

}  // namespace

// ---- The signature data of content-signing fields -------------------------------------------

namespace {

std::map<QString, QString> KeySettings() {
  return StoreSettings(Settings(), keytest::KeyDir());
}

std::vector<std::uint8_t> Blob(const std::string& document, const std::string& title) {
  return testsupport::ReadFile(ContentSigningDir() / (document + "." + title + ".sdb"));
}

// Runs "Show the signature data" on a content-signed document with `log` answering.
void ShowData(DialogHarness& h, WorkflowLog& log, const std::string& document) {
  h.Open(ContentSigned(document));
  log.events.clear();
  log.viewed.clear();
  h.dlg().OnShowSignatureData();
}

TEST(ContentSigningData, PadEncryptedSignDataAreShownWithTheirVerdicts) {
  DialogHarness h("cs-data-pad", KeySettings());
  ASSERT_TRUE(h.Init());
  WorkflowLog log(h);
  log.keyAnswers.push_back(KeyFile("modern.p12", "secret", keytest::KeyDir()));
  ShowData(h, log, "cs-valid");
  EXPECT_EQ(log.events, (std::vector<std::string>{"key dialog", Mark("cs-valid", "ondrevik_CS_1"),
                                                  "view Signature 1", "unmark"}));
  ASSERT_EQ(log.viewed.size(), 1u);
  const ViewedSignature& v = log.viewed[0];
  EXPECT_EQ(v.request.signData, Blob("cs-valid", "ondrevik_CS_1"));
  EXPECT_EQ(v.request.texts,
            (dokmora::SignatureTexts{"ondrevik signo CS 3.1", "2024-06-11 11:04:05",
                                     "ondrevik Ruvo Pad", "4711", "desk-07", "Erika Muster"}));
  EXPECT_EQ(v.request.verdicts.hash1, dokmora::HashVerdict::kValid);
  EXPECT_EQ(v.request.verdicts.hash2, dokmora::HashVerdict::kValid);
  EXPECT_TRUE(v.hasPadSecurity);
  EXPECT_TRUE(v.present);
  EXPECT_EQ(v.hash2Status, S_OK);
  EXPECT_EQ(v.padCertificateCheck, PadCertificateCheck::kTrusted);
  EXPECT_EQ(v.contentLength,
            std::stoul(FieldFacts("cs-valid", "ondrevik_CS_1").at("revisionLength")));

  // A later update that made the record name the file's end: the revision offered is still
  // the one the record was written in.
  ShowData(h, log, "cs-forged-rewrite");
  ASSERT_EQ(log.viewed.size(), 1u);
  EXPECT_EQ(log.viewed[0].contentLength,
            std::stoul(FieldFacts("cs-forged-rewrite", "ondrevik_CS_1").at("revisionLength")));
  EXPECT_LT(log.viewed[0].contentLength,
            std::filesystem::file_size(ContentSigned("cs-forged-rewrite")));

  // Tampered sign data no longer decrypt; a tampered image decrypts, but the pad's signature
  // does not hold and the image's digest differs from the pad's.
  ShowData(h, log, "cs-tampered-signdata");
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_EQ(log.events[1], "message " + Text(2026, {"ondrevik_CS_1", "CN=Bio Recipient 2048"}));
  ShowData(h, log, "cs-tampered-image");
  ASSERT_EQ(log.viewed.size(), 1u);
  EXPECT_EQ(log.viewed[0].request.verdicts.hash1, dokmora::HashVerdict::kInvalid);
  EXPECT_EQ(log.viewed[0].request.verdicts.hash2, dokmora::HashVerdict::kInvalid);
  EXPECT_EQ(log.viewed[0].request.signData, Blob("cs-tampered-image", "ondrevik_CS_1"));
}

// The document hash of a record for a PKCS #12 key lies in a SIGNATURE_INFO encrypted for the
// recipient's certificate, which anyone holding that certificate can make again; the pad signs
// the image alone. A matching hash is therefore covered by no signature, never valid.
TEST(ContentSigningData, RecordsForAPkcs12KeyCompareTheDocumentHash) {
  DialogHarness h("cs-data-v10", KeySettings());
  ASSERT_TRUE(h.Init());
  WorkflowLog log(h);
  log.keyAnswers.push_back(KeyFile("modern.p12", "secret", keytest::KeyDir()));
  ShowData(h, log, "cs-v10");
  EXPECT_EQ(log.events, (std::vector<std::string>{"key dialog", Mark("cs-v10", "ondrevik_CS_1"),
                                                  "view Signature 1", "unmark"}));
  ASSERT_EQ(log.viewed.size(), 1u);
  EXPECT_EQ(log.viewed[0].request.signData, Blob("cs-v10", "ondrevik_CS_1"));
  EXPECT_EQ(log.viewed[0].request.verdicts.hash1, dokmora::HashVerdict::kNotCoveredByPad);
  // The decrypted SIGNATURE_INFO's texts replace the record's: its pad id, its time.
  EXPECT_EQ(log.viewed[0].request.texts.padId, "815");
  EXPECT_EQ(log.viewed[0].request.texts.timestamp, "11.06.2024 11:05:10");
  EXPECT_EQ(log.viewed[0].request.texts.padType, "Ruvo 500");
  EXPECT_FALSE(log.viewed[0].present);

  // The document changed before the signed length: message 2166, and the viewer says INVALID.
  ShowData(h, log, "cs-v10-changed");
  ASSERT_EQ(log.events.size(), 4u) << log.events[0];
  // The message names the document hash the record holds (as it holds it, lower case).
  std::string stored = FieldFacts("cs-v10-changed", "ondrevik_CS_1").at("documentHash");
  for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(log.events[1].rfind("message RSA-ENCRYPTED HASH1\n" + stored + "\n", 0), 0u)
      << log.events[1];
  ASSERT_EQ(log.viewed.size(), 1u);
  EXPECT_EQ(log.viewed[0].request.verdicts.hash1, dokmora::HashVerdict::kInvalid);

  // The same change with the SIGNATURE_INFO made again over it: the hash matches, and reads
  // no better than the honest one.
  ShowData(h, log, "cs-v10-forged-info");
  EXPECT_EQ(log.events, (std::vector<std::string>{Mark("cs-v10-forged-info", "ondrevik_CS_1"),
                                                  "view Signature 1", "unmark"}));
  ASSERT_EQ(log.viewed.size(), 1u);
  EXPECT_EQ(log.viewed[0].request.verdicts.hash1, dokmora::HashVerdict::kNotCoveredByPad);
}

TEST(ContentSigningData, KeysThatDoNotServe) {
  struct Case {
    const char* what;
    KeyAnswer key;
    const char* document;
    std::uint32_t message;
  };
  for (const Case& c : std::vector<Case>{
           {"a PEM file", KeyFile("rsa2048.pem", "", keytest::KeyDir()), "cs-valid", 2055},
           {"a store certificate for the pad's block",
            {{}, {}, "Bio Recipient 2048"},
            "cs-valid",
            2039},
       }) {
    SCOPED_TRACE(c.what);
    DialogHarness h("cs-data-keys", KeySettings());
    ASSERT_TRUE(h.Init());
    WorkflowLog log(h);
    log.keyAnswers.push_back(c.key);
    ShowData(h, log, c.document);
    EXPECT_EQ(log.events, (std::vector<std::string>{"key dialog", Mark(c.document, "ondrevik_CS_1"),
                                                    "message " + Text(c.message), "unmark"}));
    EXPECT_TRUE(log.viewed.empty());
  }
  // A key chosen earlier whose file has gone since: string 2025; the run ends, and the field it
  // was on is not left marked.
  {
    DialogHarness h("cs-data-gone", KeySettings());
    ASSERT_TRUE(h.Init());
    WorkflowLog log(h);
    const auto copy = h.Copy(keytest::KeyDir() / "modern.p12", "chosen.p12");
    log.keyAnswers.push_back(KeyAnswer{QString::fromStdString(copy.string()), "secret", {}});
    h.dlg().OnOpenKeyFile();
    ASSERT_TRUE(h.dlg().keyLoaded());
    std::filesystem::remove(copy);
    ShowData(h, log, "cs-valid");
    EXPECT_EQ(log.events, (std::vector<std::string>{Mark("cs-valid", "ondrevik_CS_1"),
                                                    "message " + Text(2025), "unmark"}));
    EXPECT_TRUE(log.viewed.empty());
  }
  // A store certificate chosen at the key prompt is the key of a record for a PKCS #12 key.
  {
    DialogHarness h("cs-data-store", KeySettings());
    ASSERT_TRUE(h.Init());
    WorkflowLog log(h);
    log.keyAnswers.push_back(KeyAnswer{{}, {}, "Bio Recipient 2048"});
    ShowData(h, log, "cs-v10");
    ASSERT_EQ(log.viewed.size(), 1u);
    EXPECT_EQ(log.viewed[0].request.signData, Blob("cs-v10", "ondrevik_CS_1"));
  }
  // The wrong key: the question whether to go on names the certificate the data are for.
  DialogHarness w("cs-data-wrong", KeySettings());
  ASSERT_TRUE(w.Init());
  WorkflowLog wrong(w);
  wrong.keyAnswers.push_back(KeyFile("rsa4096.p12", "secret", keytest::KeyDir()));
  w.prompts.AnswerMessage(IDNO);
  ShowData(w, wrong, "cs-two");
  EXPECT_EQ(wrong.events,
            (std::vector<std::string>{
                "key dialog", Mark("cs-two", "ondrevik_CS_A"),
                "message " + Text(2026, {"ondrevik_CS_A", "CN=Bio Recipient 2048"}), "unmark"}));
}

TEST(ContentSigningData, NextAndCancelOverTwoFields) {
  DialogHarness h("cs-data-two", KeySettings());
  ASSERT_TRUE(h.Init());
  WorkflowLog log(h);
  log.keyAnswers.push_back(KeyFile("modern.p12", "secret", keytest::KeyDir()));
  ShowData(h, log, "cs-two");
  ASSERT_EQ(log.viewed.size(), 2u);
  EXPECT_EQ(log.viewed[0].request.signData, Blob("cs-two", "ondrevik_CS_A"));
  EXPECT_EQ(log.viewed[1].request.signData, Blob("cs-two", "ondrevik_CS_B"));
  EXPECT_EQ(log.viewed[1].request.texts.user, "Bert Witness");
  log.viewerAnswers = {IDCANCEL};
  ShowData(h, log, "cs-two");
  EXPECT_EQ(log.events, (std::vector<std::string>{Mark("cs-two", "ondrevik_CS_A"),
                                                  "view Signature A", "unmark"}));
}

// ---- Saving the signed revision from the result dialog ---------------------------------------

TEST(ContentSigningRevision, TheResultDialogSavesTheSignedRevisionAndTheOriginal) {
  GuiApp();
  const std::filesystem::path document = ContentSigned("cs-two");
  const auto facts = FieldFacts("cs-two", "ondrevik_CS_A");
  const std::size_t revision = std::stoul(facts.at("revisionLength"));
  const std::size_t original = std::stoul(facts.at("contentLength"));
  const std::vector<std::uint8_t> whole = testsupport::ReadFile(document);
  ASSERT_LT(revision, whole.size());

  testsupport::ScratchDir dir("cs-revision");
  HookedPrompts prompts;
  CVerifyContantSigningDlg dialog(prompts);
  dialog.documentPath = QString::fromStdString(document.string());
  dialog.fieldTitle = "ondrevik_CS_A";
  dialog.revisionLength = static_cast<std::uint32_t>(revision);
  dialog.contentLength = static_cast<std::uint32_t>(original);
  dialog.OnInitDialog();
  const std::filesystem::path target = dir / "Revision.PDF";
  prompts.AnswerFile(target.string());
  dialog.findChild<QPushButton*>(dokmora::kIdCrcSaveRevision)->click();
  // The proposed name: the document's name, the marker and the field's title.
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].file.initialFileName, "cs-two_before_ondrevik_CS_A");
  EXPECT_EQ(testsupport::ReadFile(target),
            std::vector<std::uint8_t>(whole.begin(), whole.begin() + revision));
  EXPECT_EQ(testsupport::ReadFile(dir / "Revision_original.PDF"),
            std::vector<std::uint8_t>(whole.begin(), whole.begin() + original));
  // Both are documents of their own: the signed revision and the document before signing.
  std::string output;
  for (const char* name : {"Revision.PDF", "Revision_original.PDF"}) {
    EXPECT_EQ(
        testsupport::RunCommand(
            "qpdf --check " + testsupport::ShellQuote(dir / name) + " >/dev/null 2>&1", &output),
        0)
        << name;
  }

  // Without the length of a signed revision there is nothing to save.
  CVerifyContantSigningDlg none(prompts);
  none.OnInitDialog();
  EXPECT_FALSE(none.findChild<QPushButton*>(dokmora::kIdCrcSaveRevision)->isEnabled());
}

}  // namespace

// ---- Exporting the signature data of content-signing fields -----------------------------------

namespace {

// An export of a content-signed document, the key dialog answered with `key` when given.
struct ExportRunner : ExportHarness {
  explicit ExportRunner(const std::string& name, const char* key = "modern.p12")
      : ExportHarness(name, KeySettings()) {
    if (key) log.keyAnswers.push_back(KeyFile(key, "secret", keytest::KeyDir()));
  }
  void Export(const std::string& document) { ExportHarness::Export(ContentSigned(document)); }
};

// The exported blobs are long signatures.
constexpr int kSomePoints = 100;

TEST(ContentSigningExport, EachFieldsFilesByTitleAndNumber) {
  ExportRunner t("cs-export-two");
  t.Export("cs-two");
  EXPECT_EQ(t.log.events, (std::vector<std::string>{"key dialog", t.Summary(2, 2)}));
  std::vector<std::string> expected = Three("cs-two.pdf_ondrevik_CS_A_001");
  for (const std::string& name : Three("cs-two.pdf_ondrevik_CS_B_002")) expected.push_back(name);
  EXPECT_EQ(t.Files(), expected);
  ExpectExported(t.out(), "cs-two.pdf_ondrevik_CS_A_001", Blob("cs-two", "ondrevik_CS_A"),
                 kSomePoints);
  ExpectExported(t.out(), "cs-two.pdf_ondrevik_CS_B_002", Blob("cs-two", "ondrevik_CS_B"),
                 kSomePoints);

  // A record for the PKCS #12 key: its SIGN_DATA.
  std::filesystem::remove_all(t.out());
  std::filesystem::create_directories(t.out());
  t.Export("cs-v10");
  EXPECT_EQ(t.Files(), Three("cs-v10.pdf_ondrevik_CS_1_001"));
  ExpectExported(t.out(), "cs-v10.pdf_ondrevik_CS_1_001", Blob("cs-v10", "ondrevik_CS_1"),
                 kSomePoints);
}

TEST(ContentSigningExport, NamesStayInsideTheFolder) {
  ExportRunner t("cs-export-long");
  t.Export("cs-long-title");
  // The title cut to 64 characters, its separator and colon made '_'.
  const std::string title = "ondrevik_CS_Vertragsunterschrift_Kunde_" + std::string(25, 'x');
  EXPECT_EQ(t.Files(), Three("cs-long-title.pdf_" + title + "_001"));
}

TEST(ContentSigningExport, FieldsThatFailAreCountedButTakeNoNumber) {
  // Unreadable, no sign data, then two that export: numbers 1 and 2. (One runner at a time:
  // each answers the key dialogs that come up.)
  {
    ExportRunner t("cs-export-faulty");
    t.Export("cs-faulty");
    EXPECT_EQ(t.log.events,
              (std::vector<std::string>{
                  "key dialog", "message " + Text(2054, {"ondrevik_CS_Broken Mode:"}),
                  "message " + Text(2436, {"ondrevik_CS_NoSignData"}), t.Summary(2, 3)}));
    std::vector<std::string> expected = Three("cs-faulty.pdf_ondrevik_CS_Good_002");
    for (const std::string& name : Three("cs-faulty.pdf_ondrevik_CS_NoImage_001")) {
      expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(t.Files(), expected);
  }

  // The wrong key, answered Yes each time: no file and no summary.
  {
    ExportRunner wrong("cs-export-wrong", "rsa4096.p12");
    wrong.h.prompts.AnswerMessage(IDYES);
    wrong.h.prompts.AnswerMessage(IDYES);
    wrong.Export("cs-two");
    const std::string unknown = LoadString(2088);
    EXPECT_EQ(
        wrong.log.events,
        (std::vector<std::string>{"key dialog", "message " + Text(2026, {"ondrevik_CS_A", unknown}),
                                  "message " + Text(2026, {"ondrevik_CS_B", unknown})}));
    EXPECT_TRUE(wrong.Files().empty());
  }

  // No readable content-signing field at all: string 2037.
  ExportRunner none("cs-export-none");
  none.Export("cs-unreadable");
  EXPECT_EQ(none.log.events, (std::vector<std::string>{
                                 "key dialog", "message " + Text(2054, {"ondrevik_CS_1 Mode:"}),
                                 "message " + Text(2037)}));
}

}  // namespace

// ---- Where the result dialog stands ------------------------------------------------------------

// The result dialog leaves the marked field in sight: placed over the middle of its owner it
// would cover a mark near the top of the screen, so it stands below the mark, on the screen.
TEST(ContentSigningResult, TheDialogLeavesTheMarkInSight) {
  GuiApp();
  QWidget owner;
  HookedPrompts prompts;
  CVerifyContantSigningDlg dialog(prompts, &owner);
  dialog.OnInitDialog();
  const QRect screen = owner.screen()->availableGeometry();
  owner.setGeometry(QRect(QPoint(), QSize(screen.width() / 2, screen.height() / 2)));
  owner.move(screen.center() - owner.rect().center());
  const int height = dialog.frameGeometry().height();
  // A mark as tall as leaves just room for the dialog below it.
  const int room = screen.height() - height - controls::kGapBesideArea - 4;
  ASSERT_GT(room, 4) << "the screen is not taller than the dialog";
  const QRect mark(screen.left() + 10, screen.top() + 2, 100, room);
  dialog.keepInSight =
      Rect32{mark.left(), mark.top(), mark.left() + mark.width(), mark.top() + mark.height()};
  QRect centred(QPoint(), dialog.frameGeometry().size());
  centred.moveCenter(owner.frameGeometry().center());
  EXPECT_TRUE(centred.intersects(mark)) << "the dialog would not have covered the mark anyway";
  dialog.show();
  const QRect placed = dialog.frameGeometry();
  dialog.hide();
  EXPECT_FALSE(placed.intersects(mark))
      << "dialog " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
      << placed.height() << ", mark " << mark.x() << "," << mark.y() << " " << mark.width() << "x"
      << mark.height();
  EXPECT_GE(placed.top(), screen.top());
  EXPECT_LE(placed.bottom(), screen.bottom());
}

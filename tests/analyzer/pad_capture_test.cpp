// Pad capture with recording fakes of the eight capture components: the configuration map, the
// slot calls of CPadComponents for every pad type code, its failure handling and error texts,
// and the analyser's capture command from the configuration to the side's new signature.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "analyzer/pad_components.h"
#include "analyzer/pad_configuration.h"
#include "glview/selectable_scatter_graph.h"
#include "platform/components/comparison/comparison.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "support/test_paths.h"
#include "tests/analyzer/capture_fakes.h"
#include "tests/analyzer/capture_test_env.h"
#include "tests/analyzer/endless_comparison.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using capturetest::RecordingComponents;
using capturetest::Sample;
using capturetest::WriteConfiguration;
using components::capture::SignDataVariant;
using testsupport::ScriptedPrompts;
using Calls = std::vector<std::string>;

// ---- The configuration map --------------------------------------------------------------------

TEST(PadConfiguration, MapsTheToolsValues) {
  // result says whether the file has an [Options] group, not whether the pad is known: a group
  // without a usable pad type still gives true, with code -1 and port 1.
  struct Case {
    const char* ini;  // nullptr: no file at all
    bool result;
    int code;
    std::uint32_t port;
  };
  // The port is taken over only beside a pad type that uses it: 102 with port 3 gives 3, but 7,
  // which becomes code 5, and the unserved 133 leave it at 1. Numbers are read as plain decimal,
  // so 0x66 is unknown although it equals 102, and a port text such as COM4 falls back to 1.
  const Case cases[] = {
      {nullptr, false, -1, 1},
      {"[Other]\nPadType=102\n", false, -1, 1},
      {"[Options]\nTP_ComPort=3\n", true, -1, 1},  // no pad type: unknown, port not read
      {"[Options]\n", true, -1, 1},                // the group without any value
      {"[Other]\nPadType=102\n [Options] \r\n", true, -1, 1},
      {"[Options]\nPadType=7\nTP_ComPort=3\n", true, 5, 1},
      {"[Options]\nPadType=102\nTP_ComPort=3\n", true, 102, 3},
      {"[Options]\nPadType=102\n", true, 102, 1},
      {"[Options]\nPadType=132\nTP_ComPort=70000\n", true, 132, 70000},  // refused later
      {"[Options]\nPadType=123\nTP_ComPort=2\n", true, 123, 2},
      {"[Options]\nPadType=124\n", true, 124, 1},
      {"[Options]\nPadType=133\nTP_ComPort=2\n", true, -1, 1},
      {"[Options]\nPadType=5\n", true, -1, 1},
      {"[Options]\nPadType=0\n", true, -1, 1},
      {"[Options]\nPadType=4294967295\n", true, -1, 1},
      {"[Options]\nPadType=4294967296\n", true, -1, 1},
      {"[Options]\nPadType=-102\n", true, -1, 1},
      {"[Options]\nPadType=0x66\n", true, -1, 1},
      {"[Options]\nPadType=COM\n", true, -1, 1},
      {"[Options]\nPadType= 111 \nTP_ComPort=COM4\n", true, 111, 1},
  };
  testsupport::ScratchDir scratch("pad-configuration");
  int n = 0;
  for (const Case& c : cases) {
    // A new file name for each case keeps QSettings from answering with contents it cached for an
    // earlier path, and leaves the nullptr case with a path that does not exist.
    const fs::path file = scratch / ("case" + std::to_string(n++) + ".ini");
    if (c.ini) testsupport::WriteText(file, c.ini);
    QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    // 99 is no expected result of any case, so the checks also show that both outputs are written
    // when the function returns false.
    int code = 99;
    std::uint32_t port = 99;
    EXPECT_EQ(ReadPadConfiguration(settings, code, port), c.result) << (c.ini ? c.ini : "none");
    EXPECT_EQ(code, c.code) << (c.ini ? c.ini : "none");
    EXPECT_EQ(port, c.port) << (c.ini ? c.ini : "none");
  }

  // Every value the tool can write that names a pad the analyser serves.
  for (std::uint32_t value = 0; value < 300; ++value) {
    // The sweep covers the values around the served ones too, so a code added to the map by
    // accident fails here.
    const int code = orbitrace::PadTypeCodeFromValue(value);
    const bool listed = value == 101 || value == 102 || value == 105 || value == 106 ||
                        value == 111 || value == 112 || value == 113 || value == 115 ||
                        value == 116 || value == 121 || value == 122 || value == 123 ||
                        value == 124 || value == 131 || value == 132;
    // The value 7 becomes code 5, a listed value stays itself, and the rest give -1. The value 5
    // is therefore unknown although 5 is a valid code: codes and configured values are two
    // different number ranges.
    EXPECT_EQ(code, value == 7 ? 5 : listed ? static_cast<int>(value) : -1) << value;
    // The predicate has to agree with the map: true for the codes the map yields from these
    // values, false for -1.
    EXPECT_EQ(orbitrace::IsCapturePadCode(code), code != -1) << value;
  }
}

TEST(PadConfiguration, TheUsersSettingsComeBeforeTheMachines) {
  // The machine's settings live in a folder beside the user's, so both files can exist at once and
  // their precedence can be tested.
  const fs::path machine = fs::path(capturetest::ConfigurationFolder()).parent_path() / "machine";
  fs::create_directories(machine / "ondrevik");
  testsupport::WriteText(machine / "ondrevik" / "Varnolt.ini", "[Options]\nPadType=7\n");
  int code = 0;
  std::uint32_t port = 0;
  WriteConfiguration(false);
  ASSERT_TRUE(ReadPadConfiguration(code, port));  // the machine's file
  EXPECT_EQ(code, 5);
  // The machine's file still says 7 here. Getting 106 and port 12 shows that the user's group wins
  // while both are present.
  WriteConfiguration(true, "106", "12");
  ASSERT_TRUE(ReadPadConfiguration(code, port));
  EXPECT_EQ(code, 106);
  EXPECT_EQ(port, 12u);
  // Without this removal, later tests that expect no configuration at all would find the machine's
  // pad.
  fs::remove(machine / "ondrevik" / "Varnolt.ini");
  WriteConfiguration(false);
}

// ---- CPadComponents ---------------------------------------------------------------------------

TEST(PadComponents, CreatesAllEightAndCallsFourOfThem) {
  ScriptedPrompts prompts;
  {
    RecordingComponents fakes;
    CPadComponents pads(prompts);
    // One letter is recorded for each component made, so the string checks the order of creation
    // as well as the number.
    EXPECT_EQ(fakes.recorder().created, "ABCDEFGH");
    EXPECT_EQ(fakes.recorder().calls, capturetest::kCreationCalls);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(pads.HasComponent(i)) << i;
    EXPECT_EQ(pads.SelectedCode(), -1);
    pads.Release();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(pads.HasComponent(i)) << i;
  }
  {
    // Components that cannot be made stay missing, silently; their codes select nothing.
    RecordingComponents fakes("CH");
    // The argument "CH" names the two components that can be made. C still gets its creation call
    // C10(5), while H gets none.
    CPadComponents pads(prompts);
    EXPECT_EQ(fakes.recorder().created, "CH");
    EXPECT_EQ(fakes.recorder().calls, Calls({"C10(5)"}));
    // Code 5 is served by component F, which is missing here. The selection fails and the stored
    // code stays -1 instead of naming a pad that cannot be used.
    EXPECT_FALSE(pads.SelectPad(5, 0, 1, -1));
    EXPECT_EQ(pads.SelectedCode(), -1);
    EXPECT_TRUE(pads.SelectPad(102, 0, 1, -1));
    EXPECT_EQ(pads.SelectedCode(), 102);
  }
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(PadComponents, SelectionMakesEachCodesSetUpCalls) {
  // value, port and rate are the arguments handed to SelectPad. stored is the code kept
  // afterwards, which can differ from the one asked for and can be kept even when selected is
  // false.
  struct Case {
    int code;
    std::int16_t value, port;
    std::int32_t rate;
    bool selected;
    int stored;
    Calls calls;
  };
  // For H the code decides which set-up calls are made: 102, 106, 112, 113, 116, 122 and 132 get
  // type, port and rate; 111, 115, 121 and 131 type and rate; 101 and 105 the rate alone. A rate
  // of -1 drops the H24 call, so 106 with port 4 and rate -1 gives H16(s106), H17(s4). Codes 123,
  // 124 and 133 are stored but report failure without a call, while unknown codes leave -1.
  const Case cases[] = {
      {0, 0, 1, 1, true, 0, {"A18(16)"}},
      {1, 0, 1, 1, true, 1, {"A18(2)"}},
      {6, 0, 1, 1, true, 6, {"A18(10)"}},
      {30, 7, 1, 1, true, 1, {"A18(7)"}},  // the caller's value; kept as code 1
      {10, 0, 1, 1, true, 10, {}},
      {20, 0, 1, 1, true, 20, {}},
      {4, 0, 1, 1, true, 4, {}},
      {2, 0, 1, 1, true, 2, {}},
      {3, 0, 1, 1, true, 3, {}},
      {5, 0, 3, 2, true, 5, {}},
      {21, 0, 1, 1, true, 21, {}},
      {101, 0, 3, 2, true, 101, {"H24(2)"}},
      {101, 0, 3, -1, true, 101, {}},
      {105, 0, 3, 0, true, 105, {"H24(0)"}},
      {102, 0, 3, 1, true, 102, {"H16(s102)", "H17(s3)", "H24(1)"}},
      {106, 0, 4, -1, true, 106, {"H16(s106)", "H17(s4)"}},
      {112, 0, 5, 2, true, 112, {"H16(s112)", "H17(s5)", "H24(2)"}},
      {113, 0, 5, 2, true, 113, {"H16(s113)", "H17(s5)", "H24(2)"}},
      {116, 0, 5, 2, true, 116, {"H16(s116)", "H17(s5)", "H24(2)"}},
      {122, 0, 5, 2, true, 122, {"H16(s122)", "H17(s5)", "H24(2)"}},
      {132, 0, 5, 2, true, 132, {"H16(s132)", "H17(s5)", "H24(2)"}},
      {111, 0, 5, 1, true, 111, {"H16(s111)", "H24(1)"}},
      {115, 0, 5, -1, true, 115, {"H16(s115)"}},
      {121, 0, 5, 0, true, 121, {"H16(s121)", "H24(0)"}},
      {131, 0, 5, 2, true, 131, {"H16(s131)", "H24(2)"}},
      {123, 0, 5, 2, false, 123, {}},
      {124, 0, 5, 2, false, 124, {}},
      {133, 0, 5, 2, false, 133, {}},
      {-1, 0, 1, 1, false, -1, {}},
      {7, 0, 1, 1, false, -1, {}},
      {134, 0, 1, 1, false, -1, {}},
  };
  ScriptedPrompts prompts;
  for (const Case& c : cases) {
    // The fakes have to exist before CPadComponents, whose constructor makes the components. A new
    // pair for each case also starts the stored code at -1 again, so one row cannot lean on the
    // row before it.
    RecordingComponents fakes;
    CPadComponents pads(prompts);
    EXPECT_EQ(pads.SelectPad(c.code, c.value, c.port, c.rate), c.selected) << c.code;
    EXPECT_EQ(pads.SelectedCode(), c.stored) << c.code;
    EXPECT_EQ(fakes.CallsAfterCreation(), c.calls) << c.code;
  }
}

TEST(PadComponents, StartRunsTheSelectedComponentsCalls) {
  struct Case {
    int code;
    const char* text;
    Calls calls;
  };
  // Slot 7 starts the capture, except for C, which uses slot 8. A text reaches the pad through A25
  // or H12, and not when it has a single character: code 1 with "a" makes just the start call.
  // Codes 2 and 3 share component E and differ in the argument of E17, 0 or 1.
  const Case cases[] = {
      {0, "ab", {"A25(1,'ab')", "A7()"}},
      {1, "a", {"A7()"}},
      {10, "ab", {"B7()"}},
      {20, "ab", {"C8()"}},
      {4, "ab", {"D7()"}},
      {2, "", {"E17(0)", "E7()"}},
      {3, "ab", {"E17(1)", "E7()"}},
      {5, "ab", {"F7()"}},
      {21, "ab", {"G7()"}},
      {102, "Bitte hier", {"H12(1,'Bitte hier')", "H7()"}},
      {131, "\xC3\xA4", {"H7()"}},  // one character, however many bytes
  };
  ScriptedPrompts prompts;
  for (const Case& c : cases) {
    RecordingComponents fakes;
    CPadComponents pads(prompts);
    ASSERT_TRUE(pads.SelectPad(c.code, 0, 1, -1)) << c.code;
    // Drops the creation and set-up calls, such as A18 or H16, so the comparison sees what
    // StartCapture does by itself.
    fakes.recorder().calls.clear();
    EXPECT_EQ(pads.StartCapture(c.text), S_OK) << c.code;
    EXPECT_EQ(fakes.recorder().calls, c.calls) << c.code;
  }
  // A new object without any selection: starting and reading both answer E_NOINTERFACE and show no
  // message.
  RecordingComponents fakes;
  CPadComponents pads(prompts);
  EXPECT_EQ(pads.StartCapture("ab"), E_NOINTERFACE);
  SignDataVariant blob;
  EXPECT_EQ(pads.GetSignData(&blob), E_NOINTERFACE);
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(PadComponents, StartFailuresOfAAndHAreReported) {
  // failure is what the component's start call returns, returned is what StartCapture makes of it.
  // errorText and supportsErrorInfo control what the component can tell about the error.
  struct Case {
    int code;
    HRESULT failure;
    const char16_t* errorText;
    bool supportsErrorInfo;
    HRESULT returned;
    const char* message;  // nullptr: none
  };
  // For A and H, -94 gets a fixed message whatever the component's own text says, and -98 and -99
  // go back silently. Other failures become -3 and show the component's text, or the code in
  // hexadecimal when there is no text or no error info: -96 as 32 bits is 0xFFFFFFA0.
  const Case cases[] = {
      {102, -94, u"kein Pad", true, -3, "No pad found!"},
      {0, -94, u"", true, -3, "No pad found!"},
      {102, -98, u"cancelled", true, -98, nullptr},
      {0, -99, u"", true, -99, nullptr},
      {102, -95, u"The pad is busy.", true, -3, "The pad is busy."},
      {0, -96, u"Port COM3 cannot be opened.", true, -3, "Port COM3 cannot be opened."},
      {102, -96, u"", true, -3, "The signature pad reported an error (0xFFFFFFA0)."},
      {102, E_FAIL, u"hidden", false, -3, "The signature pad reported an error (0x80004005)."},
      // The other components' failures go back as they are, without a message.
      {5, -94, u"no pad", true, -94, nullptr},
      {10, -95, u"busy", true, -95, nullptr},
      {2, E_FAIL, u"busy", true, E_FAIL, nullptr},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    RecordingComponents fakes;
    // Looks up the letter of the component behind the code, so that with the slot number added it
    // forms the key of the call to fail: code 102 gives "H7". The codes in the table all start
    // through slot 7; a code of C would need slot 8.
    const char name =
        components::capture::kCaptureComponents[components::capture::FindPadCode(c.code)->component]
            .name;
    fakes.recorder().results[std::string(1, name) + "7"] = c.failure;
    fakes.recorder().errorText = c.errorText;
    fakes.recorder().supportsErrorInfo = c.supportsErrorInfo;
    CPadComponents pads(prompts);
    ASSERT_TRUE(pads.SelectPad(c.code, 0, 1, -1));
    EXPECT_EQ(pads.StartCapture(""), c.returned) << c.code << " " << c.failure;
    if (!c.message) {
      EXPECT_TRUE(prompts.shown().empty()) << c.code << " " << c.failure;
      continue;
    }
    // The assertion stops the test when no message was shown, because the next lines index the
    // first one.
    ASSERT_EQ(prompts.messageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(prompts.shown()[0].caption, "ondrevik Brenmoth");
    EXPECT_EQ(prompts.shown()[0].type, MB_SYSTEMMODAL | MB_ICONERROR);
  }
}

TEST(PadComponents, SignDataComesFromTheSelectedComponent) {
  ScriptedPrompts prompts;
  RecordingComponents fakes;
  CPadComponents pads(prompts);
  // No pad is selected yet, and the null pointer still gives E_INVALIDARG rather than
  // E_NOINTERFACE: the argument is checked before the selection.
  EXPECT_EQ(pads.GetSignData(nullptr), E_INVALIDARG);
  ASSERT_TRUE(pads.SelectPad(5, 0, 1, -1));
  fakes.recorder().blob = std::vector<std::uint8_t>{1, 2, 3};
  SignDataVariant blob;
  EXPECT_EQ(pads.GetSignData(&blob), S_OK);
  EXPECT_EQ(blob, fakes.recorder().blob);
  // Selecting another pad on the same object moves the reads to the new component, here from F to
  // C.
  ASSERT_TRUE(pads.SelectPad(20, 0, 1, -1));
  fakes.recorder().blob.reset();
  fakes.recorder().results["C13"] = E_FAIL;
  EXPECT_EQ(pads.GetSignData(&blob), E_FAIL);
  // blob still held 1, 2, 3 from the first read, so this checks that a failed read leaves no
  // earlier signature behind to be mistaken for a new one.
  EXPECT_FALSE(blob);
  // Codes 5 and 20 need no set-up calls, so the list holds just the two reads. The call with the
  // null pointer reached no component.
  EXPECT_EQ(fakes.CallsAfterCreation(), Calls({"F15(variant*)", "C13(variant*)"}));
}

TEST(PadComponents, ErrorTexts) {
  std::string text = "kept";
  EXPECT_EQ(CPadComponents::GetComErrorText(nullptr, Guid{}, text), E_FAIL);
  // A null interface pointer replaces the text, whereas a text read from a component is appended
  // to what the caller passed, as "Pad: " shows below.
  EXPECT_EQ(text, "Error bad Interface pointer!");

  ScriptedPrompts prompts;
  RecordingComponents fakes;
  const auto& h = components::capture::kCaptureComponents[components::capture::kH];
  std::shared_ptr<components::IComponent> object;
  void* iface = nullptr;
  ASSERT_EQ(components::CreateInstance(h.clsid, h.iid, object, iface), S_OK);
  // A plain pointer into the instance that object owns, so object has to outlive its use.
  auto* capture = static_cast<components::capture::ICaptureSlots*>(iface);

  text = "Pad: ";
  EXPECT_EQ(CPadComponents::GetComErrorText(object.get(), h.iid, text), S_FALSE);  // no object
  EXPECT_EQ(text, "Pad: ");
  fakes.recorder().errorText = u"Stift nicht gefunden \u2013 bitte pr\u00fcfen";
  fakes.recorder().results["H7"] = -95;
  // The failing call is made directly on the component, past CPadComponents. It is what leaves the
  // error information behind: the same query gave S_FALSE before it.
  capture->CallSlot(7, {});
  // Error information belonging to another interface is not reported. The text stays as it was,
  // and the query does not use the information up, since the next one with the right id still
  // finds it.
  EXPECT_EQ(CPadComponents::GetComErrorText(object.get(), Guid{}, text), S_FALSE);
  EXPECT_EQ(CPadComponents::GetComErrorText(object.get(), h.iid, text), S_OK);
  // The UTF-16 text arrives as UTF-8. The literal is split after \xBC because the f and e that
  // follow are hexadecimal digits and would otherwise be read as part of the escape.
  EXPECT_EQ(text,
            "Pad: Stift nicht gefunden \xE2\x80\x93 bitte pr\xC3\xBC"
            "fen");
  fakes.recorder().supportsErrorInfo = false;
  EXPECT_EQ(CPadComponents::GetComErrorText(object.get(), h.iid, text), E_NOINTERFACE);
}

TEST(PadComponents, TheOperationsTheAnalyserDoesNotUse) {
  // setText lists the calls of SetText, and calls those of the later queries. textResult differs
  // by component, as some have no way to give their text back.
  struct Case {
    int code;
    Calls setText;
    HRESULT firstResult;
    std::int32_t first;
    std::int32_t second;
    HRESULT textResult;
    Calls calls;  // the two queries and the text query
  };
  // The slots behind the first and second value depend on the component: A uses 9 then 8, B uses 8
  // then 9. H answers 50 for both without being called. C, D and F give E_NOTIMPL for the text,
  // also without a call, and E repeats its E17 call before taking a text.
  const Case cases[] = {
      {0, {"A16('hi')"}, S_OK, 42, 42, S_OK, {"A9(int*)", "A8(int*)", "A19(text*)"}},
      {10, {"B18('hi')"}, S_OK, 42, 42, S_OK, {"B8(int*)", "B9(int*)", "B16(text*)"}},
      {20, {"C17('hi')"}, S_OK, 42, 42, E_NOTIMPL, {"C12(int*)", "C11(int*)"}},
      {4, {"D15('hi')"}, S_OK, 42, 42, E_NOTIMPL, {"D10(int*)", "D9(int*)"}},
      {3, {"E17(1)", "E15('hi')"}, S_OK, 42, 42, S_OK, {"E10(int*)", "E9(int*)", "E18(text*)"}},
      {5, {"F12('hi')"}, S_OK, 42, 42, E_NOTIMPL, {"F14(int*)", "F13(int*)"}},
      {21, {"G15('hi')"}, S_OK, 42, 42, S_OK, {"G10(int*)", "G9(int*)", "G11(text*)"}},
      {102, {"H8('hi')"}, S_OK, 50, 50, S_OK, {"H11(text*)"}},
  };
  ScriptedPrompts prompts;
  for (const Case& c : cases) {
    RecordingComponents fakes;
    CPadComponents pads(prompts);
    std::string text;
    std::int32_t first = 0, second = 0;
    EXPECT_EQ(pads.SetText("hi"), E_NOINTERFACE);
    EXPECT_EQ(pads.GetText(text), E_NOINTERFACE);
    ASSERT_TRUE(pads.SelectPad(c.code, 0, 1, -1));
    fakes.recorder().calls.clear();
    EXPECT_EQ(pads.SetText("hi"), S_OK) << c.code;
    EXPECT_EQ(fakes.recorder().calls, c.setText) << c.code;
    fakes.recorder().calls.clear();
    EXPECT_EQ(pads.GetFirstValue(&first), c.firstResult) << c.code;
    EXPECT_EQ(pads.GetSecondValue(&second), S_OK) << c.code;
    // The null pointer is refused before the component is reached: calls holds one query for each
    // value and no third.
    EXPECT_EQ(pads.GetFirstValue(nullptr), E_POINTER) << c.code;
    EXPECT_EQ(pads.GetText(text), c.textResult) << c.code;
    EXPECT_EQ(first, c.first) << c.code;
    EXPECT_EQ(second, c.second) << c.code;
    EXPECT_EQ(text, c.textResult == S_OK ? "pad text" : "") << c.code;
    EXPECT_EQ(fakes.recorder().calls, c.calls) << c.code;
  }
}

// ---- The capture command ----------------------------------------------------------------------

class CaptureCommand : public capturetest::CaptureDialogTest {
 protected:
  // Other bytes than signature-a.sdb, which both sides hold after the import, so a replaced side
  // can be told from an untouched one.
  std::vector<std::uint8_t> captured_ = Sample("signature-b.sdb");
};

// Every pad type the configuration can yield, with its set-up calls and the side it fills.
TEST_F(CaptureCommand, EveryPadTypeTheConfigurationCanYield) {
  struct Case {
    const char* padType;
    const char* comPort;  // nullptr: not written
    int rateEntry;        // 0 "Pad setting", 1 125 Hz, 2 250 Hz, 3 500 Hz
    Calls calls;          // after the creation calls
  };
  // The rate entry less one becomes the argument of H24, and entry 0 leaves the call out: entry 3
  // gives H24(2). A port that is not written counts as 1, and 32767 is the largest a signed 16-bit
  // field holds. 70000 does no harm for 121, which takes no port.
  const Case cases[] = {
      {"7", "3", 2, {"F7()", "F15(variant*)"}},  // F takes no port and no rate
      {"101", "3", 0, {"H7()", "H9(variant*)"}},
      {"101", "3", 1, {"H24(0)", "H7()", "H9(variant*)"}},
      {"105", nullptr, 3, {"H24(2)", "H7()", "H9(variant*)"}},
      {"102", "3", 2, {"H16(s102)", "H17(s3)", "H24(1)", "H7()", "H9(variant*)"}},
      {"106", nullptr, 0, {"H16(s106)", "H17(s1)", "H7()", "H9(variant*)"}},
      {"112", "32767", 3, {"H16(s112)", "H17(s32767)", "H24(2)", "H7()", "H9(variant*)"}},
      {"113", "4", 1, {"H16(s113)", "H17(s4)", "H24(0)", "H7()", "H9(variant*)"}},
      {"116", "4", 2, {"H16(s116)", "H17(s4)", "H24(1)", "H7()", "H9(variant*)"}},
      {"122", "4", 3, {"H16(s122)", "H17(s4)", "H24(2)", "H7()", "H9(variant*)"}},
      {"132", "4", 1, {"H16(s132)", "H17(s4)", "H24(0)", "H7()", "H9(variant*)"}},
      {"111", "4", 2, {"H16(s111)", "H24(1)", "H7()", "H9(variant*)"}},
      {"115", "4", 0, {"H16(s115)", "H7()", "H9(variant*)"}},
      {"121", "70000", 3, {"H16(s121)", "H24(2)", "H7()", "H9(variant*)"}},  // port unused
      {"131", "4", 1, {"H16(s131)", "H24(0)", "H7()", "H9(variant*)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padType);
    WriteConfiguration(true, c.padType,
                       c.comPort ? std::optional<std::string>(c.comPort) : std::nullopt);
    RecordingComponents fakes;
    fakes.recorder().blob = captured_;
    auto dlg = Started(sample_);
    ChooseRate(*dlg, 2, c.rateEntry);
    dlg->OnBnClickedCapture2();
    // Counts the whole list, creation calls included, so a second creation of the components
    // during one capture would show.
    EXPECT_EQ(fakes.recorder().calls.size(), capturetest::kCreationCalls.size() + c.calls.size());
    EXPECT_EQ(fakes.CallsAfterCreation(), c.calls);
    EXPECT_TRUE(prompts_.shown().empty());
    // The captured blob replaces side 2; side 1 keeps the imported file.
    EXPECT_EQ(SlotBytes(*dlg, 2), captured_);
    // A count of 1 shows that the capture replaced the stored signature instead of adding a second
    // one. The file name is emptied because the side no longer comes from a file.
    EXPECT_EQ(dlg->StoredBlobCount(2), 1);
    EXPECT_EQ(dlg->SideFileName(2), "");
    EXPECT_EQ(Description(*dlg, 2), "The signature has been captured from a signature device");
    EXPECT_GT(dlg->View(2)->GetCount(), 0);
    EXPECT_EQ(SlotBytes(*dlg, 1), Sample("signature-a.sdb"));
    EXPECT_EQ(Description(*dlg, 1), sample_);
  }
}

TEST_F(CaptureCommand, ConfigurationsThatCaptureNothing) {
  // componentsMade tells how far the command got: a refused configuration ends it before any
  // component is created.
  struct Case {
    bool withGroup;
    const char* padType;
    const char* comPort;
    const char* message;  // nullptr: none
    bool componentsMade;
  };
  // For 123 and 124 the configuration is accepted and the components are made, then SelectPad
  // returns false and the command ends without a message. 32768 is the first port past the signed
  // 16-bit range, one more than the 32767 accepted in the test above.
  const Case cases[] = {
      {false, nullptr, nullptr, "No pad configured.", false},
      {true, nullptr, "3", "Unknown pad configured.", false},
      {true, "5", nullptr, "Unknown pad configured.", false},
      {true, "133", nullptr, "Unknown pad configured.", false},
      {true, "123", "3", nullptr, true},  // selected, but selection reports failure
      {true, "124", nullptr, nullptr, true},
      // A port the component's 16-bit field cannot hold is refused, not cut to another port.
      {true, "102", "70000", "The COM port 70000 of the pad configuration is out of range.", false},
      {true, "132", "32768", "The COM port 32768 of the pad configuration is out of range.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padType ? c.padType : "none");
    WriteConfiguration(c.withGroup,
                       c.padType ? std::optional<std::string>(c.padType) : std::nullopt,
                       c.comPort ? std::optional<std::string>(c.comPort) : std::nullopt);
    RecordingComponents fakes;
    fakes.recorder().blob = captured_;
    // The prompts belong to the fixture and outlive a single case, so messages of the row before
    // have to go first.
    prompts_.clear();
    auto dlg = Started(sample_);
    dlg->OnBnClickedCapture1();
    EXPECT_EQ(fakes.recorder().created, c.componentsMade ? "ABCDEFGH" : "");
    EXPECT_EQ(fakes.CallsAfterCreation(), Calls());
    if (c.message) {
      ASSERT_EQ(prompts_.messageTexts(), std::vector<std::string>{c.message});
      EXPECT_EQ(prompts_.shown()[0].type, MB_ICONERROR);
    } else {
      EXPECT_TRUE(prompts_.shown().empty());
    }
    EXPECT_EQ(SlotBytes(*dlg, 1), Sample("signature-a.sdb"));
    EXPECT_EQ(Description(*dlg, 1), sample_);
  }
}

// The tool leaves an [Options] group without values when no pad type was ever chosen: the
// configuration is there and the pad unknown, from the user's file as from the machine's.
TEST_F(CaptureCommand, AnOptionsGroupWithoutValuesIsAnUnknownPad) {
  const fs::path user = fs::path(capturetest::ConfigurationFolder()) / "ondrevik" / "Varnolt.ini";
  const fs::path machine = fs::path(capturetest::ConfigurationFolder()).parent_path() / "machine" /
                           "ondrevik" / "Varnolt.ini";
  for (const fs::path& file : {user, machine}) {
    SCOPED_TRACE(file.string());
    // Takes away the user's group first, so that in the second round the machine's file is the one
    // that counts.
    WriteConfiguration(false);
    fs::create_directories(file.parent_path());
    testsupport::WriteText(file, "; written by the tool\n[Options]\n");
    RecordingComponents fakes;
    prompts_.clear();
    auto dlg = Started(sample_);
    dlg->OnBnClickedCapture2();
    EXPECT_EQ(prompts_.messageTexts(), std::vector<std::string>{"Unknown pad configured."});
    EXPECT_EQ(fakes.recorder().created, "");
    EXPECT_EQ(SlotBytes(*dlg, 2), Sample("signature-a.sdb"));
    // Neither file may stay: the user's would hide the machine's in the next round, and the
    // machine's would give later tests a configuration they do not expect.
    fs::remove(file);
  }
}

// The side changes only when the pad hands over a signature: a failed or cancelled start and a
// sign-data call that gives nothing leave the previous one.
TEST_F(CaptureCommand, ACaptureThatGivesNothingKeepsThePreviousSignature) {
  struct Case {
    const char* failingSlot;
    HRESULT failure;
    bool blob;
    const char* message;
  };
  // The H9 row has a signature ready and still changes nothing: the returned code decides, not the
  // bytes. The last row is the reverse, a successful call without an array. Neither shows a
  // message, unlike a failed start.
  const Case cases[] = {
      {"H7", -94, true, "No pad found!"},    {"H7", -98, true, nullptr},
      {"H7", -95, true, "The pad is busy."}, {"H9", E_FAIL, true, nullptr},
      {nullptr, S_OK, false, nullptr},  // no array
  };
  WriteConfiguration(true, "102", "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    RecordingComponents fakes;
    if (c.failingSlot) fakes.recorder().results[c.failingSlot] = c.failure;
    // Set for every row, but shown just for -95: -94 has its own fixed message, -98 counts as a
    // cancel, and a failed H9 is not reported.
    fakes.recorder().errorText = u"The pad is busy.";
    if (c.blob) fakes.recorder().blob = captured_;
    prompts_.clear();
    auto dlg = Started(sample_);
    // Taken before the command, so the check at the end also catches a view that was cleared or
    // redrawn while the stored bytes stayed the same.
    const int pointsBefore = dlg->View(1)->GetCount();
    dlg->OnBnClickedCapture1();
    EXPECT_EQ(prompts_.messageTexts(),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(SlotBytes(*dlg, 1), Sample("signature-a.sdb"));
    EXPECT_EQ(dlg->StoredBlobCount(1), 1);
    EXPECT_EQ(dlg->SideFileName(1), sample_);
    EXPECT_EQ(Description(*dlg, 1), sample_);
    EXPECT_EQ(dlg->View(1)->GetCount(), pointsBefore);
  }
  // An empty array is no signature either.
  RecordingComponents fakes;
  // An array that is present with zero bytes, unlike the last row above, where there is no array
  // at all.
  fakes.recorder().blob = std::vector<std::uint8_t>();
  auto dlg = Started(sample_);
  dlg->OnBnClickedCapture1();
  EXPECT_EQ(SlotBytes(*dlg, 1), Sample("signature-a.sdb"));
}

TEST_F(CaptureCommand, AVersion11CaptureIsKeptButNotShown) {
  WriteConfiguration(true, "7");
  RecordingComponents fakes;
  std::vector<std::uint8_t> v11 = captured_;
  // Only the first byte differs from the capture that is drawn in the tests above, so it alone
  // decides that this one is not shown.
  v11[0] = 11;
  fakes.recorder().blob = v11;
  auto dlg = Started(sample_);
  dlg->OnBnClickedCapture1();
  EXPECT_EQ(SlotBytes(*dlg, 1), v11);
  EXPECT_EQ(Description(*dlg, 1), "The signature has been captured from a signature device");
  // The view is emptied, so the imported signature's points do not stay on screen beside a
  // description and bytes that belong to the capture.
  EXPECT_EQ(dlg->View(1)->GetCount(), 0);
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(CaptureCommand, ACaptureStopsARunningComparisonFirst) {
  // The comparison gets this counter by reference, and the test waits on it to know that the work
  // has really begun before it captures.
  std::atomic<int> started{0};
  components::RegisterFactory(components::kClsidComparison, [&started] {
    return std::make_unique<analyzertest::EndlessComparison>(started);
  });
  WriteConfiguration(true, "102", "3");
  RecordingComponents fakes;
  fakes.recorder().blob = captured_;
  auto dlg = Started(sample_);
  dlg->OnBnClickedCompare();
  // The deadline keeps the test from hanging if the comparison never starts, and qWait lets the
  // dialog's events run while waiting.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (started.load() < 1 && std::chrono::steady_clock::now() < end) QTest::qWait(1);
  ASSERT_TRUE(dlg->IsComparisonRunning());

  dlg->OnBnClickedCapture2();
  // Checked straight after the handler returns: the stop is complete by then and does not depend
  // on later events.
  EXPECT_FALSE(dlg->IsComparisonRunning());
  EXPECT_EQ(dlg->ComparisonResult(), compare_result::kStopped);
  EXPECT_EQ(SlotBytes(*dlg, 2), captured_);
  // Gives late notifications of the stopped comparison time to arrive. None of them may bring up a
  // message after the capture.
  QTest::qWait(30);
  EXPECT_TRUE(prompts_.shown().empty());
  // The factory's lambda refers to the local counter, so it has to be replaced before the test
  // returns and other tests compare signatures.
  components::RegisterFactory(components::kClsidComparison, {});
}

}  // namespace

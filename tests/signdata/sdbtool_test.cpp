// sdbtool as a program: dump, gen, and its answers to bad input.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/test_paths.h"
#include "tests/signdata/signdata_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace signdatatest;
using testsupport::ShellQuote;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun Sdbtool(const std::string& arguments, const testsupport::ScratchDir& dir) {
  const auto errFile = dir / "stderr.txt";
  ToolRun run;
  run.status = testsupport::RunCommand(ShellQuote(std::string(testpaths::kBinDir) + "/sdbtool") +
                                           " " + arguments + " 2>" + ShellQuote(errFile.string()),
                                       &run.out);
  const auto err = testsupport::ReadFile(errFile);
  run.err.assign(err.begin(), err.end());
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Sample(const char* name) {
  return ShellQuote(std::string(testpaths::kSourceDir) + "/samples/" + name);
}

TEST(Sdbtool, DumpPrintsTheHeaderThenThePoints) {
  testsupport::ScratchDir dir("sdbtool-dump");
  const ToolRun run = Sdbtool("dump " + Sample("signature-a.sdb"), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  const std::vector<std::string> header = {
      "version: 10",       "formatWord: 1",     "deviceType: 58",    "flags: 0x0200",
      "xResolution: 1000", "yResolution: 1000", "padWidth: 2150",    "padHeight: 1700",
      "timeStep: 4",       "penUpCount: 2",     "penDownCount: 878", "maxPressure: 1023",
      "points: 880"};
  ASSERT_GT(lines.size(), header.size());
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 13), header);
  ASSERT_EQ(lines.size(), 13u + 880u);

  // The points against the payload decoded with zlib directly.
  const auto blob =
      testsupport::ReadFile(std::string(testpaths::kSourceDir) + "/samples/signature-a.sdb");
  const auto payload = reference::ZlibUncompress(std::span(blob).subspan(28), 1u << 20);
  auto word = [&](std::size_t at) {
    return static_cast<std::int32_t>(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16 |
                                     static_cast<std::uint32_t>(payload[at + 3]) << 24);
  };
  const auto firstTime = static_cast<std::uint32_t>(word(12));
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{400}, std::size_t{879}}) {
    std::ostringstream expected;
    expected << i << ' ' << word(16 * i) << ' ' << word(16 * i + 4) << ' ' << word(16 * i + 8)
             << ' ' << static_cast<std::uint32_t>(word(16 * i + 12)) - firstTime;
    EXPECT_EQ(lines[13 + i], expected.str());
  }
}

TEST(Sdbtool, GenWritesWhatOutsideMeansAndDumpReadBack) {
  testsupport::ScratchDir dir("sdbtool-gen");
  testsupport::WriteText(dir / "points.txt",
                         "# x y pressure time\n"
                         "100 200 0 0\n"
                         "110 205 300 4\n"
                         "\n"
                         "120 210 320 9\n"
                         "130 215 0 13\n"
                         "  140\t220 350 17\n"
                         "-150 225 360 21\n");
  const std::vector<reference::RawPoint> points = {{100, 200, 0, 0},    {110, 205, 300, 4},
                                                   {120, 210, 320, 9},  {130, 215, 0, 13},
                                                   {140, 220, 350, 17}, {-150, 225, 360, 21}};
  const auto key = SignDataKey();
  for (std::uint32_t version : {8u, 9u, 10u}) {
    for (const char* flags : {"0", "0x0008", "0x0200", "520"}) {
      SCOPED_TRACE(std::to_string(version) + " " + flags);
      const auto out = dir / "out.sdb";
      const ToolRun gen =
          Sdbtool("gen --version " + std::to_string(version) + " --flags " + flags +
                      " --device-type 21 --time-step 5 --pad-height 1600 " +
                      ShellQuote((dir / "points.txt").string()) + " " + ShellQuote(out.string()),
                  dir);
      ASSERT_EQ(gen.status, 0) << gen.err;
      const auto blob = testsupport::ReadFile(out);
      const std::uint16_t flagBits = static_cast<std::uint16_t>(std::stoul(flags, nullptr, 0));

      reference::HeaderFields h;
      h.version = version;
      h.deviceType = 21;
      h.flags = flagBits;
      h.padHeight = 1600;
      h.timeStep = 5;
      h.penUpCount = 1;
      h.penDownCount = 5;
      h.maxPressure = version == 8 ? 0 : 255;
      const auto header = reference::Header(h);
      ASSERT_GT(blob.size(), 28u);
      EXPECT_TRUE(std::equal(header.begin(), header.end(), blob.begin()));

      const auto plain = reference::Payload(version, points, {3});
      std::vector<std::uint8_t> payload(blob.begin() + 28, blob.end());
      if (flagBits & 0x0008) payload = reference::OpenSslBlowfish(key, payload, false);
      if (flagBits & 0x0200) payload = reference::ZlibUncompress(payload, 4096);
      payload.resize(plain.size());
      EXPECT_EQ(payload, plain);

      const ToolRun dump = Sdbtool("dump " + ShellQuote(out.string()), dir);
      ASSERT_EQ(dump.status, 0) << dump.err;
      const auto lines = Lines(dump.out);
      ASSERT_EQ(lines.size(), 13u + 6u);
      EXPECT_EQ(lines[12], "points: 6");
      EXPECT_EQ(lines[13 + 5], version == 10  ? "5 -150 225 360 21"
                               : version == 9 ? "5 -150 225 360 25"
                                              : "5 -150 225 1 25");
    }
  }
}

TEST(Sdbtool, BadInputGivesOneLineOnStandardErrorAndStatus1) {
  testsupport::ScratchDir dir("sdbtool-bad");
  testsupport::WriteFile(dir / "short.sdb", std::vector<std::uint8_t>(27, 1));
  std::vector<std::uint8_t> v11(40, 0);
  v11[0] = 11;
  testsupport::WriteFile(dir / "v11.sdb", v11);
  reference::HeaderFields h;
  h.flags = 0x0200;  // compressed, but the payload is not a zlib stream
  h.penDownCount = 5;
  auto garbage = reference::Header(h);
  garbage.resize(200, 0x5A);
  testsupport::WriteFile(dir / "garbage.sdb", garbage);
  testsupport::WriteText(dir / "empty.txt", "# nothing\n\n");
  testsupport::WriteText(dir / "bad.txt", "1 2 3 4\n5 6 x 8\n");
  testsupport::WriteText(dir / "origin.txt", "1 2 3 4\n0 0 3 8\n");
  testsupport::WriteText(dir / "huge.txt", "2147483648 1 1 1\n");
  testsupport::WriteFile(dir / "huge.sdb", {});
  testsupport::WriteText(dir / "good.txt", "1 2 3 4\n5 6 7 8\n");
  std::filesystem::resize_file(dir / "huge.sdb", (64u << 20) + 1);

  auto in = [&](const char* name) { return ShellQuote((dir / name).string()); };
  const std::string cases[] = {
      "",
      "frobnicate",
      "dump",
      "dump " + in("missing.sdb"),
      "dump " + ShellQuote(dir.path().string()),
      "dump " + in("short.sdb"),
      "dump " + in("v11.sdb"),
      "dump " + in("garbage.sdb"),
      "dump " + in("huge.sdb"),
      "gen " + in("empty.txt") + " " + in("o.sdb"),
      "gen " + in("bad.txt") + " " + in("o.sdb"),
      "gen " + in("origin.txt") + " " + in("o.sdb"),
      "gen " + in("huge.txt") + " " + in("o.sdb"),
      "gen --version 11 " + in("bad.txt") + " " + in("o.sdb"),
      "gen --flags 0x10000 " + in("bad.txt") + " " + in("o.sdb"),
      "gen --colour red " + in("bad.txt") + " " + in("o.sdb"),
      "gen --flags",
      "gen " + in("bad.txt"),
      "gen " + in("good.txt") + " " + ShellQuote((dir / "no" / "such" / "dir.sdb").string()),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const ToolRun run = Sdbtool(args, dir);
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("sdbtool: ", 0), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "o.sdb"));

  const ToolRun help = Sdbtool("--help", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("sdbtool gen [options] POINTS OUT.sdb"), std::string::npos);
}

}  // namespace

#include "analyzer/pad_configuration.h"

#include <QFile>
#include <QSettings>
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>

namespace orbitrace {
namespace {

constexpr std::array<int, 15> kSameCodes = {101, 102, 105, 106, 111, 112, 113, 115,
                                            116, 121, 122, 123, 124, 131, 132};
constexpr std::uint32_t kSerialPadValue = 7;
constexpr int kSerialPadCode = 5;
constexpr std::uint32_t kDefaultComPort = 1;

const QString kGroup = QStringLiteral("Options");
const QString kPadType = QStringLiteral("PadType");
const QString kComPort = QStringLiteral("TP_ComPort");

// A DWORD value as the tool writes it: a decimal number from 0 to 4294967295 (blanks around it
// allowed). Nothing when the value is missing or is anything else.
std::optional<std::uint32_t> DwordValue(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  if (!value.isValid()) return std::nullopt;
  const std::string text = value.toString().trimmed().toStdString();
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Whether the INI file `file` has a line "[group]". QSettings lists only groups that hold
// values, but the tool's group is there, and the pad merely unknown, as soon as its header is.
bool IniFileHasGroup(const QString& file, const QString& group) {
  if (file.isEmpty()) return false;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = "[" + group.toUtf8() + "]";
  while (!in.atEnd()) {
    if (in.readLine().trimmed() == header) return true;
  }
  return false;
}

// The group is configured when QSettings finds a value in it, or when one of the files it reads
// (its own and, with fallbacks, the machine's) has the group's header.
bool HasGroup(QSettings& settings, const QString& group) {
  if (settings.childGroups().contains(group)) return true;
  if (settings.format() != QSettings::IniFormat) return false;
  if (IniFileHasGroup(settings.fileName(), group)) return true;
  if (settings.scope() != QSettings::UserScope || !settings.fallbacksEnabled() ||
      settings.applicationName().isEmpty()) {
    return false;
  }
  const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, settings.organizationName(),
                          settings.applicationName());
  return IniFileHasGroup(machine.fileName(), group);
}

}  // namespace

int PadTypeCodeFromValue(std::uint32_t value) {
  if (value == kSerialPadValue) return kSerialPadCode;
  if (value > 0xFFFF) return -1;
  const int code = static_cast<int>(value);
  return std::find(kSameCodes.begin(), kSameCodes.end(), code) != kSameCodes.end() ? code : -1;
}

bool IsCapturePadCode(int code) {
  return code == kSerialPadCode ||
         std::find(kSameCodes.begin(), kSameCodes.end(), code) != kSameCodes.end();
}

}  // namespace orbitrace

bool ReadPadConfiguration(QSettings& options, int& code, std::uint32_t& comPort) {
  code = -1;
  comPort = orbitrace::kDefaultComPort;
  if (!orbitrace::HasGroup(options, orbitrace::kGroup)) return false;

  options.beginGroup(orbitrace::kGroup);
  if (const auto type = orbitrace::DwordValue(options, orbitrace::kPadType)) {
    code = orbitrace::PadTypeCodeFromValue(*type);
  }
  if (code >= 101 && code <= 132) {
    comPort = orbitrace::DwordValue(options, orbitrace::kComPort).value_or(comPort);
  }
  options.endGroup();
  return true;
}

bool ReadPadConfiguration(int& code, std::uint32_t& comPort) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ondrevik"),
                     QStringLiteral("Varnolt"));
  return ReadPadConfiguration(settings, code, comPort);
}

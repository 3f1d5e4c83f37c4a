#pragma once
// printf-style formatting of table texts ("%s failed with error 0x%X in %s") without trusting
// that the text's conversions match the arguments: each conversion takes the next argument and
// formats it by its own type, so a translated text with a wrong or missing conversion can give
// an odd message but never undefined behaviour. Supported: flags "-+ 0#", width, precision,
// length modifiers (ignored), conversions d i u x X o c s f e g and %%.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class FormatArg {
 public:
  FormatArg(std::string_view s) : value_(std::string(s)) {}
  FormatArg(const std::string& s) : value_(s) {}
  FormatArg(const char* s) : value_(std::string(s ? s : "")) {}
  FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(double v) : value_(v) {}

  const std::variant<std::string, std::int64_t, std::uint64_t, double>& value() const {
    return value_;
  }

 private:
  std::variant<std::string, std::int64_t, std::uint64_t, double> value_;
};

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

#include "platform/winapi/format_text.h"

#include <cstdio>
#include <vector>

namespace {

template <class... T>
std::string printfOne(const std::string& spec, T... value) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value...);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buffer)
    return std::string(buffer, static_cast<std::size_t>(n));
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), spec.c_str(), value...);
  return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string asText(const FormatArg& arg) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else {
          return std::to_string(v);
        }
      },
      arg.value());
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // Collect flags, width and precision (digits only; '*' is not supported and is dropped).
    std::string spec = "%";
    while (i < format.size() &&
           std::string_view("-+ 0#").find(format[i]) != std::string_view::npos) {
      spec.push_back(format[i++]);
    }
    int digits = 0;
    while (i < format.size() && ((format[i] >= '0' && format[i] <= '9') || format[i] == '.') &&
           ++digits <= 6) {
      spec.push_back(format[i++]);
    }
    while (i < format.size() &&
           std::string_view("hlLqjztI0123456789*").find(format[i]) != std::string_view::npos) {
      ++i;  // length modifiers (also "I64"): our arguments carry their own width
    }
    if (i >= format.size()) break;
    char conv = format[i++];
    if (next == args.end()) continue;  // a conversion without an argument gives nothing
    const FormatArg& arg = *next++;
    const auto& v = arg.value();
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'c': {
        if (std::holds_alternative<std::string>(v)) {
          out += printfOne(spec + "s", std::get<std::string>(v).c_str());
          break;
        }
        long long n = std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v)
                      : std::holds_alternative<std::uint64_t>(v)
                          ? static_cast<long long>(std::get<std::uint64_t>(v))
                          : static_cast<long long>(std::get<double>(v));
        if (conv == 'c') {
          out += printfOne(spec + "c", static_cast<int>(n));
        } else if (conv == 'd' || conv == 'i') {
          out += printfOne(spec + "lld", n);
        } else {
          // Unsigned conversions of a 32-bit value show its 32 bits, as with "%X" of a DWORD.
          unsigned long long u =
              std::holds_alternative<std::int64_t>(v) && n < 0 && n >= INT32_MIN
                  ? static_cast<unsigned long long>(static_cast<std::uint32_t>(n))
                  : static_cast<unsigned long long>(n);
          out += printfOne(spec + "ll" + conv, u);
        }
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'F':
      case 'E':
      case 'G': {
        double d = std::holds_alternative<double>(v) ? std::get<double>(v)
                   : std::holds_alternative<std::int64_t>(v)
                       ? static_cast<double>(std::get<std::int64_t>(v))
                   : std::holds_alternative<std::uint64_t>(v)
                       ? static_cast<double>(std::get<std::uint64_t>(v))
                       : 0.0;
        if (std::holds_alternative<std::string>(v)) {
          out += printfOne(spec + "s", std::get<std::string>(v).c_str());
        } else {
          out += printfOne(spec + conv, d);
        }
        break;
      }
      default:  // 's', 'S' and anything unknown: the argument as text
        out += printfOne(spec + "s", asText(arg).c_str());
        break;
    }
  }
  return out;
}

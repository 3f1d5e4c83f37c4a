/*
 * Turns the text of a PDF date into seconds since 1970 in UTC. A cursor walks from the year down
 * to the seconds, parts missing at the end of the text keep their defaults, and the civil date
 * becomes a day count that the zone offset then shifts.
 */
#include "verify/pdf_date.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Years here begin in March, which puts the leap day last: March 1 is day 0 and January 1 is day
  // 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<std::int64_t> ParsePdfDate(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  if (text.starts_with(u"D:")) text.remove_prefix(2);
  std::size_t i = 0;
  auto digits = [&](std::size_t count, int& out) {
    if (i + count > text.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const char16_t c = text[i + k];
      if (c < u'0' || c > u'9') return false;
      out = out * 10 + (c - u'0');
    }
    i += count;
    return true;
  };
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (!digits(4, year)) return std::nullopt;
  if (digits(2, month) && digits(2, day) && digits(2, hour) && digits(2, minute)) {
    digits(2, second);
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::int64_t seconds =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    const int sign = text[i] == u'+' ? 1 : -1;
    ++i;
    int offsetHours = 0, offsetMinutes = 0;
    if (digits(2, offsetHours)) {
      if (i < text.size() && text[i] == u'\'') ++i;
      digits(2, offsetMinutes);
      // A zone ahead of UTC shows a later clock time, so "+02'00'" takes 7200 seconds off.
      seconds -= sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
  }
  return seconds;
}

#pragma once
// The pad configuration that the pad maker's configuration tool Varnolt writes: which pad is
// connected ("PadType") and on which COM port ("TP_ComPort"). The analyser reads it afresh for
// every capture, so a change in the tool takes effect at the next capture.
//
// It lives in an INI file, group [Options], as QSettings keeps the tool's settings: the user's
// ondrevik/Varnolt.ini under the configuration folder (~/.config), falling back to the
// machine's one (/etc/xdg/ondrevik/Varnolt.ini). docs/pad-capture.md has a sample.

#include <cstdint>

class QSettings;

namespace orbitrace {

// The pad type code of a "PadType" value: 7 gives 5 (the serial pads); 101, 102, 105, 106, 111,
// 112, 113, 115, 116, 121, 122, 123, 124, 131 and 132 give themselves; anything else -1.
int PadTypeCodeFromValue(std::uint32_t value);

// Whether the capture knows how to select a pad of `code`: 5 and the codes above but -1.
bool IsCapturePadCode(int code);

}  // namespace orbitrace

// Reads the configuration from the tool's settings. False only when there is none (no file, or
// no [Options] group; a group without values counts as there). Otherwise `code` is the pad type
// code (-1 when "PadType" is missing or not a 32-bit unsigned number) and `comPort` the COM port
// ("TP_ComPort", read for the codes 101 to 132 only; 1 when missing or not a number).
bool ReadPadConfiguration(int& code, std::uint32_t& comPort);
// The same from `settings`.
bool ReadPadConfiguration(QSettings& settings, int& code, std::uint32_t& comPort);

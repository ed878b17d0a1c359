#pragma once
// Value encoding of the wire protocol: WireStrings, counted texts and the
// SendType forms that carry a number or a text in as few bytes as its precision
// allows. Readers never go past the buffer's read limit: a short or malformed
// value gives 0 or "" and leaves buffer.failed() set.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/buffer.h"
#include "platform/value.h"

namespace wire {

// The longest text a u16 count can announce.
inline constexpr size_t kMaxWireStringBytes = 65535;

// SendType codes (see send_type_* helpers for the fixed-point layout).
inline constexpr int kSendSmallIntBase = 128;  // 128-255: (code & 127) - 64
inline constexpr int kSendTextShort = 120;     // 120-123: exactly code - 120 bytes
inline constexpr int kSendTextByteCount = 124;
inline constexpr int kSendTextU16Count = 125;
inline constexpr int kSendF32 = 126;
inline constexpr int kSendF64 = 127;

// The longest prefix of s, at most max_bytes long, that ends on a UTF-8
// character boundary.
std::string_view utf8_cut(std::string_view s, size_t max_bytes);

// WireString: u16 byte count, then the UTF-8 bytes. A text over 65535 bytes is
// cut at a character boundary so that the count stays true.
void XServer_writestring(plat::Buffer& b, std::string_view text);
std::string XServer_readstring(plat::Buffer& b);

// The text's bytes without terminator.
void XKiv_buffer_writechars(plat::Buffer& b, std::string_view text);
// The next count bytes as text, ending at the first zero among them; advances
// by count. A count of 0 or less gives "" and reads nothing; fewer than count
// bytes before the read end fail without moving.
std::string XKiv_buffer_readchars(plat::Buffer& b, long count);

// 1 for a number, 0 for a text.
int XServer_is_real(const plat::Value& v);

// F(vt) = (1, 2, 5)[vt mod 3] x 10^(vt div 3) for vt 0-14.
double XKiv_ve_getDivideFactor(int vt);
// r = floor(magnitude x F); the byte count n is kept for the call's shape.
double XKiv_ve_getRepresentation(double factor, int n, double magnitude);
// r / F.
double XKiv_ve_getOriginalValue(double factor, int n, double r);

// The most compact SendType that carries v within precision p.
int XKiv_ve_getBestWayToSend(const plat::Value& v, double precision);
// send_type -1: chooses the SendType, writes it as a byte, then the value;
// else writes only the value in that form. A value of the other kind than the
// form is converted (a number's text form, a text's number), and a text is cut
// or zero-padded to what the form's count can say, so the bytes always match
// the form.
void XKiv_ve_writeValue(plat::Buffer& b, const plat::Value& v, double precision, int send_type = -1);
// send_type -1: reads the SendType byte first.
plat::Value XKiv_ve_readValue(plat::Buffer& b, int send_type = -1);

// 0 for a missing value, else the value.
plat::Value XKIv_remove_undef_ined(const std::optional<plat::Value>& v);

}  // namespace wire

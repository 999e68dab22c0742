/*
 * Turns the raw bytes of a record into ordered JSON by walking a table of fields. put_fields
 * drives the work: it emits the gap before each field as hex, then hands each element to
 * element(), which decodes by kind and calls put_fields again for a sub-record. Hidden ranges are
 * tested before an element is decoded, so a touched one never reaches its decoder. Text passes
 * through the CP437 table on its way to UTF-8.
 */
#include "wrendump/fields.h"

#include <cstdio>

#include "common/le.h"
#include "formats/prm.h"

namespace {

// Code points of bytes 128 to 255 in CP437.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are enough, since a char16_t stops at 0xFFFF and kHigh holds no surrogates. For
// example 0x2510 becomes E2 94 90.
void put_utf8(std::string* out, char16_t c) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | (c >> 6)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xE0 | (c >> 12)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// `p` already points at the element; `index` matters only to kPrmString, whose lookup goes by
// offset instead of by `p`.
Json element(const uint8_t* p, const Field& f, const Prm* prm, size_t index) {
  switch (f.kind) {
    case kU8: return le8(p);
    case kS8: return les8(p);
    case kU16: return le16(p);
    case kS16: return les16(p);
    case kU32: return le32(p);
    case kS32: return les32(p);
    case kText: return cp437_utf8(field_text(p, f.width));
    case kHex: return hex_bytes(p, f.width);
    case kHidden: return kHiddenText;
    case kNetAddress: {
      // The longest text is four times "-32768" plus three separators and the NUL, 28 bytes.
      char text[32];
      std::snprintf(text, sizeof text, "%d:%d/%d.%d", les16(p + kNaZone), les16(p + kNaNet), les16(p + kNaNode),
                    les16(p + kNaPoint));
      return text;
    }
    case kPrmString: {
      const char* s = prm ? prm->str(f.offset + 2 * index) : nullptr;
      return s ? Json(cp437_utf8(s)) : Json(nullptr);
    }
    case kRecord: {
      Json sub = Json::object();
      // No hidden ranges go down: the caller has already replaced the whole sub-record if it
      // touched one. Offsets in f.sub count from `p`.
      put_fields(&sub, p, 0, f.width, f.sub, f.sub_count, prm);
      return sub;
    }
  }
  return nullptr;
}

bool touches(const HiddenBytes* hidden, size_t from, size_t to) { return hidden && ranges_touch(*hidden, from, to); }

// An empty or negative run adds nothing; the latter arises when fields overlap. One hidden byte
// hides the whole run.
void put_unused(Json* obj, const uint8_t* rec, size_t from, size_t to, const HiddenBytes* hidden) {
  if (to <= from) return;
  (*obj)["unused_" + std::to_string(from)] = touches(hidden, from, to) ? Json(kHiddenText)
                                                                       : Json(hex_bytes(rec + from, to - from));
}

}  // namespace

std::string cp437_utf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The unsigned loop variable keeps bytes from 0x80 up from becoming negative indexes; 0x80 picks
  // kHigh[0].
  for (unsigned char c : bytes) put_utf8(&out, c < 0x80 ? char16_t(c) : kHigh[c - 0x80]);
  return out;
}

std::string hex_bytes(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(2 * n, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[p[i] >> 4];
    out[2 * i + 1] = kDigits[p[i] & 15];
  }
  return out;
}

void put_fields(Json* obj, const uint8_t* rec, size_t from, size_t to, const Field* fields, size_t count,
                const Prm* prm, const HiddenBytes* hidden) {
  auto shown = [&](const Field& f, size_t k) {
    const size_t at = f.offset + k * f.width;
    return touches(hidden, at, at + f.width) ? Json(kHiddenText) : element(rec + at, f, prm, k);
  };
  // End of the bytes accounted for so far. Gaps are measured from here to the next field, which is
  // why the table must be in offset order.
  size_t covered = from;
  for (size_t i = 0; i < count; ++i) {
    const Field& f = fields[i];
    const size_t end = f.offset + f.width * f.count;
    if (f.offset < from || end > to) continue;  // outside the range shown
    put_unused(obj, rec, covered, f.offset, hidden);
    if (f.count == 1) {
      (*obj)[f.name] = shown(f, 0);
    } else {
      Json list = Json::array();
      for (size_t k = 0; k < f.count; ++k) list.push_back(shown(f, k));
      (*obj)[f.name] = std::move(list);
    }
    // Never moves back: after a field over 0 to 8, one over 2 to 4 leaves it at 8.
    if (end > covered) covered = end;
  }
  put_unused(obj, rec, covered, to, hidden);
}

#include "testkit/area_builder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/le.h"
#include "testkit/index_image.h"

namespace {

void put_field(uint8_t* p, size_t size, const std::string& value) {
  std::memset(p, 0, size);
  std::memcpy(p, value.data(), std::min(value.size(), size - 1));
}

}  // namespace

FareaBuilder::FareaBuilder(const std::string& name, uint16_t number, uint32_t record_id) {
  put_field(fixed + kFareaName, kFareaNameSize, name);
  put_le16(fixed + kFareaNumber, number);
  put_le32(fixed + kFareaRecordId, record_id);
}
FareaBuilder& FareaBuilder::set8(size_t offset, uint8_t v) { return put_le8(fixed + offset, v), *this; }
FareaBuilder& FareaBuilder::set16(size_t offset, uint16_t v) { return put_le16(fixed + offset, v), *this; }
FareaBuilder& FareaBuilder::set32(size_t offset, uint32_t v) { return put_le32(fixed + offset, v), *this; }
FareaBuilder& FareaBuilder::text(FareaText which, const std::string& bytes) {
  texts[which] = bytes;
  return *this;
}

std::string FareaBuilder::bytes() const {
  uint8_t head[kFareaFixedSize];
  std::memcpy(head, fixed, sizeof head);
  std::string tail;
  for (int t = 0; t < kFareaTextCount; ++t) {
    if (t == kFtApplication)
      put_le16(head + kFareaTexts[t].length->offset, uint16_t(texts[t].size()));
    else
      put_le8(head + kFareaTexts[t].length->offset, uint8_t(texts[t].size()));
    tail += texts[t];
  }
  return std::string(reinterpret_cast<const char*>(head), sizeof head) + tail;
}

MareaBuilder::MareaBuilder(const std::string& name, uint16_t number, uint32_t record_id) {
  put_field(fixed + kMareaName, kMareaNameSize, name);
  put_le16(fixed + kMareaNumber, number);
  put_le32(fixed + kMareaRecordId, record_id);
}
MareaBuilder& MareaBuilder::set8(size_t offset, uint8_t v) { return put_le8(fixed + offset, v), *this; }
MareaBuilder& MareaBuilder::set16(size_t offset, uint16_t v) { return put_le16(fixed + offset, v), *this; }
MareaBuilder& MareaBuilder::set32(size_t offset, uint32_t v) { return put_le32(fixed + offset, v), *this; }
MareaBuilder& MareaBuilder::text(MareaText which, const std::string& bytes) {
  texts[which] = bytes;
  return *this;
}
MareaBuilder& MareaBuilder::echo_tag(const std::string& tag) {
  put_field(fixed + kMareaEchoTag, kMareaEchoTagSize, tag);
  return *this;
}
MareaBuilder& MareaBuilder::address(int16_t zone, int16_t net, int16_t node, int16_t point) {
  put_le16(fixed + kMareaAddress, uint16_t(zone));
  put_le16(fixed + kMareaAddress + 2, uint16_t(net));
  put_le16(fixed + kMareaAddress + 4, uint16_t(node));
  put_le16(fixed + kMareaAddress + 6, uint16_t(point));
  return *this;
}

std::string MareaBuilder::bytes() const {
  uint8_t head[kMareaFixedSize];
  std::memcpy(head, fixed, sizeof head);
  std::string tail;
  for (int t = 0; t < kMareaTextCount; ++t) {
    if (t == kMtApplication) {
      for (const auto& e : scan) {
        uint8_t entry[kScanEntrySize];
        put_le16(entry, uint16_t(e.first));
        put_le16(entry + 2, uint16_t(e.second));
        tail.append(reinterpret_cast<const char*>(entry), sizeof entry);
      }
      put_le16(head + kMareaTexts[t].length->offset, uint16_t(texts[t].size()));
    } else {
      put_le8(head + kMareaTexts[t].length->offset, uint8_t(texts[t].size()));
    }
    tail += texts[t];
  }
  put_le8(head + kMareaScanCount, uint8_t(scan.size()));
  size_t length = record_length >= 0 ? size_t(record_length) : kMareaFixedSize + tail.size();
  put_le16(head + kMareaRecordLength, uint16_t(length));
  return std::string(reinterpret_cast<const char*>(head), sizeof head) + tail;
}

OareaBuilder& OareaBuilder::set8(size_t offset, uint8_t v) { return put_le8(rec + offset, v), *this; }
OareaBuilder& OareaBuilder::set16(size_t offset, uint16_t v) { return put_le16(rec + offset, v), *this; }
OareaBuilder& OareaBuilder::set32(size_t offset, uint32_t v) { return put_le32(rec + offset, v), *this; }
OareaBuilder& OareaBuilder::text(size_t offset, size_t size, const std::string& value) {
  put_field(rec + offset, size, value);
  return *this;
}
std::string OareaBuilder::bytes() const { return std::string(reinterpret_cast<const char*>(rec), sizeof rec); }

std::string charset_file_bytes(const std::vector<std::string>& names) {
  constexpr size_t kEntry = 544;
  std::string out(names.size() * kEntry, '\0');
  for (size_t k = 0; k < names.size(); ++k) {
    out[k * kEntry] = char(uint8_t(names[k].size()));
    out.replace(k * kEntry + 1, std::min<size_t>(names[k].size(), kEntry - 1), names[k], 0,
                std::min<size_t>(names[k].size(), kEntry - 1));
  }
  return out;
}

std::string area_index_bytes(std::vector<std::pair<std::string, int32_t>> keys, int per_leaf) {
  auto fold = [](std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
  };
  std::sort(keys.begin(), keys.end(), [&fold](const auto& a, const auto& b) {
    std::string fa = fold(a.first), fb = fold(b.first);
    return fa != fb ? fa < fb : a.second < b.second;
  });
  std::vector<ImageEntry> entries;
  for (const auto& k : keys) entries.push_back(ImageEntry{k.first, k.second, 0});
  return image_tree(512, entries, per_leaf);
}

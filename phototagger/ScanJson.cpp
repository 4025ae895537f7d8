#include "phototagger/ScanJson.h"

#include <cstdint>

namespace {

constexpr int kMaxNesting = 32;

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Peek(char c) {
    SkipBlanks();
    return at_ < text_.size() && text_[at_] == c;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          if (!Unicode(out)) return std::nullopt;
          break;
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // A value as text; records and arrays are skipped and give an empty text.
  std::optional<std::string> Value(int nesting) {
    if (nesting > kMaxNesting) return std::nullopt;
    if (Peek('"')) return String();
    if (Take('[')) {
      if (Take(']')) return std::string();
      do {
        if (!Value(nesting + 1)) return std::nullopt;
      } while (Take(','));
      return Take(']') ? std::optional<std::string>("") : std::nullopt;
    }
    if (Take('{')) {
      if (Take('}')) return std::string();
      do {
        if (!String() || !Take(':') || !Value(nesting + 1)) return std::nullopt;
      } while (Take(','));
      return Take('}') ? std::optional<std::string>("") : std::nullopt;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
           text_[at_] != ' ' && text_[at_] != '\n' && text_[at_] != '\r' && text_[at_] != '\t')
      ++at_;
    if (at_ == start) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
  }

 private:
  std::optional<unsigned> Hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return value;
  }

  bool Unicode(std::string& out) {
    auto first = Hex4();
    if (!first) return false;
    uint32_t code = *first;
    if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
      at_ += 2;
      const auto second = Hex4();
      if (!second || *second < 0xDC00 || *second > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (*second - 0xDC00);
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<ScanRecord>> ParseScanJson(std::string_view text) {
  JsonCursor cursor(text);
  std::vector<ScanRecord> records;
  // The tool prints nothing at all for a folder without pictures.
  if (cursor.AtEnd()) return records;
  if (!cursor.Take('[')) return std::nullopt;
  if (cursor.Take(']')) return cursor.AtEnd() ? std::optional(records) : std::nullopt;
  do {
    if (!cursor.Take('{')) return std::nullopt;
    ScanRecord record;
    if (!cursor.Take('}')) {
      do {
        auto key = cursor.String();
        if (!key || !cursor.Take(':')) return std::nullopt;
        auto value = cursor.Value(1);
        if (!value) return std::nullopt;
        record[*key] = *value;
      } while (cursor.Take(','));
      if (!cursor.Take('}')) return std::nullopt;
    }
    records.push_back(std::move(record));
  } while (cursor.Take(','));
  if (!cursor.Take(']') || !cursor.AtEnd()) return std::nullopt;
  return records;
}

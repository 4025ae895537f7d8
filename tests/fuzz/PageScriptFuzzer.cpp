// The page-script bridge's call text. The input is the function's name and its arguments, apart
// at NUL bytes. The built script, parsed strictly, calls that one function with exactly those
// arguments: the text around the literals is the bridge's fixed frame, each literal holds only
// plain ASCII with its escapes, and each decodes to its argument (a byte that is not UTF-8 to
// U+FFFD, the rest as it was). A name that is not an identifier gives no script.

#include "stationdesk/views/ScriptCall.h"
#include "tests/fuzz/FuzzSupport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBeforeName = "(function(){try{var f=window[";
constexpr std::string_view kBeforeUnknown = "];if(typeof f!==\"function\")return ";
constexpr std::string_view kBeforeArguments = ";var r=f(";
constexpr std::string_view kAfterArguments =
    ");return \"ok:\"+(r===undefined?\"null\":JSON.stringify(r));}catch(e){return "
    "\"error:\"+String(e);}})()";

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The reader of the script: it takes what the frame and the literals allow, nothing else.
class StrictReader {
 public:
  explicit StrictReader(std::string_view script) : rest_(script) {}

  bool Take(std::string_view expected) {
    if (rest_.substr(0, expected.size()) != expected) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

  // A double-quoted literal as UTF-8; nothing for a character or escape outside the plain form,
  // or for a surrogate that is not one of a pair.
  std::optional<std::string> Literal() {
    if (!Take("\"")) return std::nullopt;
    std::u32string units;
    while (!rest_.empty() && rest_.front() != '"') {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '\\') {
        const std::optional<char32_t> unit = Escape();
        if (!unit) return std::nullopt;
        units += *unit;
      } else if (c >= 0x20 && c < 0x7F && c != '<') {
        units += static_cast<char32_t>(c);
      } else {
        return std::nullopt;
      }
    }
    if (!Take("\"")) return std::nullopt;
    return Joined(units);
  }

 private:
  std::optional<char32_t> Escape() {
    if (rest_.empty()) return std::nullopt;
    const char c = rest_.front();
    rest_.remove_prefix(1);
    constexpr std::string_view kSimple = "\"\\nrt";
    constexpr char32_t kMeaning[] = {'"', '\\', '\n', '\r', '\t'};
    if (const size_t at = kSimple.find(c); at != std::string_view::npos) return kMeaning[at];
    if (c != 'u' || rest_.size() < 4) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char digit = rest_[static_cast<size_t>(i)];
      const bool decimal = digit >= '0' && digit <= '9';
      const bool upper = digit >= 'A' && digit <= 'F';
      if (!decimal && !upper) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(decimal ? digit - '0' : digit - 'A' + 10);
    }
    rest_.remove_prefix(4);
    return value;
  }

  // UTF-16 units into UTF-8.
  static std::optional<std::string> Joined(const std::u32string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
      char32_t c = units[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      const bool low = c >= 0xDC00 && c <= 0xDFFF;
      if (low) return std::nullopt;
      if (high) {
        if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
          return std::nullopt;
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
      }
      AppendUtf8(out, c);
    }
    return out;
  }

  std::string_view rest_;
};

bool IsIdentifier(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  };
  if (name.empty() || !letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

void CheckArgument(const std::optional<std::string>& decoded, const std::string& argument) {
  fuzz::Check(decoded.has_value(), "an argument is one plain string literal");
  if (fuzz::IsUtf8(argument)) {
    fuzz::Check(*decoded == argument, "an argument reaches the function as it was");
  } else {
    fuzz::Check(fuzz::IsUtf8(*decoded) && decoded->size() <= 3 * argument.size() &&
                    decoded->find("\xEF\xBF\xBD") != std::string::npos,
                "an argument that is not UTF-8 reaches the function with U+FFFD in place");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts;
  std::string_view text = fuzz::Text(data, size);
  for (size_t end; (end = text.find('\0')) != std::string_view::npos; text.remove_prefix(end + 1))
    parts.emplace_back(text.substr(0, end));
  parts.emplace_back(text);
  const std::string name = parts.front();
  const std::vector<std::string> arguments(parts.begin() + 1, parts.end());

  const std::optional<std::string> script = BuildScriptCall(name, arguments);
  fuzz::Check(script.has_value() == IsIdentifier(name), "a script exactly for an identifier");
  if (!script) return 0;
  StrictReader reader(*script);
  fuzz::Check(reader.Take(kBeforeName), "the script opens with the bridge's frame");
  fuzz::Check(reader.Literal() == name, "the script looks up the function by its name");
  fuzz::Check(reader.Take(kBeforeUnknown) && reader.Literal() == "error:Unknown name." &&
                  reader.Take(kBeforeArguments),
              "the script answers an unknown name and then calls");
  for (size_t i = 0; i < arguments.size(); ++i) {
    fuzz::Check(i == 0 || reader.Take(","), "the arguments are apart at commas");
    CheckArgument(reader.Literal(), arguments[i]);
  }
  fuzz::Check(reader.Take(kAfterArguments) && reader.AtEnd(),
              "the call ends the script with the bridge's frame and nothing else");
  return 0;
}

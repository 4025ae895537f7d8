#include "stationdesk/views/ScriptCall.h"

#include <cstdint>

#include "platform/TextFormat.h"

namespace {

bool IsNameChar(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  return letter || (!first && c >= '0' && c <= '9');
}

void AppendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  // '<' too, so a literal never closes a surrounding script element.
  if (c >= 0x20 && c < 0x7F && c != '<') {
    out += static_cast<char>(c);
  } else if (c <= 0xFFFF) {
    out += platform::Format("\\u%04X", static_cast<unsigned>(c));
  } else {
    char32_t v = c - 0x10000;
    out += platform::Format("\\u%04X\\u%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                            static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
  }
}

}  // namespace

bool IsScriptName(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!IsNameChar(name[i], i == 0)) return false;
  return true;
}

std::string ScriptStringLiteral(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) AppendEscaped(out, platform::TakeCodePoint(text));
  out += '"';
  return out;
}

std::optional<std::string> BuildScriptCall(std::string_view name,
                                           const std::vector<std::string>& args) {
  if (!IsScriptName(name)) return std::nullopt;
  std::string argList;
  for (const std::string& arg : args) {
    if (!argList.empty()) argList += ',';
    argList += ScriptStringLiteral(arg);
  }
  std::string quotedName = ScriptStringLiteral(name);
  return "(function(){try{var f=window[" + quotedName + "];if(typeof f!==\"function\")return " +
         ScriptStringLiteral(std::string(kScriptErrorPrefix) + std::string(kUnknownNameText)) +
         ";var r=f(" + argList + ");return \"" + std::string(kScriptOkPrefix) +
         "\"+(r===undefined?\"null\":JSON.stringify(r));}catch(e){return \"" +
         std::string(kScriptErrorPrefix) + "\"+String(e);}})()";
}

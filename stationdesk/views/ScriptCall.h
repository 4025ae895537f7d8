#pragma once
// The script text of one page-function call: the name is checked and every argument becomes a
// string literal, so no argument text can change what the call does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A script identifier of ASCII letters, digits, '_' and '$', not starting with a digit.
bool IsScriptName(std::string_view name);

// text (UTF-8) as a double-quoted script string literal in plain ASCII: quotes, backslashes,
// control and non-ASCII characters escaped (\uXXXX); a byte that is not UTF-8 becomes U+FFFD.
std::string ScriptStringLiteral(std::string_view text);

// The result prefixes of the call text below.
inline constexpr std::string_view kScriptOkPrefix = "ok:";
inline constexpr std::string_view kScriptErrorPrefix = "error:";
// The error text when the page has no function of that name.
inline constexpr std::string_view kUnknownNameText = "Unknown name.";

// A script expression that calls window[name](args...) and evaluates to a string: "ok:" and the
// function's return value as JSON ("null" for none), or "error:" and why it failed. Nothing for
// a name that is not an identifier.
std::optional<std::string> BuildScriptCall(std::string_view name,
                                           const std::vector<std::string>& args);

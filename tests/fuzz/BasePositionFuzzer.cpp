// Phototagger's typed base position: the input's first byte chooses the form (degrees, DDMM.mm,
// d,m,s), the rest holds the latitude, the longitude and the height, one a line (the height takes
// whatever follows). A position taken is finite and on the globe; written again in the same form
// (as the configuration pages write their angles) it reads back the same to the form's last
// written digit; and it reaches the engine's list file as it was read. A refusal names the field
// that is wrong: once that field holds a good value, the same refusal is not given again.

#include "phototagger/BasePositionText.h"
#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/core/gnss/TextFields.h"
#include "tests/fuzz/EngineList.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct FormWriting {
  AngleForm form;     // one form for both programs' angle texts
  const char* zero;   // a value of the form that is always taken
  double resolution;  // degrees of the last digit the pages write
};

constexpr FormWriting kForms[] = {
    {AngleForm::Degrees, "0", 1e-12},
    {AngleForm::DegreesMinutes, "0", 1e-10 / 60},
    {AngleForm::DegreesMinutesSeconds, "0,0,0", 1e-8 / 3600},
};

// Heights are written to a tenth of a millimetre. Beyond this one the digits no longer fit the
// 40 characters the reader takes (no height on earth comes near it).
constexpr double kHeightResolution = 1e-4;
constexpr double kLargestWrittenHeight = 1e30;

TypedBasePosition Typed(AngleForm form, std::string_view text) {
  TypedBasePosition typed;
  typed.use = true;
  typed.form = form;
  std::string* const fields[] = {&typed.latitude, &typed.longitude};
  for (std::string* field : fields) {
    const size_t end = text.find('\n');
    *field = std::string(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  typed.height = std::string(text);
  return typed;
}

bool Near(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}

void CheckWrittenAgain(const FormWriting& writing, const BasePosition& position) {
  if (std::fabs(position.height) >= kLargestWrittenHeight) return;
  TypedBasePosition written;
  written.use = true;
  written.form = writing.form;
  written.latitude = AngleText(writing.form, position.latitude);
  written.longitude = AngleText(writing.form, position.longitude);
  written.height = WithoutTrailingZeros(platform::Format("%.4f", position.height));
  std::string problem;
  const auto again = ReadTypedBasePosition(written, problem);
  if (!again)
    std::fprintf(stderr, "%s / %s / %s: %s\n", written.latitude.c_str(), written.longitude.c_str(),
                 written.height.c_str(), problem.c_str());
  fuzz::Check(again.has_value(), "a position taken, written again in its form, is taken");
  fuzz::Check(Near(again->latitude, position.latitude, writing.resolution) &&
                  Near(again->longitude, position.longitude, writing.resolution) &&
                  Near(again->height, position.height, kHeightResolution),
              "a position written again in its form reads back the same");
}

void CheckEngineList(const BasePosition& position) {
  ListFileContents contents;
  contents.basePosition = position;
  const AdapterList list = fuzz::ReadByTheEngine(contents);
  fuzz::Check(list.basePosition.has_value(), "the engine reads the position from the list file");
  // The list holds eight decimals; a height of many digits keeps its relative precision.
  const double heightTolerance = std::max(1e-8, std::fabs(position.height) * 1e-15);
  fuzz::Check(Near(list.basePosition->latitude, position.latitude, 1e-8) &&
                  Near(list.basePosition->longitude, position.longitude, 1e-8) &&
                  Near(list.basePosition->height, position.height, heightTolerance),
              "the engine gets the position taken");
}

// The field of the refusal, given a good value, so the refusal must move on.
void CheckRefusal(const FormWriting& writing, TypedBasePosition typed, const std::string& problem) {
  const auto blank = [](const std::string& text) {
    return TrimAny(text, kBlanksAndLineEnds).empty();
  };
  bool named = false;
  if (problem.find("lat/lon/height") != std::string::npos) {
    for (std::string* field : {&typed.latitude, &typed.longitude, &typed.height})
      if (blank(*field)) {
        *field = writing.zero;
        named = true;
      }
  } else if (problem.starts_with("The lat value")) {
    typed.latitude = writing.zero;
    named = true;
  } else if (problem.starts_with("The lon value")) {
    typed.longitude = writing.zero;
    named = true;
  } else if (problem.starts_with("The height value")) {
    typed.height = "0";
    named = true;
  }
  fuzz::Check(named, "a refusal names the field that is wrong");
  std::string next;
  ReadTypedBasePosition(typed, next);
  fuzz::Check(next != problem, "a refusal is not given again once its field is good");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FormWriting& writing = kForms[data[0] % 3];
  const TypedBasePosition typed = Typed(writing.form, fuzz::Text(data + 1, size - 1));
  std::string problem;
  const std::optional<BasePosition> position = ReadTypedBasePosition(typed, problem);
  if (!position) {
    CheckRefusal(writing, typed, problem);
    return 0;
  }
  fuzz::Check(std::isfinite(position->latitude) && std::isfinite(position->longitude) &&
                  std::isfinite(position->height),
              "a position taken is finite");
  fuzz::Check(std::fabs(position->latitude) <= 90 && std::fabs(position->longitude) <= 180,
              "a position taken lies on the globe");
  CheckWrittenAgain(writing, *position);
  CheckEngineList(*position);
  return 0;
}

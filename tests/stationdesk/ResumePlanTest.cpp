/*
 * Checks, row by row, which local copy a download continues from and whether that copy is kept,
 * cut back or refused. PlanResume is given only lengths and a start offset, so no files are needed
 * and a row is plain data.
 */
#include <gtest/gtest.h>

#include <optional>

#include "stationdesk/core/download/ResumePlan.h"

namespace {

constexpr std::nullopt_t none = std::nullopt;
using A = ResumeAction;
using S = ResumeSource;

TEST(ResumePlan, EveryLocalStateAndStartOffset) {
  struct Case {
    const char* what;
    LocalFiles files;
    uint32_t start;
    ResumePlan plan;
  };
  // The three lengths are the open file, the partial file and the local file, in that order of
  // preference. With {400, 200, 500} and offset 300 the open file is cut to 300 and the others are
  // not considered. A short open file passes the choice on to the disk, but a short partial file
  // refuses even if the local file is long enough.
  const Case cases[] = {
      {"start 0, nothing local", {none, none, none}, 0, {A::Fresh, S::None}},
      {"start 0 ignores an old local file", {none, none, 500}, 0, {A::Fresh, S::None}},
      {"start 0 rewinds the open file", {300, none, none}, 0, {A::Truncate, S::OpenFile}},
      {"open file ends at the offset", {300, none, none}, 300, {A::Resume, S::OpenFile}},
      {"open file beyond the offset", {400, 200, 500}, 300, {A::Truncate, S::OpenFile}},
      {"open file short: the disk decides", {200, 300, none}, 300, {A::Resume, S::Partial}},
      {"open file short, nothing else", {200, none, none}, 300, {A::Refuse, S::None}},
      {"partial ends at the offset", {none, 300, none}, 300, {A::Resume, S::Partial}},
      {"partial beyond the offset", {none, 350, 100}, 300, {A::Truncate, S::Partial}},
      {"partial short refuses though the local file would do",
       {none, 200, 500},
       300,
       {A::Refuse, S::Partial}},
      {"local file ends at the offset", {none, none, 300}, 300, {A::Resume, S::LocalFile}},
      {"local file beyond the offset", {none, none, 301}, 300, {A::Truncate, S::LocalFile}},
      {"local file short", {none, none, 299}, 300, {A::Refuse, S::LocalFile}},
      {"nothing local at an offset", {none, none, none}, 300, {A::Refuse, S::None}},
      {"offset at the 32-bit end",
       {none, none, 0xFFFFFFFFull},
       0xFFFFFFFF,
       {A::Resume, S::LocalFile}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same two checks.
    SCOPED_TRACE(c.what);
    ResumePlan plan = PlanResume(c.files, c.start);
    EXPECT_EQ(plan.action, c.plan.action);
    EXPECT_EQ(plan.source, c.plan.source);
  }
}

}  // namespace

#pragma once
// What the download writer does with a begin line at a start offset: write the file afresh,
// continue from local bytes that end exactly at the offset, cut longer local bytes back to it, or
// refuse, as the bytes before the offset are never filled in from anything but the file itself.

#include <cstdint>
#include <optional>

// The local bytes a begin line may continue, looked up by the writer before it plans.
struct LocalFiles {
  std::optional<uint64_t> openLength;   // the download file still open under the same name
  std::optional<uint64_t> partialSize;  // its partial file "<name>.<offset>"
  std::optional<uint64_t> localSize;    // the file under its own name
};

enum class ResumeAction { Fresh, Resume, Truncate, Refuse };
enum class ResumeSource { None, OpenFile, Partial, LocalFile };

struct ResumePlan {
  ResumeAction action = ResumeAction::Refuse;
  ResumeSource source = ResumeSource::None;
  bool operator==(const ResumePlan&) const = default;
};

// The open file comes first (a burst of begins for one file), then a start at 0, then the
// partial file (a partial too short refuses, whatever the local file holds), then the local file.
ResumePlan PlanResume(const LocalFiles& files, uint32_t startOffset);

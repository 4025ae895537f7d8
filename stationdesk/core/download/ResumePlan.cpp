#include "stationdesk/core/download/ResumePlan.h"

namespace {

ResumePlan FromBytes(ResumeSource source, uint64_t held, uint32_t startOffset) {
  if (held < startOffset) return {ResumeAction::Refuse, source};
  return {held == startOffset ? ResumeAction::Resume : ResumeAction::Truncate, source};
}

}  // namespace

ResumePlan PlanResume(const LocalFiles& files, uint32_t startOffset) {
  if (files.openLength && *files.openLength >= startOffset)
    return FromBytes(ResumeSource::OpenFile, *files.openLength, startOffset);
  if (startOffset == 0) return {ResumeAction::Fresh, ResumeSource::None};
  if (files.partialSize) return FromBytes(ResumeSource::Partial, *files.partialSize, startOffset);
  if (files.localSize) return FromBytes(ResumeSource::LocalFile, *files.localSize, startOffset);
  return {ResumeAction::Refuse, ResumeSource::None};
}

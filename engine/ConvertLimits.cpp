// What a size limit and a preview add to a job's steps: the plan for the
// limit and its passes, and the stretch a preview converts.
#include "core/CommandLine.h"
#include "core/SysUtils.h"
#include "engine/ConvertJob.h"
#include "engine/JobStatus.h"

#include <algorithm>

void DownloadQueueThread::runSizedPasses(Job& job) {
  const SizePlan& plan = *job.sizePlan;
  CONVERT_LOG("size limit %lld: video %lld bit/s, audio %lld bit/s%s, picture %dx%d at %.3f fps, %s",
              static_cast<long long>(job.traits.maxBytes), static_cast<long long>(plan.videoBitRate),
              static_cast<long long>(plan.audioBitRate), plan.monoAudio ? " mono" : "", plan.pictureWidth,
              plan.pictureHeight, plan.frameRate, plan.twoPass ? "two passes" : "one pass");
  if (!plan.twoPass) {
    runPass(job, SizedArguments(job.encodeArgv, job.outputArgument, plan, 0, {}), 0, 1);
    return;
  }
  // A second try after an output over the limit reuses the first pass: the
  // picture's statistics do not depend on the rate.
  if (job.passes.path().empty()) {
    std::string why;
    if (!job.passes.create(&why)) {
      job.fail(*threadInfo, "Could not make a folder for the first pass: " + why);
      return;
    }
    std::vector<std::string> first =
        SizedArguments(job.encodeArgv, job.outputArgument, plan, 1, job.passes.logPrefix());
    CONVERT_LOG("first pass: %s", ShellJoin(first).c_str());
    if (!runPass(job, first, 0, kFirstPassShare)) return;
  }
  std::vector<std::string> second = SizedArguments(job.encodeArgv, job.outputArgument, plan, 2, job.passes.logPrefix());
  CONVERT_LOG("second pass: %s", ShellJoin(second).c_str());
  runPass(job, second, kFirstPassShare, 1 - kFirstPassShare);
}

std::string DownloadQueueThread::namingSource(const Job& job) {
  return job.previewSeconds > 0 ? PreviewNamingSource(job.source) : job.source;
}

void DownloadQueueThread::cutStretch(Job& job) {
  const std::optional<double> seconds = job.sourceInfo ? job.sourceInfo->duration : std::nullopt;
  if (!seconds || *seconds <= 0) {
    job.fail(*threadInfo, "The file does not say how long it is, so no stretch of it can be previewed");
    return;
  }
  job.stretch = StretchOf(*seconds, job.previewSeconds);
  if (job.stretch.whole) return;
  CONVERT_LOG("preview of %.3f s from %.3f s", job.stretch.length, job.stretch.start);
  // The limit the whole file would get, by the stretch's share of it, so the
  // preview shows the whole file's quality.
  job.traits.maxBytes = StretchLimit(job.traits.maxBytes, job.stretch, *seconds);
  job.wholeSource = job.sourceInfo;
  job.sourceInfo = AsStretch(*job.sourceInfo, job.stretch);
}

void DownloadQueueThread::planForSize(Job& job) {
  const std::optional<double> seconds = job.sourceInfo ? job.sourceInfo->duration : std::nullopt;
  if (!seconds || *seconds <= 0) {
    job.fail(*threadInfo, "The file does not say how long it is, so it cannot be fitted under a size limit");
    return;
  }
  const TemplateOptions format = ReadTemplateOptions(SplitArguments(job.cmd).value_or(std::vector<std::string>{}));
  if (std::string why = SizeLimitNotApplicable(format, job.traits); !why.empty()) {
    job.fail(*threadInfo, why);
    return;
  }
  job.sizePlan = PlanForSize(*seconds, &*job.sourceInfo, format, job.traits);
  if (job.sizePlan->kind == SizePlan::Kind::Refused) job.fail(*threadInfo, job.sizePlan->refusal);
}

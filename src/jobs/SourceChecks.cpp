/*
 * Compares a list of sources with their stamps on one thread, which gathers the mismatches and
 * hands them over in a single call at the end.
 */
#include "jobs/SourceChecks.h"

#include "jobs/VideoTask.h"

namespace vidmill {

SourceChecks::SourceChecks(std::vector<SourceToCheck> sources,
                           std::function<void(std::vector<SourceCheckResult>)> done)
    : thread_([this, sources = std::move(sources), done = std::move(done)] {
          std::vector<SourceCheckResult> found;
          for (const SourceToCheck& source : sources) {
              // Read before each source, so a cancel seen here drops the mismatches found so far
              // as well.
              if (cancelled_.load()) {
                  return;
              }
              const int check = CheckSource(source.path, source.stamp);
              if (check != kSourceUnchanged) {
                  found.push_back({source.taskId, check});
              }
          }
          done(std::move(found));
      }) {}

SourceChecks::~SourceChecks() {
    cancelled_ = true;
    thread_.join();
}

}  // namespace vidmill

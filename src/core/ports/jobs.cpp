/*
 * Marks a job as running on the shared state and unmarks it when the scope ends.
 */
#include "ports/jobs.h"

#include "ports/context.h"

namespace pagloom {

JobScope::JobScope(SharedState& state, JobKind kind) : state_(state), kind_(kind) {
  // A nested scope changes nothing, and its destructor then does nothing either.
  if (state_.job) return;
  began_ = true;
  state_.job = kind;
  state_.stop_requested = 0;
  state_.verification = VerificationEnd::None;
  state_.request_times = {};
  if (state_.job_observer) state_.job_observer->job_began(kind);
}

JobScope::~JobScope() {
  if (!began_) return;
  state_.job.reset();
  if (state_.job_observer) state_.job_observer->job_ended(kind_);
}

}  // namespace pagloom

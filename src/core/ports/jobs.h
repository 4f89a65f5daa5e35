// Jobs: the long commands that own their inputs from their start (a
// generation run, a conversion, a link-file import). One runs at a time; a
// JobScope marks one as under way for as long as it lives, and the window
// hears of each start and end through a JobObserver to lock the commands
// that would change the job's inputs, lists or files meanwhile.
#pragma once

namespace pagloom {

enum class JobKind {
  kGeneration,  // 按钮1
  kConversion,  // a single, text or batch conversion
  kImport,      // a link-file import
};

class JobObserver {
 public:
  virtual ~JobObserver() = default;
  virtual void job_began(JobKind kind) = 0;
  virtual void job_ended(JobKind kind) = 0;
};

struct SharedState;

// Begins a job of `kind` unless one is under way already (then began() is
// false and nothing changes): clears the stop request, so that a stop between
// jobs has no effect on the next one, and how the last one's verification
// wait ended, and tells the observer. Ends the job
// when destroyed.
class JobScope {
 public:
  JobScope(SharedState& state, JobKind kind);
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  [[nodiscard]] bool began() const { return began_; }

 private:
  SharedState& state_;
  JobKind kind_;
  bool began_ = false;
};

}  // namespace pagloom

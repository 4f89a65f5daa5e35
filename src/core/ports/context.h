// Everything a command of the program reaches: the platform behind its
// interfaces, the services' addresses, the run directory and the two shared
// variables. One Context lives as long as the main window.
//
// Besides SharedState, the commands hand data to each other through the
// window's controls (ports/controls.h names them and says who writes and
// who reads each; ports/window_data.h reads and writes the lists as
// records): the working product list, filled by the promotion parser and
// read by the page assembly; the product count box, typed by the user and
// read by the generation run; the editor fields, loaded from the template
// and read by the page assembly; the export result list, where the
// conversions show the rows of their last export; and the link and
// converted lists of the conversion tab. The conversions hand their ids to
// the export directly: they leave the product list and count alone.
#pragma once

#include <optional>

#include "ports/clock.h"
#include "ports/controls.h"
#include "ports/dialogs.h"
#include "ports/endpoints.h"
#include "ports/file_system.h"
#include "ports/http.h"
#include "ports/jobs.h"
#include "ports/spreadsheet.h"
#include "ports/text_codec.h"
#include "text/text.h"

namespace pagloom {

// How a job's wait at a verification page ended when it ended without an
// answer: by a stop, or after its time limit. Either way the request gave
// nothing and the job ends; after TimedOut it writes nothing it was making.
enum class VerificationEnd { None, Stopped, TimedOut };

// The requests the job under way has sent and the time they took, for its
// estimate of the time left.
struct RequestTimes {
  int count = 0;
  long long total_ms = 0;
};

struct SharedState {
  int stop_requested = 0;    // set by 按钮5 or a close during a job, polled by the jobs
  Text current_keyword;      // the keyword whose page is being made
  Text page_suffix = "htm";  // of the run's page files, without the dot; set at the run's start
  // The job under way (see JobScope), and who hears of each job's start and end.
  std::optional<JobKind> job;
  JobObserver* job_observer = nullptr;
  VerificationEnd verification = VerificationEnd::None;  // cleared when a job starts
  // The template in the editor as it was loaded or last saved: the editor
  // holds unsaved edits while a field differs from it.
  struct EditorBaseline {
    Text name, head, loop_code, tail;
  } editor_baseline;
  // The template the list selects as the commands last left it: what a
  // selection the user takes back returns to.
  Text listed_template;
  RequestTimes request_times;  // cleared when a job starts
};

struct Context {
  // The window, through three seams: its controls, its waits and clock, and
  // the dialogs it opens.
  Controls& controls;
  Clock& clock;
  Dialogs& dialogs;
  FileSystem& files;
  Http& http;
  Spreadsheet& spreadsheet;
  TextCodec& codec;
  Endpoints endpoints;
  Text run_directory;  // GBK, no trailing separator
  SharedState state;
};

}  // namespace pagloom

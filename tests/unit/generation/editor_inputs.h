// The page tests set a template up in the fake window's editor fields; this
// hands it to build_keyword_page as a run hands its own copy.
#pragma once

#include "fakes/fake_ui.h"
#include "generation/keyword_page.h"

namespace pagloom::testing {

// Name, head, loop code and tail from 编辑框2..5, the count from 编辑框7.
inline PageInputs editor_inputs(const FakeUi& ui) {
  return {ui.text(kTemplateNameBox), ui.text(kHeadBox), ui.text(kLoopBox), ui.text(kTailBox),
          text_to_count(ui.text(kProductCountBox))};
}

}  // namespace pagloom::testing

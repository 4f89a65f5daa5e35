// What the commands ask of the user outside the window's controls: modal
// message boxes and questions, the file dialogs, and handing an address to
// the system's web browser. Texts are GBK bytes.
#pragma once

#include <optional>
#include <vector>

#include "text/text.h"

namespace pagloom {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A modal message box captioned "信息：" with one OK button; returns when
  // the user has closed it.
  virtual void message(const Text& text) = 0;
  // A modal question captioned "信息：" with the buttons captioned `buttons`,
  // in order; gives the index of the one chosen. Closing the box without a
  // choice gives the last index, so the last button is the one that changes
  // nothing.
  [[nodiscard]] virtual int ask(const Text& text, const std::vector<Text>& buttons) = 0;

  // File dialogs (通用对话框1). `filter` is a name filter such as "*.txt",
  // or several of them joined by ";;" ("Links (*.txt);;Table (*.csv)").
  // nullopt when the user cancels. The save dialog adds the extension of the
  // chosen filter to a name typed without one before it asks whether to
  // replace an existing file, so the name it gives is final.
  [[nodiscard]] virtual std::optional<Text> choose_open_file(const Text& folder, const Text& filter) = 0;
  [[nodiscard]] virtual std::optional<Text> choose_save_file(const Text& folder, const Text& filter) = 0;

  // Opens an address in the system's web browser: like the dialogs, it
  // leaves the window and hands the user to something else.
  virtual void open_external(const Text& address) = 0;
};

}  // namespace pagloom

// Where the program keeps its templates and the pages made from them (the run
// folder, the one that holds 单页生成/模板): the program's own folder when
// that holds a writable 单页生成 (a portable copy, or the build tree), or else
// the user's data folder, filled with the sample templates on first start.
#pragma once

#include <QString>

namespace pagloom {

struct RunFolder {
  QString path;           // absolute, no trailing separator
  bool portable = false;  // the program's own folder
  // What happened on the way, for the user: the data folder was made and
  // seeded, or could not be; empty when the folder was already there.
  QString note;
};

// `program_dir`: the folder of the running executable. `data_home`: the
// user's data folder ($XDG_DATA_HOME or its default); the run folder there is
// `data_home`/pagloom. Its 单页生成 is made only when it is missing, from the
// installed sample (program_dir/../share/pagloom, relative so that a moved
// install tree works) or, failing that, from a read-only 单页生成 beside the
// program; a folder the user has emptied or changed is left alone. The copy
// is made under a temporary name and renamed into place, so an interrupted
// first start seeds again next time.
[[nodiscard]] RunFolder choose_run_folder(const QString& program_dir, const QString& data_home);

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share.
[[nodiscard]] QString data_home_from_environment();

// The installed sample templates' folder (holding 单页生成) for a program in
// `program_dir`.
[[nodiscard]] QString installed_data_folder(const QString& program_dir);

}  // namespace pagloom

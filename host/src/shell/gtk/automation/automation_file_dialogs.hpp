#pragma once
// The test program's hand on the native file dialogs. Tests cannot reach a GTK dialog through
// WebDriver, so they leave answers in the fixture folder and every open or save dialog the
// program shows takes the next one: it selects the named files in the real dialog (the
// GtkFileChooserDialog that GtkFileChooserNative shows without a portal) and accepts it, or
// cancels it. Each dialog shown is recorded, with its answer.
//
//   <fixture>/dialog-answers/<name>.json   taken in name order, removed when taken:
//     {"paths": ["/abs/a.jpg", "/abs/b.png"]}  open: these files (one folder); save: one path
//     {"folder": "/abs/dir"}                   save: the suggested name, in this folder
//     {"cancel": true}
//   <fixture>/dialogs.jsonl                one line per dialog, when it is answered:
//     {"action": "open" | "save", "title", "multiple", "name" (save: the suggested name),
//      "filters": [names], "answer": "accepted" | "cancelled" | "unanswered" | "failed",
//      "paths": [chosen], "error" (failed: why)}
//
// A dialog with no answer within 30 s is cancelled and recorded as "unanswered". A save over
// an existing file is refused ("failed"): the fixture does not answer the question to replace it.
// A malformed answer (not an object, "cancel" not a boolean, …) cancels the dialog as "failed",
// with the reason; the program goes on.
#include <filesystem>

namespace quillora::shell {

// From now on, for the life of the program; call once, after GTK is initialised.
void answer_file_dialogs_from(const std::filesystem::path& fixture_dir);

}  // namespace quillora::shell
